/*
 * Shows a fixed list of help lines in a modal window, one label per line. The constructor walks
 * the table from top to bottom and lets each line's style decide its font, colours and alignment.
 * The link line alone reacts to clicks: it leads to Label11_Click, which checks a local support
 * article before handing it to the opener in the services. The close button accepts the dialog.
 */
#include "ui/instructions_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/clickable.h"
#include "ui/messages.h"
#include "ui/widgets.h"
#include "ui/window_placement.h"

namespace quorvane::ui {
namespace {

enum class Style { kPlain, kBold, kTip, kLink, kWarning };

struct Line {
    const char* text;
    Style style;
};

// From top to bottom, as the window shows them.
constexpr Line kLines[] = {
    {"Quick Instructions and Frequently Asked Questions", Style::kBold},
    {"Just follow the three steps and then click the \"Open Output Folder\" to see the website.",
     Style::kPlain},
    {"Tip: You can quickly build a \"Demo\" website for testing purposes by clicking the \"Load "
     "Dummy Data\" button.",
     Style::kTip},
    {"Once Your Website is Ready:", Style::kBold},
    {"Once your website has been generated, just upload it to your website (any web hosting "
     "provider is fine) and that's all.",
     Style::kPlain},
    {"Important:", Style::kBold},
    {"We recommend you to make a backup of each mini site (on a separate folder) right after "
     "making it.",
     Style::kPlain},
    {"What About Meta-Tags?", Style::kBold},
    {"Meta-tags helped for SEO purposes long time ago but they are no longer effective, that's why "
     "we don't consider them.",
     Style::kPlain},
    {"Here's an article that describes this.", Style::kLink},
    {"Can I Modify The Template?", Style::kBold},
    {"Yes, you can find the templates (index.html and article.html) under the \"Template\" folder.",
     Style::kPlain},
    {"Please make a backup of these files and take notice of the tags that are used by the "
     "software (Example: #ADTITLE#).",
     Style::kPlain},
    {"Important: Please notice that we don't give support for customizations.", Style::kWarning},
};

}  // namespace

// `services` is kept by reference and used on a later click, so it must outlive the window.
InstructionsWindow::InstructionsWindow(QUrl support_article, WindowServices& services,
                                       QWidget* parent)
    : QDialog(parent), services_(services), support_article_(std::move(support_article)) {
    setObjectName("frmInstructions");
    setWindowTitle("Quick Instructions");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    QFont font("MS Sans Serif");
    font.setPointSizeF(9.75);
    // Counts every line, the link included, so the names skip a number there: lblLine8, Label11,
    // lblLine10.
    int n = 0;
    for (const Line& line : kLines) {
        auto* label = new QLabel(line.text, this);
        label->setObjectName(line.style == Style::kLink ? QString("Label11")
                                                        : QString("lblLine%1").arg(n));
        // Set before the switch; set after it, this font would replace the link's underlined one.
        label->setFont(font);
        label->setWordWrap(line.style != Style::kLink);
        switch (line.style) {
            case Style::kBold: MakeBold(label); break;
            case Style::kTip:
                label->setStyleSheet("color: " + ColourName(0x800000) +
                                     "; background: " + ColourName(0x00FFFF) + ";");
                break;
            // The braces give `link` its own scope; without them the later case labels would jump
            // past its initialization, which does not compile.
            case Style::kLink: {
                // A copy, so that the underline does not carry over to the labels that follow.
                QFont link = font;
                link.setUnderline(true);
                label->setFont(link);
                SetTextColour(label, 0xFF0000);
                label->setCursor(Qt::PointingHandCursor);
                // The filter belongs to the label and the label to this window, so the captured
                // pointer does not outlast the window.
                OnClick(label, [this] { Label11_Click(); });
                break;
            }
            case Style::kWarning: SetTextColour(label, 0x000080); break;
            case Style::kPlain: break;
        }
        // The empty alignment lets a label fill the whole width; the link takes only its own and
        // sits at the right.
        layout->addWidget(label, 0, line.style == Style::kLink ? Qt::AlignRight : Qt::Alignment());
        ++n;
    }
    auto* close = new QPushButton("Close", this);
    close->setObjectName("Command1");
    close->setMinimumWidth(160);
    layout->addSpacing(10);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QPushButton::clicked, this, &InstructionsWindow::Command1_Click);
    ui::PlaceOnScreen(this, "Instructions", QSize(840, 560));
}

// Only a local file is checked, and a folder of that name counts as missing; a web address goes
// straight to the opener.
void InstructionsWindow::Label11_Click() {
    // A browser handed a missing file says nothing the user sees.
    if (support_article_.isLocalFile() && !QFileInfo(support_article_.toLocalFile()).isFile()) {
        services_.messages->Warning(this, "Error",
                                    "Cannot open the support article '" +
                                        support_article_.toLocalFile() +
                                        "': the file is missing. Put it back into the program "
                                        "folder, or reinstall the program.");
        return;
    }
    services_.open(support_article_);
}

void InstructionsWindow::Command1_Click() { accept(); }

}  // namespace quorvane::ui
