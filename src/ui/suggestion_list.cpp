/*
 * Turns a selection in either box into a list of candidates, and the ticked ones into a spintax
 * group. ShowFor looks the selected word up together with its neighbours and, when there is
 * something to offer, remembers the box, the positions and the word; vbtnAdd_Click later works
 * from that remembered state and edits the spintax box alone. The helpers at the top work on plain
 * text and positions only. The event filter brings Enter and Esc to the same handlers wherever the
 * focus is among the list and the boxes.
 */
#include "ui/suggestion_list.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "rewrite/rule_base.h"
#include "rewrite/site_rewriting.h"

namespace quorvane::ui {
namespace {

constexpr int kMostTicked = 3;
constexpr int kMostWords = 4;

// Both the straight and the curly apostrophe count, so "don't" is one word; a hyphen does not, so
// "well" in "well-known" stands as a whole word.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == '\'' || c == QChar(0x2019); }

// The selection with the blanks around it left out; empty when it spans lines.
QString SelectedWord(const QTextCursor& cursor, int* start, int* end) {
    QString text = cursor.selectedText();
    *start = cursor.selectionStart();
    *end = cursor.selectionEnd();
    // Qt's selectedText() marks a break between blocks with U+2029 instead of a line feed.
    if (text.contains(QChar::ParagraphSeparator) || text.contains('\n')) return {};
    // The positions move along with the trimming, so they still bracket the word: " big " selected
    // at 4 to 9 becomes "big" at 5 to 8.
    while (!text.isEmpty() && text.front().isSpace()) {
        text.remove(0, 1);
        ++*start;
    }
    while (!text.isEmpty() && text.back().isSpace()) {
        text.chop(1);
        --*end;
    }
    return text;
}

// The selection with the word before and after it, as the context of a lookup.
QString ContextOf(const QString& text, int start, int end) {
    // Only blanks are crossed on the way to a neighbour, so punctuation or a line break cuts the
    // context short: "big" gives "a big dog" in "We have a big dog." but "a big" in "a big, old
    // dog".
    int from = start;
    while (from > 0 && text[from - 1] == ' ') --from;
    while (from > 0 && IsWordChar(text[from - 1])) --from;
    int to = end;
    while (to < text.size() && text[to] == ' ') ++to;
    while (to < text.size() && IsWordChar(text[to])) ++to;
    return text.mid(from, to - from);
}

// Where `word` stands as a whole word in `text` outside any group, in order.
std::vector<int> PlacesOutsideGroups(const QString& text, const QString& word) {
    std::vector<int> places;
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        // The depth is updated before the comparison, so nothing from an opening brace up to its
        // closing one can match. A "}" with no open group is ignored, which keeps the depth from
        // going below 0.
        if (text[i] == '{') ++depth;
        if (text[i] == '}' && depth > 0) --depth;
        if (depth == 0 && text.mid(i, word.size()) == word &&
            (i == 0 || !IsWordChar(text[i - 1])) &&
            (i + word.size() >= text.size() || !IsWordChar(text[i + word.size()]))) {
            places.push_back(i);
        }
    }
    return places;
}

// The innermost group around [start, end): the places of its braces, or false.
bool EnclosingGroup(const QString& text, int start, int end, int* open, int* close) {
    // A stack of the braces still open before the word; its top is the innermost one. For "big" at
    // 3 to 6 in "a {big|large} dog" it holds 2, and the scan from 6 finds the closing brace at 12.
    std::vector<int> opened;
    for (int i = 0; i < start; ++i) {
        if (text[i] == '{') opened.push_back(i);
        if (text[i] == '}' && !opened.empty()) opened.pop_back();
    }
    if (opened.empty()) return false;
    int depth = 0;
    for (int i = end; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}') {
            // Groups that open and close after the word are skipped by counting; the first "}" at
            // depth 0 ends the word's own group. If none comes, the word counts as outside any
            // group.
            if (depth == 0) {
                *open = opened.back();
                *close = i;
                return true;
            }
            --depth;
        }
    }
    return false;
}

