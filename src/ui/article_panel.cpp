/*
 * Builds the article step of the window and keeps the slots' state in its own widgets. A folder
 * chosen by tree click, dialog or caller goes through SetDir1Path to Dir1_Change, which lists its
 * .txt files and then counts them. A slot button puts the selected file into its slot or empties
 * the slot, and Slots reads the labels back for the build. Slots hold full paths, so they keep
 * their articles when the folder changes.
 */
#include "ui/article_panel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "site/folder_listing.h"
#include "ui/messages.h"
#include "ui/widgets.h"

namespace quorvane::ui {

namespace {
// Shown until a slot is first filled or emptied; EmptySlot then sets its own wording.
const QString kSlotStartText[site::kSlotCount] = {
    "Use Selected Article as the Main Article", "Use Selected Article as Featured Article #1",
    "Use Selected Article as Featured Article #2", "Use Selected Article as Featured Article #3",
    "Use Selected Article as Featured Article #4"};
}  // namespace

// Only a reference to `services` is kept, so the object must outlive the panel.
ArticlePanel::ArticlePanel(WindowServices& services, QWidget* parent)
    : QGroupBox(" Step 1: Select a Folder with Articles  ", parent), services_(services) {
    BoldTitle(this, "frMenu0");
    auto* outer = new QVBoxLayout(this);
    auto* articles = new QGroupBox("Articles      ", this);
    BoldTitle(articles, "frArticles");
    outer->addWidget(articles);
    auto* grid = new QGridLayout(articles);

    // Left column: the folder browser, the file list and the count.
    auto* left = new QVBoxLayout;
    left->addWidget(BoldLabel("Select a Folder with Articles:", articles));
    auto* browse_row = new QHBoxLayout;
    cmdBrowse = new QPushButton(QString::fromUtf8("Browse\u2026"), articles);
    cmdBrowse->setObjectName("cmdBrowse");
    browse_row->addStretch();
    browse_row->addWidget(cmdBrowse);
    left->addLayout(browse_row);
    dir_model_ = new QFileSystemModel(this);
    // The tree shows folders only, without "." and ".."; the files go to File1.
    dir_model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dir_model_->setRootPath("/");
    Dir1 = new QTreeView(articles);
    Dir1->setObjectName("Dir1");
    Dir1->setModel(dir_model_);
    // Column 0 is the name; the size, type and date columns are hidden.
    for (int c = 1; c < dir_model_->columnCount(); ++c) Dir1->hideColumn(c);
    Dir1->header()->hide();
    Dir1->setMinimumHeight(120);
    left->addWidget(Dir1, 3);
    File1 = new QListWidget(articles);
    File1->setObjectName("File1");
    File1->setMinimumHeight(110);
    left->addWidget(File1, 3);
    auto* count_row = new QHBoxLayout;
    count_row->addWidget(BoldLabel("Files Found:", articles));
    lblFilesFound = new QLabel("0", articles);
    lblFilesFound->setObjectName("lblFilesFound");
    count_row->addWidget(lblFilesFound);
    count_row->addStretch();
    left->addLayout(count_row);
    grid->addLayout(left, 0, 0, 2, 1);

    // Right column: the five slots.
    auto* slot_box = new QGroupBox(articles);
    auto* slot_grid = new QGridLayout(slot_box);
    Command4 = new QPushButton("Quick Rewriter", articles);
    Command4->setObjectName("Command4");
    MakeBold(Command4);
    auto* top_row = new QHBoxLayout;
    top_row->addStretch();
    top_row->addWidget(Command4);
    grid->addLayout(top_row, 0, 1);
    slot_grid->addWidget(BoldLabel("Main Article:", slot_box), 0, 0, 1, 2);
    for (int i = 0; i < static_cast<int>(site::kSlotCount); ++i) {
        if (i == 1) slot_grid->addWidget(BoldLabel("Featured Articles:", slot_box), 2, 0, 1, 2);
        // Rows 0 and 2 hold the two headings, so slot 0 goes to row 1 and slots 1 to 4 to rows 3
        // to 6.
        const int row = i == 0 ? 1 : i + 2;
        cmdSelectArticle[i] = new QPushButton(kSlotStartText[i], slot_box);
        cmdSelectArticle[i]->setObjectName(QString("cmdSelectArticle%1").arg(i));
        cmdSelectArticle[i]->setMinimumWidth(300);
        lblSelected[i] = new QLabel("Not Selected", slot_box);
        lblSelected[i]->setObjectName(QString("lblSelected%1").arg(i));
        // The Tag property holds the article's path; an empty Tag is what marks a slot as empty,
        // not the label's text.
        lblSelected[i]->setProperty("Tag", QString());
        SetTextColour(lblSelected[i], 0x0000FF);
        slot_grid->addWidget(cmdSelectArticle[i], row, 0);
        slot_grid->addWidget(lblSelected[i], row, 1);
        // `i` is captured by value, since the click comes after the loop has ended.
        connect(cmdSelectArticle[i], &QPushButton::clicked, this,
                [this, i] { cmdSelectArticle_Click(i); });
    }
    slot_grid->setColumnStretch(1, 1);
    // Row 7, below the last slot, takes the spare height and keeps the slots together at the top.
    slot_grid->setRowStretch(7, 1);
    grid->addWidget(slot_box, 1, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);

    auto* notes = new QVBoxLayout;
    notes->addWidget(BoldLabel("Instructions:", articles));
    for (const char* text :
         {"Select a folder with .txt articles. Then select a main article and 4 featured articles "
          "to highlight on the main page.",
          "Comment: The rest of the articles will be also used and will be randomly interlinked.",
          "Recommended number of articles to use per site: 10 Min - 200 Max."}) {
        // One line each: a wrapped label asks the scrolling panel for the height
        // of its narrowest wrapping, which pushes the notes out of a 700 px window.
        auto* note = new QLabel(text, articles);
        notes->addWidget(note);
    }
    grid->addLayout(notes, 2, 0, 1, 2);

    // The model reads folders lazily: show the current folder once its parent is read.
    connect(dir_model_, &QFileSystemModel::directoryLoaded, this, [this] {
        const QModelIndex index = dir_model_->index(dir1_path_);
        if (index.isValid()) Dir1->scrollTo(index);
    });
    // The signal comes from clicks only, so setCurrentIndex in SetDir1Path does not call back into
    // it.
    connect(Dir1, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { SetDir1Path(dir_model_->filePath(index)); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, "Select a Folder with Articles", dir1_path_);
        // A cancelled dialog returns an empty string and leaves the current folder and list as
        // they are.
        if (!folder.isEmpty()) SetDir1Path(folder);
    });
    connect(Command4, &QPushButton::clicked, this, &ArticlePanel::quickRewriterClicked);
}

