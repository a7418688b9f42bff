/*
 * Builds the window's commands from one static table and keeps their enabled and checked states
 * current. CreateActions makes a QAction for each row and stores it in `commands` at the row's
 * Command index. BuildMenus and BuildToolBar then place those same actions in the menus, the
 * pop-up menu and the tool bar, with Command::Count standing for a separator. The constructor's
 * order is needed: actions before menus, the "FileMenu" before BuildWidgets looks it up, and the
 * browser before BuildToolBar connects to it. Each trigger asks the row's rule again, runs the
 * row, and then calls UpdateActions, which walks the table to set every state.
 */
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>

#include "app/AppForm.h"
#include "app/DocumentFlow.h"
#include "app/MemoBrowser.h"
#include "app/RomajiLoader.h"
#include "app/SearchField.h"
#include "support/IniFile.h"
#include "ui/MemoText.h"
#include "ui/MessageBoxes.h"

// One command of the window, complete: its name, menu caption, short
// caption (the tool button's and its hint), hint, image, shortcut, the rule
// that enables it and what it does. An action runs only when its rule, asked
// once more right then, enables it.
struct TBroltMemoAppForm::ActionRow {
    // An Action row is always added to the window so that its shortcut works. An Item row is added
    // only when it has a shortcut, and otherwise lives in the menus alone.
    enum Kind { Action, Item };
    Kind kind;
    Command command;  // the row's place in the table
    const char* name;
    const char* menuCaption;
    // When this is set, CreateActions also gives the action its icon text and icon, and
    // BuildToolBar shows the icon text as the button's tool tip and status hint.
    const char* caption;  // nullptr: no image, no tool button
    const char* hint;
    // Read only when `caption` is set, as the resource ":/icons/<icon>.svg".
    const char* icon;
    // Parsed by QKeySequence::listFromString. "" gives no shortcut, and "Alt+X; Ctrl+Q" gives two.
    const char* shortcuts;                      // the menu shows the first; "Alt+X; Ctrl+Q"
    bool (*enabled)(const TBroltMemoAppForm&);  // nullptr: always
    bool (*checked)(const TBroltMemoAppForm&);  // nullptr: no check mark
    // Called only from the triggered handler, after `enabled` has been asked again.
    void (*run)(TBroltMemoAppForm&);
};

namespace {
// How long a word in the status bar stays.
constexpr int kHintMs = 5000;
}  // namespace