// The options of the group whose braces stand at `open` and `close`.
QStringList GroupOptions(const QString& text, int open, int close) {
    QStringList options;
    QString option;
    int depth = 0;
    for (int i = open + 1; i < close; ++i) {
        const QChar c = text[i];
        if (c == '{') ++depth;
        if (c == '}') --depth;
        // Only a bar at the group's own level separates options, so "{a|{b|c}}" gives "a" and
        // "{b|c}". An empty group gives one empty option.
        if (c == '|' && depth == 0) {
            options.push_back(option);
            option.clear();
        } else {
            option += c;
        }
    }
    options.push_back(option);
    return options;
}

}  // namespace

SuggestionList::SuggestionList(std::filesystem::path program_folder, QPlainTextEdit* article,
                               QPlainTextEdit* spintax, QLabel* status, QWidget* window)
    : QFrame(window),
      program_folder_(std::move(program_folder)),
      article_(article),
      spintax_(spintax),
      status_(status) {
    setObjectName("fraSuggestions");
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    lstSuggestions = new QListWidget(this);
    lstSuggestions->setObjectName("lstSuggestions");
    layout->addWidget(lstSuggestions);
    auto* row = new QHBoxLayout;
    vbtnAdd = new QPushButton("Add", this);
    vbtnAdd->setObjectName("vbtnAdd");
    row->addStretch();
    row->addWidget(vbtnAdd);
    layout->addLayout(row);
    resize(220, 240);
    hide();
    connect(vbtnAdd, &QPushButton::clicked, this, &SuggestionList::vbtnAdd_Click);
    for (QPlainTextEdit* box : {article_, spintax_}) {
        if (box == nullptr) continue;  // a window with a spintax box alone
        connect(box, &QPlainTextEdit::selectionChanged, this, [this, box] { ShowFor(box); });
        box->installEventFilter(this);
    }
    lstSuggestions->installEventFilter(this);
}

// Loads the table on first use and tries only once, so a failure stays for the life of the list.
// Null means that table_error_ holds the reason. A rule file that fails to load costs only the
// marks: the suggestions are used without them.
const rewrite::SuggestionTable* SuggestionList::Table() {
    if (!table_tried_) {
        table_tried_ = true;
        auto table = std::make_unique<rewrite::SuggestionTable>();
        std::string error;
        // A missing or broken file leaves the window without suggestions:
        // every selection then says why, naming the file.
        if (table->Load(rewrite::SuggestionFile(program_folder_), &error)) {
            rewrite::RuleBase rules;
            if (rules.Load(rewrite::RuleFile(program_folder_), &error)) table->MarkRewritten(rules);
            table_ = std::move(table);
        } else {
            table_error_ = QString::fromStdString(error);
        }
    }
    return table_.get();
}

