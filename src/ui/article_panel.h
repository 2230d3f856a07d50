#pragma once
// Step 1: the article folder, its ".txt" files with their count, and the five
// selection slots (0 the main article, 1 to 4 the featured articles).

#include <QGroupBox>
#include <QString>
#include <array>

#include "site/build.h"
#include "ui/window_services.h"

class QFileSystemModel;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeView;

namespace quorvane::ui {

class ArticlePanel : public QGroupBox {
    Q_OBJECT

public:
    ArticlePanel(WindowServices& services, QWidget* parent = nullptr);

    // Points the folder list at `folder` and runs Dir1_Change.
    void SetDir1Path(const QString& folder);
    QString File1Path() const { return file1_path_; }
    // The listed file names, in list order.
    std::vector<std::string> File1Names() const;
    // The selected file name of File1; "" when none is selected.
    QString File1FileName() const;
    // Selects file `row` of File1.
    void SelectFile1(int row);

    // Fills slot `index` with the article `path` shown as `name` / empties it.
    void FillSlot(int index, const QString& path, const QString& name);
    void EmptySlot(int index);
    // The five slots as the build reads them.
    std::array<site::Slot, site::kSlotCount> Slots() const;

    // Enables or disables the folder, the file list and the slot buttons (what
    // a build reads); "Quick Rewriter" stays as it is.
    void SetInputsEnabled(bool enabled);

    // Handlers.
    void Dir1_Change();
    void RefreshFileCount();
    void cmdSelectArticle_Click(int Index);

    QPushButton* Command4;  // "Quick Rewriter"

Q_SIGNALS:
    void quickRewriterClicked();

private:
    WindowServices& services_;
    void ReloadFile1();

    QTreeView* Dir1;
    QFileSystemModel* dir_model_;
    QPushButton* cmdBrowse;
    QListWidget* File1;
    QLabel* lblFilesFound;
    std::array<QPushButton*, site::kSlotCount> cmdSelectArticle{};
    std::array<QLabel*, site::kSlotCount> lblSelected{};
    QString dir1_path_;
    QString file1_path_;
};

}  // namespace quorvane::ui