// The rows are built on the first call and kept in a function-local static for the rest of the
// run. This is why CreateActions' handlers may hold references to rows. The captureless lambdas
// turn into the plain function pointers the rows hold.
const std::vector<TBroltMemoAppForm::ActionRow>& TBroltMemoAppForm::ActionTable() {
    using W = TBroltMemoAppForm;
    using C = Command;
    using Rule = bool (*)(const W&);
    // A null rule is never asked: UpdateActions leaves such an action's enabled state as it is,
    // and the trigger handler runs it unchecked.
    const Rule always = nullptr;
    // While a book is being read, nothing changes, saves or searches the
    // book it is about to replace.
    const Rule settled = [](const W& w) { return !w.flow->Loading(); };
    // Nor, while a search from the find dialog or for a new book is on its
    // way, does anything step through hits that are about to be replaced.
    const Rule hits = [](const W& w) {
        // All three must hold. For example, a finished search with no hits, or one still running,
        // disables stepping and clearing.
        return !w.flow->Loading() && !w.browser->Searching() && !w.browser->Hits().Empty();
    };
    const Rule hasMemos = [](const W& w) {
        return !w.flow->Loading() && w.memoDoc.Data().Count() > 0;
    };
    const Rule selected = [](const W& w) {
        return !w.flow->Loading() && w.browser->SelectedRow() >= 0;
    };
    // The rows follow the Command enum's order, but each row's slot in `commands` comes from its
    // `command` field.
    static const std::vector<ActionRow> rows = {
        {ActionRow::Action, C::New, "actNew", "新規作成(&N)", "新規作成", "新規作成する", "new",
         "Ctrl+N",
         [](const W& w) {
             // Enabled only when there is something to replace: a book with a file name, or an
             // unnamed book with changes. A fresh, unchanged, unnamed book leaves it disabled.
             return !w.flow->Loading() &&
                    (!w.memoDoc.FileName().empty() || w.memoDoc.GetModified());
         },
         nullptr, [](W& w) { w.actNewExecute(); }},
        {ActionRow::Action, C::Open, "actOpen", "開く(&O)...", "開く", "既存の文書を開く", "open",
         "Ctrl+O", always, nullptr, [](W& w) { w.actOpenExecute(); }},
        {ActionRow::Action, C::Save, "actSave", "保存(&S)", "保存", "変更を保存する", "save",
         "Ctrl+S",
         // A book whose file is gone can be saved under a name, changed or not.
         [](const W& w) {
             // Changes alone, or a disk notice of Gone, enable it. Either way it stays disabled
             // while a book is being read.
             return !w.flow->Loading() &&
                    (w.memoDoc.GetModified() || w.flow->Notice() == DiskNotice::Gone);
         },
         nullptr, [](W& w) { w.actSaveExecute(); }},
        {ActionRow::Action, C::Copy, "actCopy", "コピー(&C)", "コピー",
         "選択されているメモ／テキストをクリップボードにコピーする", "copy", "Ctrl+C",
         [](const W& w) {
             // ActiveControl, not focusWidget, is used so that while the menu bar has the
             // keyboard, the control focused before it still decides the rule. For example, if the
             // list was focused with row 0 selected, Copy stays enabled when the Edit menu is
             // opened with Alt.
             const QWidget* active = w.ActiveControl();
             return (active == w.browser->ContentView() && w.browser->HasSelectedText()) ||
                    (active == w.browser->List() && w.browser->SelectedRow() >= 0);
         },
         nullptr, [](W& w) { w.actCopyExecute(); }},
        {ActionRow::Action, C::Undo, "actUndo", "元に戻す(&U)", "元に戻す", "直前の操作を取り消す",
         "undo", "Ctrl+Z", [](const W& w) { return !w.flow->Loading() && w.memoDoc.CanUndo(); },
         nullptr, [](W& w) { w.actUndoExecute(); }},
        {ActionRow::Action, C::Redo, "actRedo", "やり直し(&R)", "やり直し",
         "取り消した動作を再実行する", "redo", "Ctrl+Y",
         [](const W& w) { return !w.flow->Loading() && w.memoDoc.CanRedo(); }, nullptr,
         [](W& w) { w.actRedoExecute(); }},
        {ActionRow::Action, C::Find, "actFind", "検索(&F)...", "検索", "検索する", "find", "Ctrl+F",
         [](const W& w) { return !w.flow->Loading() && w.memoDoc.Data().Count() > 0; }, nullptr,
         [](W& w) { w.actFindExecute(); }},
        {ActionRow::Action, C::FindNext, "actFindNext", "次を検索(&N)", "次を検索",
         "次の検索項目を表示する", "find-next", "F3", hits, nullptr,
         [](W& w) { w.browser->StepToHit(false); }},
        {ActionRow::Action, C::FindPrev, "actFindPrev", "前を検索", "前を検索",
         "前の検索項目を表示する", "find-prev", "Shift+F3", hits, nullptr,
         [](W& w) { w.browser->StepToHit(true); }},
        {ActionRow::Action, C::AddMemo, "actAddMemo", "追加(&A)...", "追加", "メモを追加する",
         "add-memo", "Ins", settled, nullptr, [](W& w) { w.EditMemoWithDialog(true); }},
        {ActionRow::Action, C::EditMemo, "actEditMemo", "編集(&E)...", "編集", "メモを編集する",
         "edit-memo", "Ctrl+M", selected, nullptr, [](W& w) { w.EditMemoWithDialog(false); }},
        {ActionRow::Action, C::DelMemo, "actDelMemo", "削除(&D)...", "削除", "メモを削除する",
         "delete-memo", "Del", selected, nullptr, [](W& w) { w.actDelMemoExecute(); }},
        {ActionRow::Action, C::OpenStr, "actOpenStr", "選択文字列を開く(&O)", "選択文字列を開く",
         "選択されている文字列をシェルの機能で開く", "open-string", "Ctrl+Shift+O",
         [](const W& w) { return w.browser->HasSelectedText(); }, nullptr,
         [](W& w) { w.actOpenStrExecute(); }},

        {ActionRow::Item, C::SaveAs, "SaveAsItem", "名前を付けて保存(&A)...", nullptr,
         "現在のファイルに名前を付けて保存する", nullptr, "Ctrl+Shift+S", settled, nullptr,
         [](W& w) { w.SaveAsItemClick(); }},
        {ActionRow::Item, C::Setting, "SettingItem", "設定(&P)...", nullptr, "動作環境を設定する",
         nullptr, "", always, nullptr, [](W& w) { w.SettingItemClick(); }},
        {ActionRow::Item, C::ExitWithCancel, "ExitWithCancelItem", "変更を破棄して終了(&C)",
         nullptr, "すべての変更を保存しないで終了する", nullptr, "", always, nullptr,
         [](W& w) { w.ExitWithCancelItemClick(); }},
        {ActionRow::Item, C::Exit, "ExitItem", "終了(&X)", nullptr, "終了する", nullptr,
         "Alt+X; Ctrl+Q", always, nullptr, [](W& w) { w.close(); }},
        {ActionRow::Item, C::SelectAll, "SelectAllItem", "すべて選択(&A)", nullptr,
         "内容をすべて選択する", nullptr, "Ctrl+A",
         [](const W& w) { return w.ActiveControl() == w.browser->ContentView(); }, nullptr,
         [](W& w) { w.browser->SelectAllText(); }},
        {ActionRow::Item, C::ResetFind, "ResetFindItem", "検索結果のクリア(&R)", nullptr,
         "検索結果をクリアする", nullptr, "", hits, nullptr,
         [](W& w) { w.browser->ClearSearch(); }},
        {ActionRow::Item, C::EditTemplate, "EditTemplateItem", "テンプレートの編集(&T)...", nullptr,
         "メモ追加時のテンプレートを編集する", nullptr, "", settled, nullptr,
         [](W& w) { w.EditTemplateItemClick(); }},
        {ActionRow::Item, C::About, "AboutItem", "バージョン情報(&A)...", nullptr,
         "バージョン情報を表示する", nullptr, "F1", always, nullptr,
         [](W& w) { w.AboutItemClick(); }},
        {ActionRow::Item, C::ShowToolBar, "menuShowtbBasic", "ツールバー(&T)", nullptr,
         "ツールバーの表示／非表示を設定する", nullptr, "", always,
         [](const W& w) { return !w.tbBasic->isHidden(); },
         // The item's check mark has already flipped: it is the wished state.
         [](W& w) { w.tbBasic->setVisible(w.Act(C::ShowToolBar)->isChecked()); }},
        {ActionRow::Item, C::ShowStatusBar, "menuShowStatus", "ステータスバー(&S)", nullptr,
         "ステータスバーの表示／非表示を設定する", nullptr, "", always,
         [](const W& w) { return !w.statusBar()->isHidden(); },
         [](W& w) { w.statusBar()->setVisible(w.Act(C::ShowStatusBar)->isChecked()); }},
        {ActionRow::Item, C::LooseMatch, "LooseMatchItem",
         "かな・全角半角・大文字小文字を区別しない(&L)", nullptr,
         "ひらがなとカタカナ、全角と半角、大文字と小文字を区別せずに検索する", nullptr, "", always,
         [](const W& w) { return w.searchSwitches.loose; },
         [](W& w) {
             // The check mark has already flipped by now, so it gives the wished `loose`, and
             // `romaji` is kept as it was.
             w.SetSearchSwitches({w.Act(C::LooseMatch)->isChecked(), w.searchSwitches.romaji});
         }},
        {ActionRow::Item, C::RomajiMatch, "RomajiMatchItem", "ローマ字(&J)", nullptr,
         "ローマ字で入力した文字列を、かなや漢字の読みとしても検索する", nullptr, "",
         [](const W& w) { return w.romaji->Available(); },
         [](const W& w) { return w.searchSwitches.romaji; },
         [](W& w) {
             // This mirrors LooseMatch: the flipped check gives `romaji`, and `loose` is kept as
             // it was.
             w.SetSearchSwitches({w.searchSwitches.loose, w.Act(C::RomajiMatch)->isChecked()});
         }},
        {ActionRow::Item, C::Print, "PrintItem", "印刷(&R)...", nullptr,
         "メモを印刷する（プレビューを表示する）", nullptr, "Ctrl+P", hasMemos, nullptr,
         [](W& w) { w.PrintItemClick(); }},
        {ActionRow::Item, C::ExportPdf, "ExportPdfItem", "PDF に書き出す(&D)...", nullptr,
         "メモを PDF ファイルに書き出す", nullptr, "", hasMemos, nullptr,
         [](W& w) { w.ExportPdfItemClick(); }},
        {ActionRow::Item, C::Export, "ExportItem", "エクスポート(&E)...", nullptr,
         "メモ帳を CSV・TSV・JSON・Markdown・HTML のファイルに書き出す", nullptr, "", settled,
         nullptr, [](W& w) { w.ExportItemClick(); }},
        {ActionRow::Item, C::Import, "ImportItem", "インポート(&I)...", nullptr,
         "CSV・TSV・JSON のファイルのメモをこのメモ帳に取り込む", nullptr, "", settled, nullptr,
         [](W& w) { w.ImportItemClick(); }},
    };
    return rows;
}