void SuggestionList::ShowFor(QPlainTextEdit* box) {
    const QTextCursor cursor = box->textCursor();
    if (!cursor.hasSelection()) return;  // a click elsewhere leaves the list as it is
    int start = 0;
    int end = 0;
    const QString word = SelectedWord(cursor, &start, &end);
    if (word.isEmpty() || word.split(' ', Qt::SkipEmptyParts).size() > kMostWords) {
        hide();
        return;
    }
    // The plain text has one character for each document position, a line feed standing for a
    // block break, so the cursor's positions index it directly.
    const QString text = box->toPlainText();
    const rewrite::SuggestionTable* table = Table();
    const std::vector<rewrite::Suggestion> list =
        table ? table->Suggest(word.toStdString(), ContextOf(text, start, end).toStdString())
              : std::vector<rewrite::Suggestion>{};
    if (list.empty()) {
        hide();
        status_->setText(table ? "No suggestions for '" + word + "'." : table_error_);
        return;
    }
    // Set only once there is something to show; vbtnAdd_Click needs these to find the word again.
    source_ = box;
    selection_start_ = start;
    selection_end_ = end;
    word_ = word;
    lstSuggestions->clear();
    int ticked = 0;
    for (const rewrite::Suggestion& s : list) {
        QString caption = QString::fromStdString(s.text) + "  " + QString::number(s.score, 'f', 2);
        if (s.rewritten) caption += "  (rule base)";
        auto* item = new QListWidgetItem(caption, lstSuggestions);
        // The caption also carries the score and the mark, so the bare text is kept apart for
        // insertion.
        item->setData(Qt::UserRole, QString::fromStdString(s.text));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With scores 0.80, 0.55 and 0.45 the first two start ticked and the third does not.
        const bool tick = ticked < kMostTicked && s.score >= kWellFitting;
        ticked += tick ? 1 : 0;
        item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
    lstSuggestions->setCurrentRow(0);
    PlaceBeside(box);
    show();
    raise();
}

void SuggestionList::PlaceBeside(QPlainTextEdit* box) {
    QWidget* window = parentWidget();
    const QRect word = box->cursorRect(box->textCursor());
    QPoint at = box->viewport()->mapTo(window, word.bottomRight() + QPoint(8, 4));
    // The inner max keeps the upper bound from falling below 0 when the window is smaller than the
    // list, as std::clamp requires: a 200 wide window and a 220 wide list give 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, window->height() - height())));
    move(at);
}

void SuggestionList::vbtnAdd_Click() {
    if (!isVisible() || source_ == nullptr) return;
    QStringList choices;
    for (int i = 0; i < lstSuggestions->count(); ++i) {
        const QListWidgetItem* item = lstSuggestions->item(i);
        if (item->checkState() == Qt::Checked) choices.push_back(item->data(Qt::UserRole).toString());
    }
    hide();
    if (choices.isEmpty()) return;

    QTextCursor edit(spintax_->document());
    // Copying the article and inserting the group fall in one edit block, so one undo takes back
    // both. Each way out from here has to end the block.
    edit.beginEditBlock();
    int start = selection_start_;
    int end = selection_end_;
    if (source_ == article_) {
        // The word's place in the spintax box: the same occurrence, counted
        // outside the groups, as in the article; a blank spintax box first
        // takes the article.
        if (spintax_->toPlainText().trimmed().isEmpty()) {
            edit.select(QTextCursor::Document);
            edit.insertText(article_->toPlainText());
        }
        // Counting the occurrences before the selection gives the index of the one wanted: one
        // earlier "big" in the article picks the second in the spintax text. When that has fewer,
        // its last one is taken.
        const std::vector<int> before = PlacesOutsideGroups(article_->toPlainText().left(start), word_);
        const std::vector<int> places = PlacesOutsideGroups(spintax_->toPlainText(), word_);
        if (places.empty()) {
            edit.endEditBlock();
            status_->setText("No suggestions for '" + word_ + "'.");
            return;
        }
        start = places[std::min(before.size(), places.size() - 1)];
        end = start + static_cast<int>(word_.size());
    }
    // Read only now, because the article may just have been copied in.
    const QString text = spintax_->toPlainText();
    int open = 0;
    int close = 0;
    if (EnclosingGroup(text, start, end, &open, &close)) {
        const QStringList options = GroupOptions(text, open, close);
        QString added;
        for (const QString& choice : choices) {
            const bool present = std::any_of(options.begin(), options.end(), [&](const QString& o) {
                return o.trimmed().compare(choice, Qt::CaseInsensitive) == 0;
            });
            if (!present) added += "|" + choice;
        }
        // Inserting at the closing brace puts the new choices last in the group, before the brace.
        edit.setPosition(close);
        edit.insertText(added);
    } else {
        edit.setPosition(start);
        edit.setPosition(end, QTextCursor::KeepAnchor);
        edit.insertText("{" + text.mid(start, end - start) + "|" + choices.join("|") + "}");
    }
    edit.endEditBlock();
    source_ = nullptr;
}

bool SuggestionList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isVisible() &&
        (watched == lstSuggestions || watched == article_ || watched == spintax_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            vbtnAdd_Click();
            // Swallows the key, so that Enter does not also break the line in the text box.
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace quorvane::ui