void ArticlePanel::SetDir1Path(const QString& folder) {
    dir1_path_ = QDir(folder).absolutePath();
    const QModelIndex index = dir_model_->index(dir1_path_);
    if (index.isValid()) {
        Dir1->setCurrentIndex(index);
        Dir1->scrollTo(index);
    }
    // Runs even when the model has no index for the path, so the list follows the folder whatever
    // the tree shows.
    Dir1_Change();
}

void ArticlePanel::SetInputsEnabled(bool enabled) {
    // The casts give the braced list one element type, which it needs for the loop to compile.
    for (QWidget* input : {static_cast<QWidget*>(Dir1), static_cast<QWidget*>(cmdBrowse),
                           static_cast<QWidget*>(File1)}) {
        input->setEnabled(enabled);
    }
    for (QPushButton* button : cmdSelectArticle) button->setEnabled(enabled);
}

void ArticlePanel::Dir1_Change() {
    // The path comes first because ReloadFile1 reads it, and the count last because it counts the
    // filled list.
    file1_path_ = dir1_path_;
    ReloadFile1();
    RefreshFileCount();
}

void ArticlePanel::ReloadFile1() {
    // Cleared before the listing, so a folder that cannot be read leaves an empty list and a count
    // of 0 rather than the old names.
    File1->clear();
    std::vector<std::string> names;
    std::string error;
    if (!site::ListFiles(file1_path_.toStdString(), ".txt", &names, &error)) return;
    for (const std::string& name : names) File1->addItem(QString::fromStdString(name));
}

void ArticlePanel::RefreshFileCount() { lblFilesFound->setText(QString::number(File1->count())); }

std::vector<std::string> ArticlePanel::File1Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < File1->count(); ++i) names.push_back(File1->item(i)->text().toStdString());
    return names;
}

QString ArticlePanel::File1FileName() const {
    // An item can be current without being selected, so both are checked.
    const QListWidgetItem* item = File1->currentItem();
    return item != nullptr && item->isSelected() ? item->text() : QString();
}

void ArticlePanel::SelectFile1(int row) { File1->setCurrentRow(row); }

// `index` must be 0 to 4 and `path` must not be empty: with an empty path the slot would show the
// name but still count as empty at the next click.
void ArticlePanel::FillSlot(int index, const QString& path, const QString& name) {
    lblSelected[index]->setText(name);
    SetTextColour(lblSelected[index], 0xFF0000);
    lblSelected[index]->setProperty("Tag", path);
    cmdSelectArticle[index]->setText(index == 0 ? QString("Remove Article (Main Article)")
                                                : QString("Remove Article ( #%1)").arg(index));
}

void ArticlePanel::EmptySlot(int index) {
    lblSelected[index]->setText("Not Selected");
    SetTextColour(lblSelected[index], 0x0000FF);
    lblSelected[index]->setProperty("Tag", QString());
    cmdSelectArticle[index]->setText(
        index == 0 ? QString("Use Current Article For Main Article")
                   : QString("Use Current Article as Article #%1").arg(index));
}

void ArticlePanel::cmdSelectArticle_Click(int Index) {
    if (Index < 0 || Index > 4) return;
    // The same button fills an empty slot and empties a filled one; emptying needs no selected
    // file.
    if (lblSelected[Index]->property("Tag").toString().isEmpty()) {
        const QString name = File1FileName();
        if (name.isEmpty()) {
            services_.messages->Information(this, "Error", "Please select an article.");
            return;
        }
        // With "/texts" and "a.txt" the slot stores "/texts/a.txt" and shows "a.txt".
        FillSlot(Index, QDir(file1_path_).filePath(name), name);
    } else {
        EmptySlot(Index);
    }
}

std::array<site::Slot, site::kSlotCount> ArticlePanel::Slots() const {
    std::array<site::Slot, site::kSlotCount> result;
    for (int i = 0; i < static_cast<int>(site::kSlotCount); ++i) {
        // An empty slot yields an empty path together with the shown name "Not Selected".
        result[i].path = lblSelected[i]->property("Tag").toString().toStdString();
        result[i].shown_name = lblSelected[i]->text().toStdString();
    }
    return result;
}

}  // namespace quorvane::ui