namespace {

// A tool button shows its own short hint as tool tip and in the status bar,
// in place of its action's long one.
class ToolButtonHint : public QObject {
  public:
    // Parented to the button, so it is deleted with the button.
    ToolButtonHint(QToolButton* button, const QString& hint) : QObject(button), text(hint) {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends the action's long hint to the button as a status-tip event. Here it is
        // swallowed, and one carrying the short caption is sent instead.
        if (event->type() == QEvent::StatusTip) {
            auto* tip = static_cast<QStatusTipEvent*>(event);
            // The resent event passes back through this filter, and `tip != text` lets it through
            // rather than resending it without end. An empty tip, which clears the status bar,
            // also passes unchanged.
            if (!tip->tip().isEmpty() && tip->tip() != text) {
                QStatusTipEvent own(text);
                QCoreApplication::sendEvent(watched, &own);
                return true;
            }
        }
        return false;
    }

  private:
    QString text;
};

}  // namespace

void TBroltMemoAppForm::CreateActions() {
    // One slot per Command, so Act can index by the enum. Count itself has no slot used.
    commands.resize(static_cast<std::size_t>(Command::Count));
    for (const ActionRow& row : ActionTable()) {
        auto* action = new QAction(QString::fromUtf8(row.menuCaption), this);
        action->setObjectName(row.name);
        action->setStatusTip(QString::fromUtf8(row.hint));
        if (row.caption) {
            action->setIconText(QString::fromUtf8(row.caption));
            action->setIcon(QIcon(QString(":/icons/%1.svg").arg(row.icon)));
        }
        // For example, "Ctrl+Shift+S" gives one sequence, and "" gives an empty list.
        action->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(row.shortcuts)));
        if (action->shortcuts().size() > 1) {
            // A menu shows one shortcut of its own accord; this one has more.
            QStringList keys;
            for (const QKeySequence& key : action->shortcuts()) {
                keys << key.toString(QKeySequence::NativeText);
            }
            // In a QMenu, the text after the tab shows in the shortcut column. For example,
            // "終了(&X)" becomes "終了(&X)\tAlt+X, Ctrl+Q" in the platform's native key names.
            action->setText(action->text() + '\t' + keys.join(", "));
        }
        // Only rows with a `checked` rule get a check mark. UpdateActions sets it from that rule,
        // and the run reads the flipped state.
        action->setCheckable(row.checked != nullptr);
        // Shortcuts work with the tool bar hidden and the menus closed.
        if (!action->shortcut().isEmpty() || row.kind == ActionRow::Action) {
            // Adding the action to the window also puts it in actions(), which IsWindowShortcut
            // searches.
            addAction(action);
        }
        commands[static_cast<std::size_t>(row.command)] = action;
        // `row` is a reference into the static table, so it stays valid as long as the connection
        // does.
        connect(action, &QAction::triggered, this, [this, action, &row] {
            // The rule is asked once more: a disabled command does not run.
            if (row.enabled && !row.enabled(*this)) {
                action->setEnabled(false);
                return;
            }
            row.run(*this);
            // A run may change the document, the selection or the switches, so every state is
            // asked again.
            UpdateActions();
        });
    }
}

