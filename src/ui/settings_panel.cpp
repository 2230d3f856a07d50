/*
 * Builds the form for one site's settings and moves values between its widgets and a
 * site::SiteSettings. The constructor makes the controls with their start texts; Read copies them
 * into a fresh record and Write puts a record back. The background image takes a path of its own:
 * SetFile2Path stores the folder, Label28_Click lists its .jpg files in File2, and a change of
 * selection runs File2_Click, which draws the preview. That image is not part of the record;
 * File2FileName reports it. cboVariation is created without entries, so it has to be filled before
 * Read or Write can carry a variation.
 */
#include "ui/settings_panel.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "site/folder_listing.h"
#include "ui/clickable.h"
#include "ui/widgets.h"

namespace quorvane::ui {

// The panel keeps a reference to services, not a copy, so services has to outlive it:
// Label34_Click uses it long after construction.
SettingsPanel::SettingsPanel(WindowServices& services, QWidget* parent)
    : QGroupBox(" Step 2: Customize Your Site  ", parent), services_(services) {
    BoldTitle(this, "frMenu1");
    auto* grid = new QGridLayout(this);
    // The fields start with the settings' own start values.
    const site::SiteSettings start;
    // fromStdString here and toStdString in Read both use UTF-8, so accented text comes back
    // unchanged.
    auto text = [](const std::string& value) { return QString::fromStdString(value); };

    auto* general = new QGroupBox("General Site Info", this);
    BoldTitle(general, "frGeneral");
    auto* general_form = new QFormLayout(general);
    // Makes one labelled form row and returns its box. The object name repeats the member's name,
    // so findChild can reach the box by it. Inside the lambda the parameter start hides the
    // settings record; the calls below still read the record, as their arguments are evaluated
    // outside.
    auto add = [&](QFormLayout* form, QWidget* owner, const char* name, const QString& label,
                   const QString& start) {
        auto* edit = new QLineEdit(start, owner);
        edit->setObjectName(name);
        form->addRow(label, edit);
        return edit;
    };
    txtSiteName = add(general_form, general, "txtSiteName", "Site Name:", text(start.txtSiteName));
    txtSiteHeadline = add(general_form, general, "txtSiteHeadline",
                          "Site Headline:", text(start.txtSiteHeadline));
    txtSiteDescription = add(general_form, general, "txtSiteDescription",
                             "Site Description:", text(start.txtSiteDescription));
    // The site's address: with one, the build adds canonical links, sitemap.xml
    // and robots.txt.
    txtSiteAddress =
        add(general_form, general, "txtSiteAddress", "Site address:", text(start.site_url));
    txtSiteAddress->setPlaceholderText("https://example.com/");
    // The footer takes the whole row and "Opt-In Form" sits one row lower, beside
    // the short "More Articles" box: at 1024 px wide a footer beside the
    // button would be too narrow for a footer line.
    txtFooter = add(general_form, general, "txtFooter", "Site Footer Text:", text(start.txtFooter));
    // Made by hand rather than through add, because two boxes share this form row and addRow takes
    // one field, here a layout holding both.
    txtRelatedArticles = new QLineEdit(text(start.txtRelatedArticles), general);
    txtRelatedArticles->setObjectName("txtRelatedArticles");
    txtReadMore = new QLineEdit(text(start.txtReadMore), general);
    txtReadMore->setObjectName("txtReadMore");
    // The link boxes are at least as wide as their start texts.
    for (QLineEdit* edit : {txtRelatedArticles, txtReadMore}) {
        // horizontalAdvance measures the bare text, so 14 pixels are added for the frame and
        // margins around it. The width is set once and does not follow later edits.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->text()) + 14);
    }
    auto* links_row = new QHBoxLayout;
    links_row->addWidget(txtRelatedArticles, 3);
    links_row->addWidget(new QLabel("\"Read More\" Text:", general));
    links_row->addWidget(txtReadMore, 2);
    general_form->addRow("\"Featured Articles\" Text:", links_row);
    txtMoreArticles = new QLineEdit(text(start.txtMoreArticles), general);
    txtMoreArticles->setObjectName("txtMoreArticles");
    txtMoreArticles->setMinimumWidth(
        txtMoreArticles->fontMetrics().horizontalAdvance(txtMoreArticles->text()) + 14);
    cmdOptin = new QPushButton("Opt-In Form", general);
    cmdOptin->setObjectName("cmdOptin");
    auto* more_row = new QHBoxLayout;
    more_row->addWidget(txtMoreArticles, 1);
    more_row->addStretch(1);
    more_row->addWidget(cmdOptin);
    general_form->addRow("\"More Articles\" Text:", more_row);
    grid->addWidget(general, 0, 0);

    auto* ad = new QGroupBox(this);
    ad->setObjectName("frAd");
    auto* ad_layout = new QVBoxLayout(ad);
    auto* ad_head = new QHBoxLayout;
    ad_head->addWidget(BoldLabel("Ad Spot", ad));
    auto* promote = new QLabel("Use it to Promote Your Products, Affiliate Products etc", ad);
    SetTextColour(promote, 0x800000);
    promote->setWordWrap(true);
    ad_head->addWidget(promote, 1);
    ad_layout->addLayout(ad_head);
    auto* ad_form = new QFormLayout;
    txtAdTitle = add(ad_form, ad, "txtAdTitle", "Ad Title:", text(start.txtAdTitle));
    txtAdDescription =
        add(ad_form, ad, "txtAdDescription", "Ad Description:", text(start.txtAdDescription));
    txtButtonText = add(ad_form, ad, "txtButtonText", "Button Text:", text(start.txtButtonText));
    txtButtonUrl = add(ad_form, ad, "txtButtonUrl", "Link Button to:", text(start.txtButtonUrl));
    // This box gets no start text, and an empty id means no video, as the label beside it says.
    txtVideoUrl = new QLineEdit(ad);
    txtVideoUrl->setObjectName("txtVideoUrl");
    // Sized for an 11-character id like the sample below. W is a very wide letter, so three
    // quarters of eleven of them will do: if they measure 132 pixels, the minimum is 132 * 3 / 4 =
    // 99.
    txtVideoUrl->setMinimumWidth(txtVideoUrl->fontMetrics().horizontalAdvance("WWWWWWWWWWW") * 3 /
                                 4);
    txtVideoUrl->setMaximumWidth(160);
    auto* video_row = new QHBoxLayout;
    video_row->addWidget(txtVideoUrl);
    auto* leave_empty = new QLabel("Leave it empty to not use video.", ad);
    SetTextColour(leave_empty, 0x404040);
    video_row->addWidget(leave_empty, 1);
    ad_form->addRow("YouTube Video id:", video_row);
    ad_layout->addLayout(ad_form);
    auto* example = new QLabel(
        "In the following example, the video ID is the part of a YouTube url that you see in Blue:",
        ad);
    example->setWordWrap(true);
    SetTextColour(example, 0x004000);
    ad_layout->addWidget(example);
    // The label above tells the user to look for the blue part, so the second span has to stay
    // blue if either is changed.
    auto* sample = new QLabel(
        "<span style=\"color:#000000\">https://www.youtube.com/watch?v=</span>"
        "<span style=\"color:" +
            ColourName(0xC00000) + "\">aBcD3fGh1Jk</span>",
        ad);
    sample->setObjectName("lblSampleUrl");
    sample->setTextFormat(Qt::RichText);
    ad_layout->addWidget(sample);
    auto* tip = new QLabel("Tip: You can use a Video Promo to Pre-Sell a Product", ad);
    SetTextColour(tip, 0x004000);
    ad_layout->addWidget(tip);
    ad_layout->addStretch();
    // The ad box spans rows 0 and 1 of the right column, beside the general box and the image
    // chooser; the variation goes below it in row 2.
    grid->addWidget(ad, 0, 1, 2, 1);

    auto* chooser = new QGridLayout;
    chooser->addWidget(BoldLabel("Select Background Image (Headline Section)", this), 0, 0, 1, 2);
    // The list keeps Qt's default of one selected item at a time, which File2FileName relies on
    // when it looks only at the current item.
    File2 = new QListWidget(this);
    File2->setObjectName("File2");
    File2->setMinimumHeight(110);
    chooser->addWidget(File2, 1, 0);
    auto* preview = new QVBoxLayout;
    preview->addWidget(BoldLabel("Preview Selected Image:", this));
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    // A fixed size keeps the layout still when images of other shapes are shown, and gives
    // File2_Click the box to scale into.
    Image1->setFixedSize(222, 164);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet("QLabel#Image1 { border: 1px solid #b9b2bd; background: #f6f4f7; }");
    preview->addWidget(Image1);
    preview->addStretch();
    chooser->addLayout(preview, 1, 1);
    auto* link_row = new QHBoxLayout;
    Label34 = LinkLabel("Open Folder", 0x800000, this);
    Label34->setObjectName("Label34");
    Label28 = LinkLabel("Refresh", 0x800000, this);
    Label28->setObjectName("Label28");
    link_row->addWidget(Label34);
    link_row->addSpacing(16);
    link_row->addWidget(Label28);
    link_row->addStretch();
    chooser->addLayout(link_row, 2, 0, 1, 2);
    grid->addLayout(chooser, 1, 0);

    auto* variation_row = new QHBoxLayout;
    variation_row->addStretch();
    variation_row->addWidget(BoldLabel("Website Template Variation:", this));
    cboVariation = new QComboBox(this);
    cboVariation->setObjectName("cboVariation");
    // A list, not free text: only a variation whose template folders exist can be built.
    cboVariation->setEditable(false);
    cboVariation->setMinimumWidth(70);
    variation_row->addWidget(cboVariation);
    grid->addLayout(variation_row, 2, 1);
    // The general texts are a little longer (their labels too): at 1024 px wide
    // this shares the room so that the demo texts fit in both columns.
    grid->setColumnStretch(0, 12);
    grid->setColumnStretch(1, 11);
    // Row 3 holds no widget; it takes the spare height so that the rows above stay together at the
    // top.
    grid->setRowStretch(3, 1);

    // The selection, not the current row: a mouse click moves the current row
    // before it selects the item, so the current row would name a file that
    // is not yet the one the build takes.
    connect(File2, &QListWidget::itemSelectionChanged, this, &SettingsPanel::File2_Click);
    // Label28 and Label34 are labels, which have no clicked signal, so their clicks come through
    // OnClick.
    OnClick(Label28, [this] { Label28_Click(); });
    OnClick(Label34, [this] { Label34_Click(); });
    // The button's signal is passed straight on as the panel's own; whoever owns the panel decides
    // what it opens.
    connect(cmdOptin, &QPushButton::clicked, this, &SettingsPanel::optinClicked);
}

// Copies the texts exactly as typed, with no trimming or checking. Fields without a widget here
// keep the defaults of the fresh record.
site::SiteSettings SettingsPanel::Read() const {
    site::SiteSettings s;
    s.txtSiteName = txtSiteName->text().toStdString();
    s.txtSiteHeadline = txtSiteHeadline->text().toStdString();
    s.txtSiteDescription = txtSiteDescription->text().toStdString();
    s.txtFooter = txtFooter->text().toStdString();
    s.site_url = txtSiteAddress->text().toStdString();
    s.txtRelatedArticles = txtRelatedArticles->text().toStdString();
    s.txtReadMore = txtReadMore->text().toStdString();
    s.txtMoreArticles = txtMoreArticles->text().toStdString();
    s.txtAdTitle = txtAdTitle->text().toStdString();
    s.txtAdDescription = txtAdDescription->text().toStdString();
    s.txtButtonText = txtButtonText->text().toStdString();
    s.txtButtonUrl = txtButtonUrl->text().toStdString();
    s.video_id = txtVideoUrl->text().toStdString();
    // With no entry chosen, currentText is empty and so is the variation.
    s.variation = cboVariation->currentText().toStdString();
    return s;
}

// Covers the same fields as Read. A new field has to be added to both, or it is lost on the way
// from a record to the panel and back.
void SettingsPanel::Write(const site::SiteSettings& s) {
    txtSiteHeadline->setText(QString::fromStdString(s.txtSiteHeadline));
    txtSiteDescription->setText(QString::fromStdString(s.txtSiteDescription));
    txtSiteName->setText(QString::fromStdString(s.txtSiteName));
    txtVideoUrl->setText(QString::fromStdString(s.video_id));
    txtAdTitle->setText(QString::fromStdString(s.txtAdTitle));
    txtAdDescription->setText(QString::fromStdString(s.txtAdDescription));
    txtButtonText->setText(QString::fromStdString(s.txtButtonText));
    txtFooter->setText(QString::fromStdString(s.txtFooter));
    txtSiteAddress->setText(QString::fromStdString(s.site_url));
    txtButtonUrl->setText(QString::fromStdString(s.txtButtonUrl));
    txtRelatedArticles->setText(QString::fromStdString(s.txtRelatedArticles));
    txtReadMore->setText(QString::fromStdString(s.txtReadMore));
    txtMoreArticles->setText(QString::fromStdString(s.txtMoreArticles));
    // In a list that cannot be edited, setCurrentText picks the matching entry; a text that is not
    // in the list leaves the choice as it was.
    cboVariation->setCurrentText(QString::fromStdString(s.variation));
    // A filled box shows the start of its text, not the end.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setCursorPosition(0);
}

// The path is stored first because Label28_Click lists whatever file2_path_ holds.
void SettingsPanel::SetFile2Path(const QString& folder) {
    file2_path_ = folder;
    Label28_Click();
}

// An item counts only when it is both current and selected. During a mouse click the new row can
// be current but not yet selected, and the result is then empty.
QString SettingsPanel::File2FileName() const {
    const QListWidgetItem* item = File2->currentItem();
    return item != nullptr && item->isSelected() ? item->text() : QString();
}

int SettingsPanel::File2Count() const { return File2->count(); }

// The row must be from 0 to File2Count() - 1: outside that range item() returns null, which is
// dereferenced here.
QString SettingsPanel::File2Item(int row) const { return File2->item(row)->text(); }

// Making a row current also selects it, so a change of row reaches File2_Click through the
// selection signal.
void SettingsPanel::SelectFile2(int row) { File2->setCurrentRow(row); }

void SettingsPanel::File2_Click() {
    const QString name = File2FileName();
    if (name.isEmpty()) {
        // No image selected: the build has no background, so the preview shows none.
        Image1->setPixmap(QPixmap());
        Image1->setText(QString());
        return;
    }
    QImageReader reader(QDir(file2_path_).filePath(name));
    // Applies the orientation stored in the picture, so a photo taken with the camera turned is
    // previewed upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        // A file that is no picture: the preview says so instead of failing.
        Image1->setPixmap(QPixmap());
        Image1->setText("(no preview)");
        return;
    }
    // Scales in device pixels to stay sharp on high-density screens. At a ratio of 1.5 the 222 x
    // 164 label gives 333 x 246 pixels; a 1600 x 1200 photo becomes 328 x 246, and setting the
    // ratio on the pixmap shows it about 219 x 164 in size.
    const qreal ratio = Image1->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(Image1->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    Image1->setPixmap(pixmap);
}

// Lists the folder again while keeping the selection, matched by name because row numbers may
// shift when files come or go.
void SettingsPanel::Label28_Click() {
    const QString selected = File2FileName();
    // The name is taken before this, as clear() drops the selection. Blocking the signals keeps
    // File2_Click from running, and the preview from flickering, while the list is emptied and
    // refilled.
    const QSignalBlocker quiet(File2);
    File2->clear();
    std::vector<std::string> names;
    std::string error;
    // A folder that cannot be listed leaves the list empty.
    if (!site::ListFiles(file2_path_.toStdString(), ".jpg", &names, &error)) names.clear();
    for (const std::string& name : names) {
        File2->addItem(QString::fromStdString(name));
        // The item just added is the last one, hence count() - 1.
        if (QString::fromStdString(name) == selected) File2->setCurrentRow(File2->count() - 1);
    }
    // The selected image is still shown; one that is gone leaves the preview empty.
    if (File2FileName().isEmpty()) File2_Click();
}

void SettingsPanel::Label34_Click() { services_.open(QUrl::fromLocalFile(file2_path_)); }

}  // namespace quorvane::ui
