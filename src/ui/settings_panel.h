#pragma once
// Step 2: the site settings record, the background image chooser with its
// preview, and the template variation.

#include <QGroupBox>
#include <QString>

#include "site/settings.h"
#include "ui/window_services.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvane::ui {

class SettingsPanel : public QGroupBox {
    Q_OBJECT

public:
    SettingsPanel(WindowServices& services, QWidget* parent = nullptr);

    // The settings as typed (the opt-in code and the rewrite switch are not
    // on this panel and stay at their defaults here).
    site::SiteSettings Read() const;
    // Sets every text field and the variation from `settings`.
    void Write(const site::SiteSettings& settings);

    // Points File2 at `folder` and lists its images.
    void SetFile2Path(const QString& folder);
    QString File2Path() const { return file2_path_; }
    // The selected image name; "" when none is selected.
    QString File2FileName() const;
    int File2Count() const;
    QString File2Item(int row) const;
    void SelectFile2(int row);

    // Handlers.
    void File2_Click();
    void Label28_Click();
    void Label34_Click();

    QComboBox* cboVariation;
    QPushButton* cmdOptin;

Q_SIGNALS:
    void optinClicked();

private:
    WindowServices& services_;
    QLineEdit* txtSiteName;
    QLineEdit* txtSiteHeadline;
    QLineEdit* txtSiteDescription;
    QLineEdit* txtFooter;
    QLineEdit* txtSiteAddress;  // the site's address (site_url)
    QLineEdit* txtRelatedArticles;
    QLineEdit* txtReadMore;
    QLineEdit* txtMoreArticles;
    QLineEdit* txtAdTitle;
    QLineEdit* txtAdDescription;
    QLineEdit* txtButtonText;
    QLineEdit* txtButtonUrl;
    QLineEdit* txtVideoUrl;
    QListWidget* File2;
    QLabel* Image1;
    QLabel* Label28;
    QLabel* Label34;
    QString file2_path_;
};

}  // namespace quorvane::ui