void TBroltMemoAppForm::BuildMenus() {
    using C = Command;
    // Command::Count has no action, so the lambda reads it as a separator.
    auto addMenu = [this](const char* title, const char* name, std::initializer_list<C> items) {
        QMenu* menu = menuBar()->addMenu(title);
        menu->setObjectName(name);
        for (const C item : items) {
            if (item == C::Count) {
                menu->addSeparator();
            } else {
                menu->addAction(Act(item));
            }
        }
        // The check marks and states are brought up to date as it opens, too.
        connect(menu, &QMenu::aboutToShow, this, &TBroltMemoAppForm::UpdateActions);
        return menu;
    };
    const C separator = C::Count;
    // BuildWidgets finds this menu by the name "FileMenu" to hang the recent-files entries on,
    // which is why BuildMenus must run first.
    addMenu("ファイル(&F)", "FileMenu",
            {C::New, C::Open, C::Save, C::SaveAs, separator, C::Print, C::ExportPdf, separator,
             C::Import, C::Export, separator, C::Setting, separator, C::ExitWithCancel, C::Exit});
    addMenu("編集(&E)", "EditMenu",
            {C::Undo, C::Redo, separator, C::Copy, C::SelectAll, separator, C::OpenStr, separator,
             C::Find, C::FindNext, C::ResetFind, separator, C::LooseMatch, C::RomajiMatch});
    addMenu("表示(&V)", "menuView", {C::ShowToolBar, C::ShowStatusBar});
    addMenu("メモ(&M)", "MemoMenu",
            {C::AddMemo, C::EditMemo, C::DelMemo, separator, C::EditTemplate});
    addMenu("ヘルプ(&H)", "Help", {C::About});

    // This is the menu BuildWidgets pops up at the browser's ContextMenuRequested position, after
    // UpdateActions.
    puMainMenu = new QMenu(this);
    puMainMenu->setObjectName("puMainMenu");
    for (const C item :
         {C::Copy, separator, C::AddMemo, C::EditMemo, C::DelMemo, separator, C::Find}) {
        if (item == separator) {
            puMainMenu->addSeparator();
        } else {
            puMainMenu->addAction(Act(item));
        }
    }
    connect(puMainMenu, &QMenu::aboutToShow, this, &TBroltMemoAppForm::UpdateActions);
}

