#pragma once

// The main window: a shell around the memo browser (the headword list, the
// memo shown and the search in force), with the menus, the tool bar and the
// status bar. It owns the book and wires each command to the class that does
// the work: the document flow (new, open, save, the unsaved-changes question,
// the book on disk), the browser, the dialogs and the settings. Its code is
// split by concern:
//   AppForm.cpp           construction, widgets, window events
//   AppFormActions.cpp    the action table, menus, tool bar, enabled states
//   AppFormCommands.cpp   what each command does
//   AppFormDocument.cpp   start, closing, the flow's news, settings
//   AppFormExchange.cpp   printing, PDF, export and import

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "document/BroltMemoDoc.h"
#include "ui/Settings.h"

class DocumentFlow;
class MemoBrowser;
class MemoCopy;
class QAction;
class QKeyEvent;
class QMenu;
class QToolBar;
class QToolButton;
class RecentUsedFilesMenu;
class RomajiLoader;
class SearchField;
class StatusPanels;
class WindowPlacement;

class TBroltMemoAppForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit TBroltMemoAppForm(QWidget* parent = nullptr);
    ~TBroltMemoAppForm() override;

    // Reads the settings, opens the first of `files` (the rest each in an
    // instance of its own) or the last book, and fills the list.
    void FormCreate(const std::vector<std::string>& files);

    BroltMemoDoc& Document() { return memoDoc; }
    MemoBrowser& Browser() { return *browser; }
    DocumentFlow& Flow() { return *flow; }
    RecentUsedFilesMenu& RecentFiles() { return *recentFiles; }

    // Brings the enabled states of the commands up to date. Whatever they
    // depend on calls it when it changes: the document, the selection, the
    // search, the focus, the book being read, the file's state.
    void UpdateActions();

    // Lets go of the work on other threads for good: a book being read, the
    // searches, the romaji dictionary's load. For the program's end, which
    // waits for none of them (see main).
    void LeaveWork();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The commands, in the order of the action table's rows.
    enum class Command {
        New,
        Open,
        Save,
        Copy,
        Undo,
        Redo,
        Find,
        FindNext,
        FindPrev,
        AddMemo,
        EditMemo,
        DelMemo,
        OpenStr,
        SaveAs,
        Setting,
        ExitWithCancel,
        Exit,
        SelectAll,
        ResetFind,
        EditTemplate,
        About,
        ShowToolBar,
        ShowStatusBar,
        LooseMatch,
        RomajiMatch,
        Print,
        ExportPdf,
        Export,
        Import,
        Count
    };
    struct ActionRow;
    static const std::vector<ActionRow>& ActionTable();
    QAction* Act(Command command) const { return commands[static_cast<std::size_t>(command)]; }

    // AppForm.cpp
    void BuildWidgets();
    // AppFormActions.cpp
    void CreateActions();
    void BuildMenus();
    void BuildToolBar();
    // Sets the search switches, keeps them in the settings file and makes
    // the search in force again by them.
    void SetSearchSwitches(const SearchSwitches& wished);
    // Brings the switches' check marks, the search field and the browser's
    // rule in line with `searchSwitches` (and the romaji dictionary).
    void ApplySearchSwitches();
    // The focused control of the window, as the enabling rules see it: the
    // menu bar takes the focus while it is worked with the keyboard, but the
    // control focused before it stays the one the commands act on.
    QWidget* ActiveControl() const;
    // Lets the window's shortcuts win over the keys the content and the list
    // would take for themselves (Ctrl+C, Del, Ctrl+Z ...).
    bool IsWindowShortcut(const QKeyEvent* key) const;

    // AppFormCommands.cpp
    void actNewExecute();
    void actOpenExecute();
    void actSaveExecute();
    void SaveAsItemClick();
    void ExitWithCancelItemClick();
    void actCopyExecute();
    void actUndoExecute();
    void actRedoExecute();
    void EditMemoWithDialog(bool addNew);
    // The edit dialog's offer taken: the book converted to UTF-8 (undoable),
    // or told why it cannot be (over `asking`, the dialog); true when it is
    // UTF-8 now.
    bool ConvertToUtf8(QWidget* asking);
    void actDelMemoExecute();
    void EditTemplateItemClick();
    void actFindExecute();
    void actOpenStrExecute();
    void SettingItemClick();
    void AboutItemClick();

    // AppFormExchange.cpp
    void PrintItemClick();
    void ExportPdfItemClick();
    void ExportItemClick();
    void ImportItemClick();
    // Asks which memos to print (the selected one, the hits of the search in
    // force or all), offering only those there are; false when cancelled.
    bool ChooseMemosToPrint(const QString& question, std::vector<std::size_t>& positions);
    // The book's name for titles and footers.
    QString BookTitle() const;

    // AppFormDocument.cpp
    // Files dropped on the window: the first replaces the book (after the
    // unsaved-changes question), each further one opens in an instance of its own.
    void OpenDroppedFiles(const std::vector<std::string>& files);
    void StartInstances(const std::vector<std::string>& files);
    bool FormCloseQuery();
    void FormClose();
    void ApplyFonts();
    void UpdateTitle();
    // The status bar's file state: read-only, unsaved changes, changes by
    // other programs.
    void UpdateFileState();
    // An open has ended (`read`: the book was taken).
    void BookOpened(bool read);

    // What the status bar says while a long memo is being copied.
    static constexpr const char* kCopyingMemo = "メモをコピーしています…";

    BroltMemoDoc memoDoc;
    std::unique_ptr<RecentUsedFilesMenu> recentFiles;
    DocumentFlow* flow = nullptr;  // children of the window
    MemoBrowser* browser = nullptr;
    MemoCopy* memoCopy = nullptr;  // a child of the window
    std::unique_ptr<WindowPlacement> placement;
    std::unique_ptr<StatusPanels> statusPanels;
    QPointer<QWidget> lastControl;  // focused last, the menu bar aside

    // The commands by the action table's rows, and what shows them.
    std::vector<QAction*> commands;
    QMenu* puMainMenu = nullptr;
    QToolBar* tbBasic = nullptr;
    SearchField* edtSearch = nullptr;
    QToolButton* tbtnHitsOnly = nullptr;
    QString loadingText;             // the status bar's word while a book is read
    SearchSwitches searchSwitches;   // as the settings file has them
    RomajiLoader* romaji = nullptr;  // a child of the window
};
