/*
 * Rewrites one article at a time in a window of its own. Choosing a slot loads its file into the
 * article box and notes the path in the hidden lblSelected; converting turns that text into
 * spintax, and saving writes the spintax box to the noted path or to one the user picks. The
 * synonym rules are loaded from a timer after the window has been built, and the engine that
 * converts comes from them. Questions, errors and the save dialog go through the services'
 * messages.
 */
#include "ui/quick_rewriter_window.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/file_kit.h"
#include "rewrite/engine.h"
#include "rewrite/site_rewriting.h"
#include "ui/messages.h"
#include "ui/rule_loading.h"
#include "ui/spintax_area.h"
#include "ui/suggestion_list.h"
#include "ui/widgets.h"
#include "ui/window_placement.h"

namespace quorvane::ui {

// Builds the widgets first, then the connections and the suggestion list, which need them, and
// only then loads the slots and starts the rule timer.
QuickRewriterWindow::QuickRewriterWindow(std::filesystem::path program_folder,
                                         const std::array<QString, site::kSlotCount>& slot_paths,
                                         WindowServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), program_folder_(std::move(program_folder)), services_(services) {
    setObjectName("frmQuickRewriter");
    setWindowTitle("Quick Rewriter");
    // Closing the window also deletes it, so a pointer kept elsewhere is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* root = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    Label1 = ui::BoldLabel("Articles", this);
    Label1->setObjectName("Label1");
    lblPleaseWait = ui::BoldLabel("", this);
    lblPleaseWait->setObjectName("lblPleaseWait");
    ui::SetTextColour(lblPleaseWait, 0xFF0000);
    lblPleaseWait->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPleaseWait->setVisible(false);
    head->addWidget(Label1);
    head->addStretch();
    head->addWidget(lblPleaseWait);
    root->addLayout(head);

    auto* body = new QSplitter(Qt::Horizontal, this);
    File1 = new QListWidget(body);
    File1->setObjectName("File1");
    // Lists the files of the process's current folder, sorted without regard to case; the list is
    // filled only here, when the window is made.
    for (const QString& name :
         QDir::current().entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        File1->addItem(name);
    }

    // The article area, shown: the slots, the article, the spintax and the preview.
    auto* Frame1 = new QGroupBox(body);
    Frame1->setObjectName("Frame1");
    auto* frame = new QVBoxLayout(Frame1);
    auto* slots_row = new QHBoxLayout;
    auto* Label3 = ui::BoldLabel("Select an Article:", Frame1);
    Label3->setObjectName("Label3");
    slots_row->addWidget(Label3);
    for (int i = 0; i < static_cast<int>(site::kSlotCount); ++i) {
        // Captions count from 1 and indexes from 0: "Article 1" is optArticles0. The lambda copies
        // i, so each button keeps its own index after the loop.
        optArticles[i] = new QRadioButton(QString("Article %1").arg(i + 1), Frame1);
        optArticles[i]->setObjectName(QString("optArticles%1").arg(i));
        slots_row->addWidget(optArticles[i]);
        connect(optArticles[i], &QRadioButton::clicked, this, [this, i] { optArticles_Click(i); });
    }
    slots_row->addStretch();
    frame->addLayout(slots_row);
    txtArticle = new QPlainTextEdit(Frame1);
    txtArticle->setObjectName("txtArticle");
    QFont tahoma("Tahoma");
    tahoma.setPointSizeF(9.75);
    txtArticle->setFont(tahoma);
    frame->addWidget(txtArticle, 2);

    auto* top = new QWidget(Frame1);
    auto* Picture1 = new QWidget(Frame1);
    Picture1->setObjectName("Picture1");
    // The area makes its own boxes and buttons; this window only puts them into its two panes, so
    // it must exist before the layouts below.
    spintax_ = new ui::SpintaxArea(top, Picture1, "Save Changes", services_);
    auto* top_layout = new QVBoxLayout(top);
    top_layout->setContentsMargins(0, 0, 0, 0);
    top_layout->addWidget(spintax_->txtRewritten);
    auto* top_buttons = new QHBoxLayout;
    top_buttons->addWidget(spintax_->lblSpintaxStatus, 1);
    top_buttons->addWidget(spintax_->vbtnCopy);
    top_buttons->addWidget(spintax_->vbtnSave);
    top_layout->addLayout(top_buttons);
    frame->addWidget(top, 2);
    auto* preview = new QVBoxLayout(Picture1);
    preview->setContentsMargins(0, 0, 0, 0);
    auto* preview_head = new QHBoxLayout;
    auto* Label7 = ui::BoldLabel("Preview", Picture1);
    Label7->setObjectName("Label7");
    preview_head->addWidget(Label7);
    preview_head->addStretch();
    preview_head->addWidget(spintax_->vbtnPreview);
    preview_head->addWidget(spintax_->cmdCopyPreview);
    preview->addLayout(preview_head);
    preview->addWidget(spintax_->txtPreview);
    frame->addWidget(Picture1, 2);
    body->addWidget(File1);
    body->addWidget(Frame1);
    body->setStretchFactor(1, 3);
    root->addWidget(body, 1);

    auto* buttons = new QHBoxLayout;
    vbtnConvert = new QPushButton("Rewrite Artices", this);
    vbtnConvert->setObjectName("vbtnConvert");
    Command1 = new QPushButton("Close", this);
    Command1->setObjectName("Command1");
    rewrite_options_ = std::make_unique<ui::RewriteOptionBoxes>(this);
    buttons->addStretch();
    buttons->addWidget(rewrite_options_->chkKeepCapitals);
    buttons->addSpacing(12);
    buttons->addWidget(rewrite_options_->chkKeepOriginal);
    buttons->addSpacing(24);
    for (QPushButton* b : {vbtnConvert, Command1}) {
        b->setMinimumSize(170, 36);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    root->addLayout(buttons);

    // Kept hidden as they always were: the loaded article's path, and "Load".
    lblSelected = new QLabel(this);
    lblSelected->setObjectName("lblSelected");
    lblSelected->setVisible(false);
    auto* cmdLoad = new QPushButton("Load", this);
    cmdLoad->setObjectName("cmdLoad");
    cmdLoad->setVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    Timer1->setTimerType(Qt::PreciseTimer);  // never early: two counted ticks are 500 ms apart
    tmrPleaseWait = new QTimer(this);
    tmrPleaseWait->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &QuickRewriterWindow::Timer1_Timer);
    connect(tmrPleaseWait, &QTimer::timeout, this, &QuickRewriterWindow::tmrPleaseWait_Timer);
    connect(txtArticle, &QPlainTextEdit::textChanged, this,
            &QuickRewriterWindow::txtArticle_Change);
    connect(vbtnConvert, &QPushButton::clicked, this, &QuickRewriterWindow::vbtnConvert_Click);
    connect(spintax_->vbtnSave, &QPushButton::clicked, this, &QuickRewriterWindow::vbtnSave_Click);
    connect(Command1, &QPushButton::clicked, this, &QuickRewriterWindow::Command1_Click);

    suggestions_ = new ui::SuggestionList(program_folder_, txtArticle, spintax_->txtRewritten,
                                          spintax_->lblSpintaxStatus, this);

    ui::PlaceOnScreen(this, "QuickRewriter", QSize(1000, 760));
    Form_Load(slot_paths);
    // The box starts empty and has sent no change signal yet, so this call sets the first state of
    // the convert button.
    txtArticle_Change();
    Timer1->start();
}

// Keeps each slot's path in its button's Tag property, where optArticles_Click finds it. A slot
// without an article has an empty path, and its button is disabled.
void QuickRewriterWindow::Form_Load(const std::array<QString, site::kSlotCount>& slot_paths) {
    for (int i = 0; i < static_cast<int>(site::kSlotCount); ++i) {
        optArticles[i]->setProperty("Tag", slot_paths[i]);
        optArticles[i]->setEnabled(!slot_paths[i].isEmpty());
    }
}

void QuickRewriterWindow::optArticles_Click(int Index) {
    const QString path = optArticles[Index]->property("Tag").toString();
    std::string text;
    std::string error;
    kit::LoadTextFile(path.toStdString(), &text,
                      &error);  // a file that cannot be read leaves the box empty
    // Replacing the text fires textChanged, so the convert button follows by itself: enabled for
    // an article with text, disabled for an empty one.
    txtArticle->setPlainText(QString::fromStdString(text));
    // vbtnSave_Click takes this path as the file to overwrite.
    lblSelected->setText(path);
}

void QuickRewriterWindow::txtArticle_Change() {
    vbtnConvert->setEnabled(!txtArticle->toPlainText().isEmpty());
}

// Asks first, then rewrites the text in the article box, including any edits made there. The
// result goes to the spintax box and no file is written here; that is left to vbtnSave_Click.
void QuickRewriterWindow::vbtnConvert_Click() {
    if (!services_.messages->Question(this, "WARNING",
                                      "WARNING: This will rewrite all the articles from this "
                                      "folder. We recommend you to go on, "
                                      "only if you have a backup of these files. Want to go on?",
                                      ui::MessageIcon::kQuestion)) {
        return;
    }
    if (txtArticle->toPlainText().isEmpty()) return;
    tmrPleaseWait->start();
    vbtnConvert->setEnabled(false);
    spintax_->txtRewritten->setPlainText(QString::fromStdString(rules_.engine()->RewriteAndSpin(
        txtArticle->toPlainText().toStdString(), services_.random, rewrite_options_->Read())));
    vbtnConvert->setEnabled(true);
    tmrPleaseWait->stop();
    // tmrPleaseWait switches the label on and off, so stopping it could leave the label on show.
    lblPleaseWait->setVisible(false);
    // Runs the handler of the Preview button, so the user need not press it after each rewrite.
    spintax_->vbtnPreview_Click();
}

namespace {

// A box of nothing but blanks and line breaks holds no article.
bool HoldsNoText(const QString& text) {
    // An empty text counts as blank too, since all_of is true when there is nothing to test.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Whether the file at `path` holds anything; a file that cannot be looked at
// counts as holding something, so that nothing is written over it blind.
bool HoldsBytes(const QString& path) {
    // This overload reports a failure in `error` where the other one would throw.
    std::error_code error;
    const auto size = std::filesystem::file_size(path.toStdString(), error);
    return error || size > 0;
}

}  // namespace

// A spintax box of nothing but blanks would wipe the article it is saved
// over: the window refuses, before it asks whether to overwrite when it knows
// the article already, and after the file dialog otherwise.
bool QuickRewriterWindow::RefuseBlankSave(const QString& path, const QString& text) {
    // Both conditions must hold. A box with two blanks is refused over a file of 120 bytes but may
    // be saved over one of 0 bytes, where there is nothing to lose.
    if (!HoldsNoText(text) || !HoldsBytes(path)) return false;
    services_.messages->Warning(this, "Not Saved",
                                "Nothing was saved: the spintax box is empty, and saving it "
                                "would erase the article '" +
                                    path +
                                    "'. Rewrite the article or write the spintax, then save "
                                    "again.");
    return true;
}

// Saves to the article's own file when a slot has been opened, and otherwise to a name asked for
// after the confirmation. The text is copied before any dialog opens, so what is written is what
// the box held at the click.
void QuickRewriterWindow::vbtnSave_Click() {
    const QString text = spintax_->txtRewritten->toPlainText();
    QString path = lblSelected->text();
    if (!path.isEmpty() && RefuseBlankSave(path, text)) return;
    if (!services_.messages->Question(this, "Warning",
                                      "Warning, this will overwrite your original article (we "
                                      "recommend you to make backups of "
                                      "your artices). Confirm?",
                                      ui::MessageIcon::kInformation)) {
        return;
    }
    // No slot has been opened, so there was no path to check before the question. The dialog
    // supplies one now, and an empty answer means that the user cancelled.
    if (path.isEmpty()) {
        path = services_.messages->SaveFileName(this, "*.txt");
        if (path.isEmpty() || RefuseBlankSave(path, text)) return;
    }
    std::string error;
    // On failure the reason is shown, both boxes keep their text, and the user can try again.
    if (!kit::SaveTextFile(path.toStdString(), text.toStdString(), &error)) {
        services_.messages->Warning(this, "Error", ui::CannotSaveText(path, error));
        return;
    }
    // The article box shows what the file now holds.
    if (path == lblSelected->text()) txtArticle->setPlainText(text);
    services_.messages->Information(this, "Done!", "File Saved");
}

// Because of WA_DeleteOnClose this ends the window's life, so nothing may use its members after
// close().
void QuickRewriterWindow::Command1_Click() { close(); }

// Runs every 500 ms while Timer1 is active. The label, the timer and the clock are handed over, so
// the loading keeps its progress in rules_ and not in this window.
void QuickRewriterWindow::Timer1_Timer() {
    rules_.Tick(rewrite::RuleFile(program_folder_), lblPleaseWait,
                "Please Wait (Loading Synonyms)...", Timer1, services_.clock);
}

// Makes the label blink: 300 ms shown, 300 ms hidden, for as long as the timer runs.
void QuickRewriterWindow::tmrPleaseWait_Timer() {
    lblPleaseWait->setVisible(!lblPleaseWait->isVisible());
}

}  // namespace quorvane::ui
