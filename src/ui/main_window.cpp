/*
 * Builds the main window in code and holds the handlers that need no build thread; the build's own
 * handlers live in main_window_build.cpp. The constructor creates and connects the widgets,
 * Form_Load gives them their start values, and Timer1 starts last, so a handler finds the widgets
 * it uses in place. The step panels keep the user's choices, which the handlers read at the moment
 * of a click. Two timers act on one label, lblPleaseWait: Timer1 while the rules load,
 * tmrPleaseWait while demo data is filled in or a build runs. A build uses build_thread_, which
 * the destructor joins before the members go.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "kit/file_kit.h"
#include "kit/tool_kit.h"
#include "kit/version.h"
#include "rewrite/engine.h"
#include "rewrite/site_rewriting.h"
#include "site/build_checks.h"
#include "site/demo.h"
#include "site/staging.h"
#include "site/variations.h"
#include "ui/article_panel.h"
#include "ui/clickable.h"
#include "ui/instructions_window.h"
#include "ui/main_window_observer.h"
#include "ui/messages.h"
#include "ui/optin_window.h"
#include "ui/quick_rewriter_window.h"
#include "ui/report_message.h"
#include "ui/rule_loading.h"
#include "ui/settings_panel.h"
#include "ui/spintax_area.h"
#include "ui/suggestion_list.h"
#include "ui/step_tab.h"
#include "ui/widgets.h"
#include "ui/window_placement.h"

namespace quorvane::ui {

MainWindow::MainWindow(std::filesystem::path program_folder, WindowServices& services,
                       QWidget* parent)
    : QWidget(parent),
      program_folder_(std::move(program_folder)),
      services_(services),
      observer_(std::make_unique<Observer>(this)) {
    // A build that was stopped while it switched sites gets its old site back.
    site::RecoverInterruptedBuilds(program_folder_);
    // Object names are what the style sheet selectors below match on, and the window tests find
    // widgets by them, so renaming one breaks both.
    setObjectName("frmMain");
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 10);
    root->setSpacing(8);

    // Banner.
    auto* banner = new QFrame(this);
    banner->setObjectName("picBanner");
    // A QLabel is itself a QFrame: without the #picBanner part the rule would also match the
    // labels inside the banner.
    banner->setStyleSheet("QFrame#picBanner { background: " + ui::ColourName(0x400040) + "; }");
    banner->setMinimumHeight(56);
    auto* banner_row = new QHBoxLayout(banner);
    banner_row->setContentsMargins(30, 8, 30, 8);
    lblAppName = new QLabel(banner);
    lblAppName->setObjectName("lblAppName");
    lblAppName->setStyleSheet(
        "color: white; font-family: 'Trebuchet MS', 'DejaVu Sans', sans-serif;"
        " font-size: 15.75pt; font-weight: bold;");
    lblBy = new QLabel(banner);
    lblBy->setObjectName("lblBy");
    lblBy->setStyleSheet(
        "color: white; font-family: 'Trebuchet MS', 'DejaVu Sans', sans-serif; font-size: 12pt;");
    lblPleaseWait = new QLabel("Please Wait", banner);
    lblPleaseWait->setObjectName("lblPleaseWait");
    lblPleaseWait->setStyleSheet("color: " + ui::ColourName(0xC0FFFF) + "; font-weight: bold;");
    lblPleaseWait->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden until a timer handler shows it. Its text changes with the work at hand, so whoever
    // shows it sets the caption first where it matters.
    lblPleaseWait->setVisible(false);
    lblInstructions = new QLabel("Instructions", banner);
    lblInstructions->setObjectName("lblInstructions");
    lblInstructions->setStyleSheet("color: white; font-weight: bold; text-decoration: underline;");
    lblInstructions->setCursor(Qt::PointingHandCursor);
    banner_row->addWidget(lblAppName);
    banner_row->addWidget(lblBy);
    banner_row->addStretch();
    banner_row->addWidget(lblPleaseWait);
    banner_row->addSpacing(24);
    banner_row->addWidget(lblInstructions);
    root->addWidget(banner);

    // Step tabs and the demo button.
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(30, 0, 30, 0);
    const char* captions[3] = {"Step 1: Select a Folder with Articles",
                               "Step 2: Customize Your Site", "Step 3: Build It!"};
    for (int i = 0; i < 3; ++i) {
        // StepTab hands its caption label back through the pointer. The next line already uses
        // lblMenu[i], so the label must exist when the constructor returns.
        stepTab[i] = new ui::StepTab(captions[i], &lblMenu[i], this);
        stepTab[i]->setObjectName(QString("stepTab%1").arg(i));
        lblMenu[i]->setObjectName(QString("lblMenu%1").arg(i));
        // The stretch factors are 4, 3 and 3, with 1 for the gap before the demo button: 1100
        // pixels shared among them split into about 400, 300, 300 and 100, as far as the minimum
        // sizes allow.
        tabs->addWidget(stepTab[i], i == 0 ? 4 : 3);
        // The index is captured by value, because the loop variable is gone by the time a tab is
        // clicked.
        connect(stepTab[i], &ui::StepTab::clicked, this, [this, i] { lblMenu_Click(i); });
    }
    tabs->addStretch(1);
    cmdDummy = new QPushButton("Load Dummy Data", this);
    cmdDummy->setObjectName("cmdDummy");
    cmdDummy->setStyleSheet("QPushButton#cmdDummy { background: " + ui::ColourName(0x80FFFF) +
                            "; border: 1px solid #c9c56a; border-radius: 4px; padding: 6px 14px; }"
                            "QPushButton#cmdDummy:disabled { color: #9a9a9a; }");
    tabs->addWidget(cmdDummy);
    root->addLayout(tabs);

    // The three step panels share one place; one is shown at a time.
    auto* panels_host = new QWidget;
    auto* panels = new QGridLayout(panels_host);
    panels->setContentsMargins(20, 0, 20, 0);
    step1_ = new ui::ArticlePanel(services_, panels_host);
    step2_ = new ui::SettingsPanel(services_, panels_host);
    frMenu[0] = step1_;
    frMenu[1] = step2_;
    frMenu[2] = new QGroupBox(" Step 3: Build It!", panels_host);
    ui::BoldTitle(frMenu[2], "frMenu2");
    // A grid layout takes several widgets in one cell, so changing the step only changes
    // visibility. The panels would overlap if lblMenu_Click left two of them visible.
    for (QGroupBox* panel : frMenu) panels->addWidget(panel, 0, 0);

    auto* step3 = new QVBoxLayout(frMenu[2]);
    auto* option = new QGroupBox(frMenu[2]);
    option->setObjectName("frRewrite");
    option->setMinimumWidth(660);
    auto* option_layout = new QGridLayout(option);
    chkRewriteArticles = new QCheckBox("Rewrite Articles ", option);
    chkRewriteArticles->setObjectName("chkRewriteArticles");
    auto* takes_longer =
        new QLabel("(takes longer but it's recommended if you are using PLR articles).", option);
    rewrite_options_ = std::make_unique<ui::RewriteOptionBoxes>(option);
    auto* dressing = new QHBoxLayout;
    dressing->setContentsMargins(24, 0, 0, 0);  // set in under "Rewrite Articles"
    dressing->setSpacing(24);
    dressing->addWidget(rewrite_options_->chkKeepCapitals);
    dressing->addWidget(rewrite_options_->chkKeepOriginal);
    dressing->addStretch();
    option_layout->addWidget(chkRewriteArticles, 0, 0);
    option_layout->addWidget(takes_longer, 0, 1);
    option_layout->addLayout(dressing, 1, 0, 1, 2);
    option_layout->addWidget(
        new QLabel("Comment: This option won't alter your original articles.", option), 2, 0, 1, 2);
    option_layout->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    vbtnLoad = new QPushButton("Build Site", frMenu[2]);
    vbtnLoad->setObjectName("vbtnLoad");
    Command1 = new QPushButton("Open Output Folder", frMenu[2]);
    Command1->setObjectName("Command1");
    for (QPushButton* b : {vbtnLoad, Command1}) {
        b->setMinimumSize(200, 36);
        buttons->addWidget(b);
    }
    prgBuild = new QProgressBar(frMenu[2]);
    prgBuild->setObjectName("prgBuild");
    prgBuild->setFormat("%v of %m pages");
    prgBuild->setAlignment(Qt::AlignCenter);
    // Shown by vbtnLoad_Click, taken away while the "Replace Files" question is open, and hidden
    // again by RestoreAfterBuild.
    prgBuild->setVisible(false);
    // Wide enough for the longest text it shows, whatever the window's size.
    prgBuild->setMinimumWidth(prgBuild->fontMetrics().horizontalAdvance("8888 of 8888 pages") + 60);
    prgBuild->setMaximumWidth(640);
    // Spare height is shared 1 to 2 with the stretch at the end: of 300 pixels, 100 go above the
    // options and 200 below the bar.
    step3->addStretch(1);
    step3->addWidget(option, 0, Qt::AlignHCenter);
    step3->addSpacing(20);
    step3->addLayout(buttons);
    // An aligned widget gets its size hint rather than the full row, so the minimum width set
    // above is what keeps the text from being cut.
    step3->addWidget(prgBuild, 0, Qt::AlignHCenter);
    step3->addStretch(2);
    // Equal stretches before and after the two buttons keep them centred.
    buttons->insertStretch(0);
    buttons->addStretch();

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(panels_host);
    // The panels grow with the window, and scroll bars appear only when it is smaller than the
    // panels' minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll, 1);

    Command2 = new QPushButton("Close", this);
    Command2->setObjectName("Command2");
    Command2->setMinimumSize(200, 34);
    root->addWidget(Command2, 0, Qt::AlignHCenter);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);
    Timer1->setTimerType(Qt::PreciseTimer);  // never early: two counted ticks are 500 ms apart
    tmrPleaseWait = new QTimer(this);
    tmrPleaseWait->setObjectName("tmrPleaseWait");
    // Each tick flips the label, so one full blink, on and off, takes 200 ms.
    tmrPleaseWait->setInterval(100);

    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);
    connect(tmrPleaseWait, &QTimer::timeout, this, &MainWindow::tmrPleaseWait_Timer);
    connect(vbtnLoad, &QPushButton::clicked, this, &MainWindow::vbtnLoad_Click);
    connect(Command1, &QPushButton::clicked, this, &MainWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &MainWindow::Command2_Click);
    connect(cmdDummy, &QPushButton::clicked, this, &MainWindow::cmdDummy_Click);
    connect(step1_, &ui::ArticlePanel::quickRewriterClicked, this, &MainWindow::Command4_Click);
    connect(step2_, &ui::SettingsPanel::optinClicked, this, &MainWindow::cmdOptin_Click);
    // A QLabel has no clicked signal, so a helper connects the click instead of connect().
    ui::OnClick(lblInstructions, [this] { lblInstructions_Click(); });

    // The spintax panel, kept out of view as it always was.
    auto* splitSpintax = new QSplitter(Qt::Vertical, this);
    splitSpintax->setObjectName("splitSpintax");
    auto* picTop = new QWidget(splitSpintax);
    picTop->setObjectName("picTop");
    auto* picBottom = new QWidget(splitSpintax);
    picBottom->setObjectName("picBottom");
    // The area creates its own edit fields and buttons; the two layouts below only place them, so
    // it has to be made before them.
    spintax_panel_ = new ui::SpintaxArea(picTop, picBottom, "Save", services_);
    auto* top_layout = new QVBoxLayout(picTop);
    top_layout->addWidget(ui::BoldLabel("Spinnable Article", picTop));
    top_layout->addWidget(spintax_panel_->txtRewritten);
    top_layout->addWidget(spintax_panel_->lblSpintaxStatus);
    top_layout->addWidget(spintax_panel_->vbtnCopy);
    top_layout->addWidget(spintax_panel_->vbtnSave);
    auto* bottom_layout = new QVBoxLayout(picBottom);
    bottom_layout->addWidget(ui::BoldLabel("Preview", picBottom));
    bottom_layout->addWidget(spintax_panel_->vbtnPreview);
    bottom_layout->addWidget(spintax_panel_->cmdCopyPreview);
    bottom_layout->addWidget(spintax_panel_->txtPreview);
    // The splitter is in no layout. Without this call it would appear with the window, at its top
    // left corner over the banner; a child hidden explicitly stays hidden when its parent is
    // shown.
    splitSpintax->setVisible(false);
    suggestions_ = new ui::SuggestionList(program_folder_, nullptr, spintax_panel_->txtRewritten,
                                          spintax_panel_->lblSpintaxStatus, this);
    connect(spintax_panel_->vbtnSave, &QPushButton::clicked, this, &MainWindow::vbtnSave_Click);

    ui::PlaceOnScreen(this, "MainWindow", QSize(1240, 820));
    // Runs after every widget and connection exists, since it fills the step panels and switches
    // tabs. The first tick of Timer1 comes from the event loop, 500 ms after the start at the
    // earliest.
    Form_Load();
    Timer1->start();
}

MainWindow::~MainWindow() {
    // A build still running writes no further page; it ends before the window goes.
    observer_->WindowGone();
    // Joinable means that a build was started and TakeFromBuild has not joined it yet. Destroying
    // a std::thread that is still joinable ends the program, so this join must stay even if the
    // build has already finished its work.
    if (build_thread_.joinable()) build_thread_.join();
}

void MainWindow::Form_Load() {
    setWindowTitle(QString("%1 %2 ").arg(kit::kProductName, kit::kVersion));
    lblAppName->setText(kit::kProductName);
    frMenu[1]->setVisible(false);
    frMenu[2]->setVisible(false);
    // Uses the tab handler, so that the visible panel and the look of the tabs agree from the
    // start.
    lblMenu_Click(0);
    // Emptied first, so that a second call does not list the variations twice.
    step2_->cboVariation->clear();
    for (const std::string& variation : site::ListVariations(program_folder_)) {
        step2_->cboVariation->addItem(QString::fromStdString(variation));
    }
    // If no variation was found, the box stays without a selection at index -1.
    step2_->cboVariation->setCurrentIndex(0);
    // Starts in the process's working directory, not in the program folder; "Load Dummy Data"
    // moves it to the demo articles.
    step1_->SetDir1Path(QDir::currentPath());
    step2_->SetFile2Path(QString::fromStdString((program_folder_ / "appimages").string()));
    // An empty image list leaves no background selected, and a build is then refused with "Please
    // select a background."
    if (step2_->File2Count() > 0) step2_->SelectFile2(0);
    optinCode = "";
}

void MainWindow::lblMenu_Click(int Index) {
    // Guards the arrays of three: any other index leaves the current step as it is.
    if (Index < 0 || Index > 2) return;
    for (int i = 0; i < 3; ++i) frMenu[i]->setVisible(i == Index);
    for (int i = 0; i < 3; ++i) stepTab[i]->setInactive(i != Index);
}

void MainWindow::Timer1_Timer() {
    // The clock comes from services_, which lets a test step the time by hand.
    rules_.Tick(rewrite::RuleFile(program_folder_), lblPleaseWait, "Please Wait (Loading Data)...",
                Timer1, services_.clock);
}

// The timer can stop in either phase of the blink. Code that stops it therefore hides the label
// itself afterwards, as cmdDummy_Click and RestoreAfterBuild do.
void MainWindow::tmrPleaseWait_Timer() { lblPleaseWait->setVisible(!lblPleaseWait->isVisible()); }

void MainWindow::Command1_Click() {
    services_.messages->Information(
        this, "Important",
        "Instructions: Copy all the files to your website. Please make a backup of these files as "
        "they will be deleted the next time you make a site.");
    // Opens the folder of the variation selected now, which need not be the one built last.
    const std::filesystem::path site = site::SiteFolder(program_folder_, step2_->Read().variation);
    services_.open(QUrl::fromLocalFile(QString::fromStdString(site.string())));
}

// close() goes through closeEvent, so a running build is asked about here just as with the title
// bar's close button.
void MainWindow::Command2_Click() { close(); }

void MainWindow::Command4_Click() {
    // The QPointer turns null when the window object is destroyed, so this branch never touches a
    // deleted window, and the next click creates a new one.
    if (quick_rewriter_) {
        // Brought back from the task bar too.
        quick_rewriter_->setWindowState(quick_rewriter_->windowState() & ~Qt::WindowMinimized);
        quick_rewriter_->show();
        quick_rewriter_->raise();
        quick_rewriter_->activateWindow();
        return;
    }
    // The paths are copied once, when the window is created. Slots changed later are not passed on
    // by another click, which only raises the open window.
    std::array<QString, site::kSlotCount> paths;
    const std::array<site::Slot, site::kSlotCount> chosen = step1_->Slots();
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = QString::fromStdString(chosen[i].path);
    // A window of its own: it stays open when the main window closes.
    quick_rewriter_ = new ui::QuickRewriterWindow(program_folder_, paths, services_);
    // Opens on the main window's screen: a window's screen is the one it stands on.
    quick_rewriter_->move(screen()->availableGeometry().topLeft());
    quick_rewriter_->show();
}

void MainWindow::lblInstructions_Click() {
    // The dialog lives on the stack, so RunModal must not return before it is closed.
    ui::InstructionsWindow window(QUrl::fromLocalFile(QString::fromStdString(
                                      (program_folder_ / "docs" / "meta-tags.html").string())),
                                  services_, this);
    services_.messages->RunModal(&window);
}

void MainWindow::cmdOptin_Click() {
    ui::OptinWindow window(optinCode, this);
    // Cancelling keeps the previous code. An accepted one stays in optinCode until vbtnLoad_Click
    // copies it into the build request.
    if (services_.messages->RunModal(&window) == QDialog::Accepted) optinCode = window.code();
}

void MainWindow::vbtnSave_Click() {
    const QString text = spintax_panel_->txtRewritten->toPlainText();
    // Empty text and a cancelled file dialog, which gives an empty path, both end here quietly; a
    // failed write is reported.
    if (text.isEmpty()) return;
    const QString path = services_.messages->SaveFileName(this, "*.txt");
    if (path.isEmpty()) return;
    // The file is written beside and renamed over the old one: a save that
    // fails leaves the old file whole.
    std::string error;
    if (!kit::SaveTextFile(path.toStdString(), text.toStdString(), &error)) {
        services_.messages->Warning(this, "Error", ui::CannotSaveText(path, error));
    }
}

void MainWindow::cmdDummy_Click() {
    cmdDummy->setEnabled(false);
    // processEvents below lets clicks through, so both buttons are disabled first: otherwise a
    // build could start, or the demo load run again, while the fields are half filled.
    vbtnLoad->setEnabled(false);
    tmrPleaseWait->start();

    // Reads the current settings before changing them, so a field that SetDemoTexts does not touch
    // is written back with its old value.
    site::SiteSettings settings = step2_->Read();
    site::SetDemoTexts(&settings);
    step2_->Write(settings);
    const site::DemoSelection demo = site::SelectDemoData(program_folder_);
    step1_->SetDir1Path(QString::fromStdString(demo.article_folder.string()));
    QApplication::processEvents();  // the short pause in which the window repaints
    // Slots from demo.filled on keep what they held.
    for (int n = 0; n < demo.filled; ++n) {
        step1_->FillSlot(n, QString::fromStdString(demo.slots[n].path),
                         QString::fromStdString(demo.slots[n].shown_name));
    }
    // The last article is selected: twelve files give row 11. With no files the row would be -1,
    // hence the check.
    if (!demo.article_files.empty())
        step1_->SelectFile1(static_cast<int>(demo.article_files.size()) - 1);
    // Added to the entries already there; a build that is not refused replaces the whole list in
    // FinishBuild.
    lstNotFeatured2_.insert(lstNotFeatured2_.end(), demo.lstNotFeatured2.begin(),
                            demo.lstNotFeatured2.end());
    // The background the demo data chose, when the image list shows it.
    if (demo.background >= 0) {
        const std::string& chosen = demo.images[static_cast<std::size_t>(demo.background)];
        const QString background = QString::fromStdString(chosen);
        // Matched by name, because the row in the list need not equal the index in demo.images.
        // Without a match the current selection stays.
        for (int row = 0; row < step2_->File2Count(); ++row) {
            if (step2_->File2Item(row) == background) step2_->SelectFile2(row);
        }
    }

    // The timer stops before the label is hidden, or a later tick could show it again. The message
    // comes last, when the buttons already work.
    tmrPleaseWait->stop();
    cmdDummy->setEnabled(true);
    vbtnLoad->setEnabled(true);
    lblPleaseWait->setVisible(false);
    services_.messages->Information(this, site::kDemoDoneTitle, site::kDemoDoneText);
}

}  // namespace quorvane::ui
