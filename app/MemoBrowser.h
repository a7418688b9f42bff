#pragma once

// The memo browser, the main window's central widget: the headword list on
// the left, the selected memo's headword and content on the right, and the
// search in force (the marks in the list, stepping from hit to hit, only the
// hits shown, the search text marked in the memo shown). It owns the rules
// of what is selected and shown; the window hands it the commands and the
// status bar and the search field listen to its signals.
//
// It shows the document it is given and never changes it: the window makes
// the changes through the document and then tells the browser (ShowBook,
// MemoDeleted), as it tells it of a book replaced in place.

#include <QString>
#include <QWidget>

#include <string>

#include "app/SearchHits.h"
#include "ui/ShownText.h"

class BackgroundSearch;
class BroltMemoDoc;
class ContentMarks;
class EntryListModel;
class HeadwordView;
class QFont;
class QListView;
class QPlainTextEdit;
class QPoint;
class QSplitter;

class MemoBrowser : public QWidget {
    Q_OBJECT
  public:
    MemoBrowser(const BroltMemoDoc& document, QWidget* parent);

    // ---- The book ----
    // Shows the book as it is now and selects the document's headword to
    // select (nothing when it has none, or the list does not show it). A
    // book new in the window (`newBook`) starts with nothing selected, and
    // the search in force runs on it.
    void ShowBook(bool newBook);
    // The memo of store row `row` was just deleted: its row goes, and the one
    // below it in the list (or above, at the end) takes the selection.
    void MemoDeleted(int row);
    // Around a change that replaces the book's content in place (a merge, a
    // reload): the selected headword is noted, then selected again in the new
    // content, whose search marks are found afresh.
    void KeepSelection();
    void ShowKeptSelection();

    // ---- The selection (store rows) ----
    int SelectedRow() const;
    // Selects the memo of store row `row`; nothing for -1 or a row the list
    // does not show.
    void SelectRow(int row);
    // The selected memo's headword and content, lines broken by LF as text
    // on this system is; empty when nothing is selected.
    QString SelectedMemoText() const;
    // The text selected in the content view, lines broken by LF.
    QString SelectedText() const;
    bool HasSelectedText() const;
    void SelectAllText();

    // ---- The search in force ----
    const SearchHits& Hits() const { return search; }
    // Searches for `text` (in the book's encoding), marks the hits and
    // selects the first, then tells how many hit (FindEnded): at once in a
    // small book; a large one is searched on another thread, and Searching()
    // meanwhile.
    void Find(std::string text);
    // Searches again for the text in force (after a change of the book): a
    // large book on another thread, its marks as they were until then.
    void RerunSearch();
    // A search the user waits for is on its way: one from Find, or the
    // search in force made again for a book new in the window or read again
    // (its marks come when it is through).
    bool Searching() const;
    // Selects the next (previous) hit in list order; beeps at the end.
    void StepToHit(bool backward);
    void ClearSearch();
    // Shows every memo, or only the hits of the search in force.
    void SetHitsOnly(bool on);
    // The search field's text, searched on another thread; an empty text
    // ends the search (the field keeps its text: it may be one that could
    // not be searched). A search that finds nothing keeps the memo being
    // read. TypingGoesOn drops a search its text made stale.
    void SearchAsTyped(const std::string& text);
    void TypingGoesOn();
    // Lets go of the searches on other threads for good (the program ends).
    void AbandonSearches();
    // How search texts match from now on; the search in force is made again
    // by it.
    void SetMatchRule(const MatchRule& rule);
    const MatchRule& Rule() const { return rule; }

    // ---- The look ----
    void ApplyFonts(const QFont& headword, const QFont& content);
    int ListWidth() const;
    // The list `width` wide within `whole` (the window's width), fitted.
    void SetListWidth(int width, int whole);
    QListView* List() const { return list; }
    QPlainTextEdit* ContentView() const { return content; }

  signals:
    // The selected memo changed (or the text selected in its content).
    void SelectionChanged();
    // "position/count": the selected row in the list and the rows it shows.
    void PositionChanged(int position, int count);
    // The search in force or its hits changed; `text` empty: none.
    void HitsChanged(const std::string& text, int count);
    // Searching() may have changed.
    void SearchingChanged();
    // A search of Find is through: `count` memos hit.
    void FindEnded(int count);
    // A search made here or cleared, not one the search field asked for.
    void SearchReplaced(const std::string& text);
    // A step found no further hit that way (it beeped).
    void HitsEnded(bool backward);
    // The user asks to edit the selected memo (double click, Enter).
    void EditRequested();
    // "/" in the list: the search field is wanted.
    void SearchFieldRequested();
    void ContextMenuRequested(const QPoint& global);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What a search is made for, which says what its hits do once found.
    enum class Purpose {
        Typed,   // the search field's: selects the first hit, if any
        Dialog,  // Find's: selects the first hit, or nothing, and tells
        Rerun,   // the search in force on a book new or read again: marks only
    };
    // Searches for `text` by `searchRule` in the book as it is now: a small
    // book at once, else on another thread (typed searches always there).
    void StartSearch(Purpose purpose, std::string text, MatchRule searchRule);
    void SearchFound(Purpose purpose, SearchHits::Found&& found);
    // The search in force made again on the book as it is now, its hits
    // cleared until then.
    void RemakeHits();
    // Lets go of the hits, keeping the search in force for the book as it
    // is now (SearchHits::Retarget); true when there is a text to search.
    bool Unmark();
    void ShowSelectedMemo();
    // The marks, the hits-only rows and the memo's highlight follow the
    // search in force.
    // `keepWithoutHits`: no hit leaves the selection as it is.
    void MarkHits(bool selectFirst, bool keepWithoutHits = false);
    // Ends the search without a word to the search field.
    void DropSearch();
    // After the rows were reset: selects `kept` again where it is shown.
    void Reselect(int kept);
    void TellPosition();
    // Marks the search text in the memo shown.
    void Highlight();

    const BroltMemoDoc& document;
    SearchHits search;
    MatchRule rule;  // of the searches to come
    BackgroundSearch* background;
    Purpose pending = Purpose::Typed;  // of the search `background` has on its way
    QSplitter* splitter;
    QListView* list;
    EntryListModel* model;
    HeadwordView* headword;
    QPlainTextEdit* content;
    ContentMarks* marks;       // a child of the content view
    bool refilling = false;    // the rows are being reset: no memo shown meanwhile
    std::string keptHeadword;  // see KeepSelection
    // The memo selected before only-the-hits hid it, selected again when shown.
    std::string hiddenSelection;
    ShownContent shownContent;  // the content shown, for its search marks
};
