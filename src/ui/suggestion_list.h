#pragma once
// The list of synonyms shown beside a word selected in the Quick Rewriter's
// article or spintax box: a check box per candidate, best first, the first
// three ticked when they fit well. "Add" (or Enter) puts a group
// {word|choice|choice} in place of the word in the spintax box, or extends the
// group the word stands in; Esc closes the list. A selection with no
// suggestion says "No suggestions for 'word'." in the status line. Every
// change is one step of the spintax box's undo.

#include <QFrame>
#include <filesystem>
#include <memory>

#include "rewrite/suggestions.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quorvane::ui {

class SuggestionList : public QFrame {
    Q_OBJECT

public:
    // Watches the selections of `article` (null in a window with a spintax
    // box alone) and `spintax`; groups go into `spintax`, messages into
    // `status`. The suggestions are read from
    // <program_folder>/suggest.txt at the first selection, and marked with the
    // terms of <program_folder>/rwdb.txt.
    SuggestionList(std::filesystem::path program_folder, QPlainTextEdit* article,
                   QPlainTextEdit* spintax, QLabel* status, QWidget* window);

    // A candidate that scores this much or more is ticked (three at most).
    static constexpr double kWellFitting = 0.5;

    // Handlers.
    void ShowFor(QPlainTextEdit* box);
    void vbtnAdd_Click();

    QListWidget* lstSuggestions;
    QPushButton* vbtnAdd;

protected:
    // Enter adds and Esc closes, in the list and in the two boxes while it shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const rewrite::SuggestionTable* Table();
    void PlaceBeside(QPlainTextEdit* box);

    std::filesystem::path program_folder_;
    QPlainTextEdit* article_;
    QPlainTextEdit* spintax_;
    QLabel* status_;
    std::unique_ptr<rewrite::SuggestionTable> table_;
    bool table_tried_ = false;
    QString table_error_;  // why the table could not be loaded
    // What the list was made for.
    QPlainTextEdit* source_ = nullptr;
    int selection_start_ = 0;
    int selection_end_ = 0;
    QString word_;
};

}  // namespace quorvane::ui