void TBroltMemoAppForm::BuildToolBar() {
    using C = Command;
    tbBasic = new QToolBar("基本ツールバー", this);
    tbBasic->setObjectName("tbBasic");
    // The tool bar can neither move nor float, so it always stays in the top area it is added to
    // here.
    tbBasic->setMovable(false);
    tbBasic->setFloatable(false);
    tbBasic->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, tbBasic);
    const C separator = C::Count;
    for (const C command :
         {C::New, C::Open, C::Save, separator, C::Copy, C::OpenStr, separator, C::Undo, C::Redo,
          separator, C::Find, separator, C::AddMemo, C::EditMemo, C::DelMemo}) {
        if (command == separator) {
            tbBasic->addSeparator();
            continue;
        }
        QAction* action = Act(command);
        tbBasic->addAction(action);
        action->setToolTip(action->iconText());
        // For an action added to a QToolBar, widgetForAction returns the QToolButton Qt made for
        // it. mid(3) drops the three-letter prefix, so "actNew" becomes "tbtnNew".
        auto* tool = qobject_cast<QToolButton*>(tbBasic->widgetForAction(action));
        tool->setObjectName(QString("tbtn") + action->objectName().mid(3));
        tool->setFixedSize(24, 24);
        // It replaces the long hint with the short caption, as the ToolButtonHint class does.
        new ToolButtonHint(tool, action->iconText());
    }

    // The search field and its switch: the browser searches, the field asks.
    edtSearch = new SearchField(tbBasic);
    // With an Expanding policy the field grows with the window between these widths. The
    // constructor's kToolBarRoom is set so that it does not start at the minimum.
    edtSearch->setMinimumWidth(80);
    edtSearch->setMaximumWidth(260);
    edtSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tbtnHitsOnly = new QToolButton(tbBasic);
    tbtnHitsOnly->setObjectName("tbtnHitsOnly");
    tbtnHitsOnly->setAccessibleName("ヒットだけ表示");
    tbtnHitsOnly->setCheckable(true);
    tbtnHitsOnly->setAutoRaise(true);
    tbtnHitsOnly->setFixedSize(24, 24);
    tbtnHitsOnly->setIconSize(QSize(16, 16));
    tbtnHitsOnly->setIcon(QIcon(":/icons/hits-only.svg"));
    tbtnHitsOnly->setToolTip("検索に該当するメモだけを表示");
    tbtnHitsOnly->setStatusTip("検索に該当するメモだけを一覧に表示する");
    tbtnHitsOnly->setFocusPolicy(Qt::TabFocus);
    tbBasic->addSeparator();
    tbBasic->addWidget(edtSearch)->setObjectName("edtSearch");
    tbBasic->addWidget(tbtnHitsOnly)->setObjectName("tbtnHitsOnly");
    // The field is given the two switch actions themselves, so that toggling them from the field
    // goes through the same trigger handler as the menu.
    edtSearch->SetSwitches({Act(C::LooseMatch), Act(C::RomajiMatch)});

    connect(edtSearch, &SearchField::Edited, browser, &MemoBrowser::TypingGoesOn);
    connect(edtSearch, &SearchField::SearchRequested, browser, &MemoBrowser::SearchAsTyped);
    // An empty text ends the search in force. The status bar shows only the first line of the
    // reason.
    connect(edtSearch, &SearchField::Unsearchable, this, [this](const QString& why) {
        browser->SearchAsTyped({});
        // The first line: the tool tip holds the rest.
        statusBar()->showMessage("検索できません: " + why.section(QChar('\n'), 0, 0));
    });
    connect(edtSearch, &SearchField::StepRequested, browser, &MemoBrowser::StepToHit);
    // Escape clears the search and returns the keys to the list, matching where the constructor
    // puts the focus at start.
    connect(edtSearch, &SearchField::EscapePressed, this, [this] {
        browser->ClearSearch();
        browser->List()->setFocus(Qt::ShortcutFocusReason);
    });
    connect(tbtnHitsOnly, &QToolButton::toggled, browser, &MemoBrowser::SetHitsOnly);
    connect(browser, &MemoBrowser::HitsChanged, edtSearch, &SearchField::SetSearchInForce);
    connect(browser, &MemoBrowser::SearchReplaced, edtSearch, [this](const std::string& text) {
        edtSearch->ShowSearch(MemoToQString(text, memoDoc.Data().Encoding()), text);
    });

    // Ctrl+K from anywhere in the window, "/" from the list; the tool bar
    // shows, as nobody types into a field they cannot see.
    auto* focusSearch = new QAction(this);
    // The action is added to the window, not to a menu, so Ctrl+K works from any control and
    // IsWindowShortcut counts it.
    focusSearch->setObjectName("actFocusSearch");
    focusSearch->setShortcut(QKeySequence("Ctrl+K"));
    addAction(focusSearch);
    auto toSearch = [this] {
        // The tool bar may have been hidden from the View menu; showing it here leaves the
        // ShowToolBar check mark wrong until UpdateActions runs next.
        tbBasic->show();
        edtSearch->FocusForTyping();
    };
    connect(focusSearch, &QAction::triggered, edtSearch, toSearch);
    connect(browser, &MemoBrowser::SearchFieldRequested, edtSearch, toSearch);
    connect(browser, &MemoBrowser::HitsEnded, this, [this](bool backward) {
        statusBar()->showMessage(backward ? "これより前に該当するメモはありません"
                                          : "これより後に該当するメモはありません",
                                 kHintMs);
    });
}

