#pragma once

// The main window: the headword list on the left, the selected memo on the
// right, menus, tool bar and status bar. It owns the book and wires its
// actions to the classes that do the work: the document flows (open, save,
// the unsaved-changes question), the search, the list model and the
// window's placement. Its code is split by concern:
//   AppForm.cpp           construction, widgets, window events, idle hook
//   AppFormActions.cpp    the action table, menus, tool bar, enabled states
//   AppFormCommands.cpp   what each command does
//   AppFormDocument.cpp   start, the document flows, closing, settings
//   AppFormLoad.cpp       opening a book, read on another thread
//   AppFormList.cpp       the headword list, the memo view, the status bar
//   AppFormSearch.cpp     the search in force: marks, stepping, the search
//                         field and its searches on another thread

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "app/DocumentFlow.h"
#include "app/SearchHits.h"
#include "app/WindowPlacement.h"
#include "memo/BroltMemoDoc.h"

class BackgroundSearch;
class DiskWatch;
class EntryListModel;
class HeadwordView;
class QAction;
class QKeyEvent;
class QLabel;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QSplitter;
class QToolBar;
class QWidget;
class QToolButton;
class RecentUsedFilesMenu;
class SearchField;
class StatusPanels;

class TBroltMemoAppForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit TBroltMemoAppForm(QWidget* parent = nullptr);
    ~TBroltMemoAppForm() override;

    // Reads the settings, opens the files of the command line (the program's
    // arguments without its name) or the last file, and fills the list.
    void FormCreate(const std::vector<std::string>& files);
    void FormCreate(const QStringList& arguments);

    // The document flows that the commands share.
    void UpdateTitle();
    void NewDocument();
    // Starts reading the book at `path` on another thread, in place of any
    // book being read; the window stays usable meanwhile, with the busy
    // cursor, and the commands that act on the book wait. The book is taken
    // (or the failure shown) once no dialog or menu is open; BookOpened then
    // tells how it went.
    void OpenDocument(const std::string& path);
    // A book is being read.
    bool Loading() const;
    SaveResult SaveDocument(bool useCurrentName);
    bool QuerySaveModified();

    // The headword list and the memo view.
    void RefreshEntryList(bool updateTitle);
    void ShowSelectedMemo();
    void UpdateStatusCount();
    // The status bar's file state: read-only, unsaved changes, changes by
    // other programs.
    void UpdateFileState();
    // Looks whether another program changed the book's file (on activation
    // and when the file-system watch fires); see DocumentFlow::LookAtDisk.
    void LookAtDisk();
    void AdjustStatusPanels();
    void ApplyFonts();
    // The store's row of the selected headword, or -1.
    int SelectedRow() const;
    // Selects the headword of the store's row (none: -1, or a row the list
    // does not show).
    void SelectRow(int row);

    // Search: runs the search text again and marks the hits; returns their number.
    int RunSearch(bool selectFirst);
    void MarkFoundWords(bool selectFirst);
    void StepToFoundWord(bool backward);
    void ClearSearch();
    // Shows every memo, or only the hits of the search in force.
    void SetHitsOnly(bool on);
    const std::string& FindText() const { return search.Text(); }
    const std::vector<std::string>& FoundWords() const { return search.Words(); }

    // Settings.
    QString ReadFontSetting(int index) const;
    void LoadWindowSettings();
    void SaveWindowSettings();
    void SettingItemClick();

    BroltMemoDoc& Document() { return memoDoc; }
    RecentUsedFilesMenu& RecentFiles() { return *recentFiles; }
    // Recomputes the enabled states of the actions (the update handlers).
    void UpdateActions();

  signals:
    // An open has ended: the book was read and taken, or the failure shown.
    // Not for an open that another one replaced, or that closing dropped.
    void BookOpened(bool read);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class MainWindowTest;  // reaches commands past their rules, and the loader
    struct ActionRow;
    static const std::vector<ActionRow>& ActionTable();

    // AppForm.cpp
    void BuildWidgets();
    void AppIdle();

    // AppFormActions.cpp
    void CreateActions();
    void BuildMenus();
    void BuildToolBar();
    void UpdateMenuState();
    void MenuClick();
    // The focused control of the window, as the enabling rules see it: the
    // menu bar takes the focus while it is worked with the keyboard, but the
    // control focused before it stays the one the commands act on.
    QWidget* ActiveControl() const;
    bool ContentFocused() const;
    bool ListFocused() const;
    bool ContentHasSelection() const;
    // Lets the window's shortcuts win over the keys the content and the list
    // would take for themselves (Ctrl+C, Del, Ctrl+Z ...).
    bool IsWindowShortcut(const QKeyEvent* key) const;

    // AppFormCommands.cpp
    void actNewExecute();
    void actOpenExecute();
    void actSaveExecute();
    void SaveAsItemClick();
    void ExitItemClick();
    void ExitWithCancelItemClick();
    void actCopyExecute();
    void actUndoExecute();
    void actRedoExecute();
    void actAddMemoExecute();
    void actEditMemoExecute();
    void actDelMemoExecute();
    void EditMemoWithDialog(bool addNew);
    void EditTemplateItemClick();
    void SelectAllItemClick();
    void actFindExecute();
    void actFindNextExecute();
    void actFindPrevExecute();
    void ResetFindItemClick();
    void actOpenStrExecute();
    void menuShowtbBasicClick();
    void menuShowStatusClick();
    void AboutItemClick();
    void treeEntryWordDblClick();
    void ShowEntryPopup(const QPoint& pos);
    // The content's selected text, its line breaks as CR LF.
    QString ContentSelection() const;

    // AppFormDocument.cpp
    void RecentFileClick(QAction* sender);
    // Files dropped on the window: the first replaces the book (after the
    // unsaved-changes question), each further one opens in an instance of its own.
    void OpenDroppedFiles(const std::vector<std::string>& files);
    void StartInstances(const std::vector<std::string>& files);
    bool FormCloseQuery();
    void FormClose();

    // AppFormLoad.cpp
    // Takes the book the loader has read, or shows why it could not.
    void TakeLoadedBook();

    // AppFormSearch.cpp
    void BuildSearchField();
    // What the search field asks for: a search of its text (CP932), a step
    // to the next or previous hit, the end of the search.
    void SearchFieldText(const std::string& text);
    void SearchFieldFound(SearchHits::Found&& found);
    void SearchFieldEscape();
    // The search in force made elsewhere (the find dialog, or none) shown
    // in the field; a search the field started is dropped.
    void ShowSearchInField();
    // Marks the search text in the memo shown.
    void HighlightShownMemo();
    // After the list's rows were reset: selects `kept` (the store's row
    // selected before) again when the list still shows it.
    void Reselect(int kept);

    // AppFormList.cpp
    void BeginListRefill();
    void EndListRefill();
    void UpdateContentState();
    void treeEntryWordChange();
    // Around a flow that replaces the book's content in place (a merge, a
    // reload): the selected headword is noted, and selected again in the
    // new content, whose search marks are found afresh.
    void KeepSelectedHeadword();
    void ShowReplacedBook();

    // The window's state.
    BroltMemoDoc memoDoc;
    SearchHits search;
    BackgroundSearch* typedSearch = nullptr;  // a child of the window
    WindowPlacement placement{this};
    bool refillingList = false;
    std::unique_ptr<RecentUsedFilesMenu> recentFiles;
    std::unique_ptr<DocumentFlow> flow;
    std::unique_ptr<BookLoader> loader;
    DiskWatch* diskWatch = nullptr;  // a child of the window
    std::string keptHeadword;        // see KeepSelectedHeadword
    std::string shownContent;        // the content the view shows, for its search marks

    // Widgets (owned by the window).
    QToolBar* tbBasic = nullptr;
    SearchField* edtSearch = nullptr;
    QToolButton* tbtnHitsOnly = nullptr;
    QSplitter* spltEntry = nullptr;
    QListView* treeEntryWord = nullptr;
    EntryListModel* entryModel = nullptr;
    QWidget* pnlContent = nullptr;
    HeadwordView* headwordView = nullptr;
    QLabel* lblEntryWord = nullptr;  // the view's
    QPlainTextEdit* memoContent = nullptr;
    std::unique_ptr<StatusPanels> statusPanels;
    QPointer<QWidget> lastControl;  // focused last, the menu bar aside

    // Actions and the menu items of their own (made from the action table).
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actSave = nullptr;
    QAction* actCopy = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    QAction* actFind = nullptr;
    QAction* actFindNext = nullptr;
    QAction* actFindPrev = nullptr;
    QAction* actAddMemo = nullptr;
    QAction* actEditMemo = nullptr;
    QAction* actDelMemo = nullptr;
    QAction* actOpenStr = nullptr;
    QAction* actFocusSearch = nullptr;  // Ctrl+K
    QAction* SaveAsItem = nullptr;
    QAction* SettingItem = nullptr;
    QAction* ExitWithCancelItem = nullptr;
    QAction* ExitItem = nullptr;
    QAction* menuShowtbBasic = nullptr;
    QAction* menuShowStatus = nullptr;
    QAction* SelectAllItem = nullptr;
    QAction* ResetFindItem = nullptr;
    QAction* EditTemplateItem = nullptr;
    QAction* AboutItem = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* EditMenu = nullptr;
    QMenu* menuView = nullptr;
    QMenu* MemoMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QMenu* puMainMenu = nullptr;
};