void TBroltMemoAppForm::SetSearchSwitches(const SearchSwitches& wished) {
    // The settings file is written only when a switch really changes, but ApplySearchSwitches runs
    // every time. This lets a call with unchanged switches still re-apply them, for example after
    // the romaji dictionary loads.
    if (wished.loose != searchSwitches.loose || wished.romaji != searchSwitches.romaji) {
        searchSwitches = wished;
        try {
            WriteSearchSwitches(wished);
        } catch (const IniFile::Error& e) {
            // A failed write leaves `searchSwitches` already updated, so the new rule applies for
            // this run.
            ShowException(this, e);  // the switches hold for this run all the same
        }
    }
    ApplySearchSwitches();
}

void TBroltMemoAppForm::ApplySearchSwitches() {
    // Romaji needs both the switch and the dictionary. For example, with romaji on, loose off and
    // no dictionary, `romajiOn` is false and the rule below is Exact.
    const bool romajiOn = searchSwitches.romaji && romaji->Available();
    if (romajiOn) {
        romaji->Want();
    }
    UpdateActions();  // the check marks, and the romaji switch's state
    // An empty tool tip while the dictionary is there. Otherwise the tip gives the loader's
    // reason, whose first line the constructor also shows in the status bar.
    Act(Command::RomajiMatch)->setToolTip(romaji->Available() ? QString() : romaji->Unavailable());
    edtSearch->ShowSwitches(searchSwitches.loose, romajiOn);
    // Romaji reads kana and letters loosely too; until its dictionary is
    // there, texts match loosely.
    browser->SetMatchRule(romajiOn ? MatchRule(MatchMode::Romaji, romaji->Dictionary())
                          : searchSwitches.loose ? MatchRule(MatchMode::Loose)
                                                 : MatchRule(MatchMode::Exact));
}

QWidget* TBroltMemoAppForm::ActiveControl() const {
    QWidget* focused = focusWidget();
    // `lastControl` is a QPointer, so this gives null if that control has been deleted.
    return qobject_cast<QMenuBar*>(focused) ? lastControl.data() : focused;
}

void TBroltMemoAppForm::UpdateActions() {
    // The rules read `flow` and `browser`, which BuildWidgets creates. Focus changes or menus
    // shown before then update nothing.
    if (!flow) {
        return;  // still being built
    }
    for (const ActionRow& row : ActionTable()) {
        QAction* action = Act(row.command);
        // Rows without a rule are skipped, so actions keep their own enabled state, which is
        // enabled from creation unless the trigger handler has turned it off.
        if (row.enabled) {
            action->setEnabled(row.enabled(*this));
        }
        if (row.checked) {
            action->setChecked(row.checked(*this));
        }
    }
}

// The check covers every action added to the window: all Action rows, the Item rows with
// shortcuts, and Ctrl+K. Only exact matches count, so Ctrl+C in the content view returns true. The
// event filter then consumes the ShortcutOverride, the view does not claim the key, and the
// window's Copy runs.
bool TBroltMemoAppForm::IsWindowShortcut(const QKeyEvent* key) const {
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : actions()) {
        for (const QKeySequence& shortcut : action->shortcuts()) {
            if (shortcut.matches(pressed) == QKeySequence::ExactMatch) {
                return true;
            }
        }
    }
    return false;
}
