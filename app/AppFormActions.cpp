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
#include "app/EntryListModel.h"

// One command of the window, complete: where it is kept, its name, menu
// caption, short caption (the tool button's and its hint), hint, image,
// shortcut, the rule that enables it and what it does. An action runs only
// when its rule, asked once more right then, enables it; a menu item's rule
// is asked when a menu opens.
struct TBroltMemoAppForm::ActionRow {
    enum Kind { Action, Item };
    Kind kind;
    QAction* TBroltMemoAppForm::*member;
    const char* name;
    const char* menuCaption;
    const char* caption;  // nullptr: no image, no tool button
    const char* hint;
    const char* icon;
    const char* shortcuts;                      // the menu shows the first; "Alt+X; Ctrl+Q"
    bool (*enabled)(const TBroltMemoAppForm&);  // nullptr: always
    bool (*checked)(const TBroltMemoAppForm&);  // nullptr: no check mark
    void (TBroltMemoAppForm::*handler)();
};

const std::vector<TBroltMemoAppForm::ActionRow>& TBroltMemoAppForm::ActionTable() {
    using W = TBroltMemoAppForm;
    using Rule = bool (*)(const W&);
    const Rule always = nullptr;
    // While a book is being read, nothing changes, saves or searches the
    // book it is about to replace.
    const Rule settled = [](const W& w) { return !w.Loading(); };
    const Rule hits = [](const W& w) { return !w.Loading() && !w.search.Empty(); };
    const Rule selected = [](const W& w) { return !w.Loading() && w.SelectedRow() >= 0; };
    static const std::vector<ActionRow> rows = {
        {ActionRow::Action, &W::actNew, "actNew", "新規作成(&N)", "新規作成", "新規作成する", "new",
         "Ctrl+N",
         [](const W& w) {
             return !w.Loading() && (!w.memoDoc.FileName().empty() || w.memoDoc.GetModified());
         },
         nullptr, &W::actNewExecute},
        {ActionRow::Action, &W::actOpen, "actOpen", "開く(&O)...", "開く", "既存の文書を開く",
         "open", "Ctrl+O", always, nullptr, &W::actOpenExecute},
        {ActionRow::Action, &W::actSave, "actSave", "保存(&S)", "保存", "変更を保存する", "save",
         "Ctrl+S",
         // A book whose file is gone can be saved under a name, changed or not.
         [](const W& w) {
             return !w.Loading() &&
                    (w.memoDoc.GetModified() || w.flow->Notice() == DiskNotice::Gone);
         },
         nullptr, &W::actSaveExecute},
        {ActionRow::Action, &W::actCopy, "actCopy", "コピー(&C)", "コピー",
         "選択されているメモ／テキストをクリップボードにコピーする", "copy", "Ctrl+C",
         [](const W& w) {
             return (w.ContentFocused() && w.ContentHasSelection()) ||
                    (w.ListFocused() && w.SelectedRow() >= 0);
         },
         nullptr, &W::actCopyExecute},
        {ActionRow::Action, &W::actUndo, "actUndo", "元に戻す(&U)", "元に戻す",
         "直前の操作を取り消す", "undo", "Ctrl+Z",
         [](const W& w) { return !w.Loading() && w.memoDoc.CanUndo(); }, nullptr,
         &W::actUndoExecute},
        {ActionRow::Action, &W::actRedo, "actRedo", "やり直し(&R)", "やり直し",
         "取り消した動作を再実行する", "redo", "Ctrl+Y",
         [](const W& w) { return !w.Loading() && w.memoDoc.CanRedo(); }, nullptr,
         &W::actRedoExecute},
        {ActionRow::Action, &W::actFind, "actFind", "検索(&F)...", "検索", "検索する", "find",
         "Ctrl+F", [](const W& w) { return !w.Loading() && w.entryModel->StoreRows() > 0; },
         nullptr, &W::actFindExecute},
        {ActionRow::Action, &W::actFindNext, "actFindNext", "次を検索(&N)", "次を検索",
         "次の検索項目を表示する", "find-next", "F3", hits, nullptr, &W::actFindNextExecute},
        {ActionRow::Action, &W::actFindPrev, "actFindPrev", "前を検索", "前を検索",
         "前の検索項目を表示する", "find-prev", "Shift+F3", hits, nullptr, &W::actFindPrevExecute},
        {ActionRow::Action, &W::actAddMemo, "actAddMemo", "追加(&A)...", "追加", "メモを追加する",
         "add-memo", "Ins", settled, nullptr, &W::actAddMemoExecute},
        {ActionRow::Action, &W::actEditMemo, "actEditMemo", "編集(&E)...", "編集", "メモを編集する",
         "edit-memo", "Ctrl+M", selected, nullptr, &W::actEditMemoExecute},
        {ActionRow::Action, &W::actDelMemo, "actDelMemo", "削除(&D)...", "削除", "メモを削除する",
         "delete-memo", "Del", selected, nullptr, &W::actDelMemoExecute},
        {ActionRow::Action, &W::actOpenStr, "actOpenStr", "選択文字列を開く(&O)",
         "選択文字列を開く", "選択されている文字列をシェルの機能で開く", "open-string", "",
         [](const W& w) { return w.memoContent->isEnabled() && w.ContentHasSelection(); }, nullptr,
         &W::actOpenStrExecute},

        {ActionRow::Item, &W::SaveAsItem, "SaveAsItem", "名前を付けて保存(&A)...", nullptr,
         "現在のファイルに名前を付けて保存する", nullptr, "Ctrl+Shift+S", settled, nullptr,
         &W::SaveAsItemClick},
        {ActionRow::Item, &W::SettingItem, "SettingItem", "設定(&P)...", nullptr,
         "動作環境を設定する", nullptr, "", always, nullptr, &W::SettingItemClick},
        {ActionRow::Item, &W::ExitWithCancelItem, "ExitWithCancelItem", "変更を破棄して終了(&C)",
         nullptr, "すべての変更を保存しないで終了する", nullptr, "", always, nullptr,
         &W::ExitWithCancelItemClick},
        {ActionRow::Item, &W::ExitItem, "ExitItem", "終了(&X)", nullptr, "終了する", nullptr,
         "Alt+X; Ctrl+Q", always, nullptr, &W::ExitItemClick},
        {ActionRow::Item, &W::SelectAllItem, "SelectAllItem", "すべて選択(&A)", nullptr,
         "内容をすべて選択する", nullptr, "Ctrl+A", [](const W& w) { return w.ContentFocused(); },
         nullptr, &W::SelectAllItemClick},
        {ActionRow::Item, &W::ResetFindItem, "ResetFindItem", "検索結果のクリア(&R)", nullptr,
         "検索結果をクリアする", nullptr, "", hits, nullptr, &W::ResetFindItemClick},
        {ActionRow::Item, &W::EditTemplateItem, "EditTemplateItem", "テンプレートの編集(&T)...",
         nullptr, "メモ追加時のテンプレートを編集する", nullptr, "", settled, nullptr,
         &W::EditTemplateItemClick},
        {ActionRow::Item, &W::AboutItem, "AboutItem", "バージョン情報(&A)...", nullptr,
         "バージョン情報を表示する", nullptr, "F1", always, nullptr, &W::AboutItemClick},
        {ActionRow::Item, &W::menuShowtbBasic, "menuShowtbBasic", "ツールバー(&T)", nullptr,
         "ツールバーの表示／非表示を設定する", nullptr, "", always,
         [](const W& w) { return !w.tbBasic->isHidden(); }, &W::menuShowtbBasicClick},
        {ActionRow::Item, &W::menuShowStatus, "menuShowStatus", "ステータスバー(&S)", nullptr,
         "ステータスバーの表示／非表示を設定する", nullptr, "", always,
         [](const W& w) { return !w.statusBar()->isHidden(); }, &W::menuShowStatusClick},
    };
    return rows;
}

namespace {

// A tool button shows its own short hint as tool tip and in the status bar,
// in place of its action's long one.
class ToolButtonHint : public QObject {
  public:
    ToolButtonHint(QToolButton* button, const QString& hint) : QObject(button), text(hint) {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StatusTip) {
            auto* tip = static_cast<QStatusTipEvent*>(event);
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
    for (const ActionRow& row : ActionTable()) {
        auto* action = new QAction(QString::fromUtf8(row.menuCaption), this);
        action->setObjectName(row.name);
        action->setStatusTip(QString::fromUtf8(row.hint));
        if (row.caption) {
            action->setIconText(QString::fromUtf8(row.caption));
            action->setIcon(QIcon(QString(":/icons/%1.svg").arg(row.icon)));
        }
        action->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(row.shortcuts)));
        action->setCheckable(row.checked != nullptr);
        // Shortcuts work with the tool bar hidden and the menus closed.
        if (!action->shortcut().isEmpty() || row.kind == ActionRow::Action) {
            addAction(action);
        }
        this->*row.member = action;
        connect(action, &QAction::triggered, this, [this, action, &row] {
            if (row.kind == ActionRow::Action) {
                UpdateActions();
                if (!action->isEnabled()) {
                    return;
                }
            }
            (this->*row.handler)();
        });
    }
    // Disabled until the first update.
    for (QAction* action : {actFindNext, actFindPrev, actOpenStr}) {
        action->setEnabled(false);
    }
    menuShowtbBasic->setChecked(true);
    menuShowStatus->setChecked(true);
}

void TBroltMemoAppForm::BuildMenus() {
    FileMenu = menuBar()->addMenu("ファイル(&F)");
    FileMenu->setObjectName("FileMenu");
    FileMenu->addActions({actNew, actOpen, actSave, SaveAsItem});
    FileMenu->addSeparator();
    FileMenu->addAction(SettingItem);
    FileMenu->addSeparator();
    FileMenu->addActions({ExitWithCancelItem, ExitItem});

    EditMenu = menuBar()->addMenu("編集(&E)");
    EditMenu->setObjectName("EditMenu");
    EditMenu->addActions({actUndo, actRedo});
    EditMenu->addSeparator();
    EditMenu->addActions({actCopy, SelectAllItem});
    EditMenu->addSeparator();
    EditMenu->addAction(actOpenStr);
    EditMenu->addSeparator();
    EditMenu->addActions({actFind, actFindNext, ResetFindItem});

    menuView = menuBar()->addMenu("表示(&V)");
    menuView->setObjectName("menuView");
    menuView->addActions({menuShowtbBasic, menuShowStatus});

    MemoMenu = menuBar()->addMenu("メモ(&M)");
    MemoMenu->setObjectName("MemoMenu");
    MemoMenu->addActions({actAddMemo, actEditMemo, actDelMemo});
    MemoMenu->addSeparator();
    MemoMenu->addAction(EditTemplateItem);

    HelpMenu = menuBar()->addMenu("ヘルプ(&H)");
    HelpMenu->setObjectName("Help");
    HelpMenu->addAction(AboutItem);

    puMainMenu = new QMenu(this);
    puMainMenu->setObjectName("puMainMenu");
    puMainMenu->addAction(actCopy);
    puMainMenu->addSeparator();
    puMainMenu->addActions({actAddMemo, actEditMemo, actDelMemo});
    puMainMenu->addSeparator();
    puMainMenu->addAction(actFind);

    // The View menu's check marks are brought up to date as it opens, too.
    for (QMenu* menu : {FileMenu, EditMenu, menuView, MemoMenu, HelpMenu, puMainMenu}) {
        connect(menu, &QMenu::aboutToShow, this, [this] { MenuClick(); });
    }
}

void TBroltMemoAppForm::BuildToolBar() {
    tbBasic = new QToolBar("基本ツールバー", this);
    tbBasic->setObjectName("tbBasic");
    tbBasic->setMovable(false);
    tbBasic->setFloatable(false);
    tbBasic->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, tbBasic);
    // nullptr: a separator.
    QAction* const buttons[] = {actNew,     actOpen, actSave,    nullptr,     actCopy,
                                actOpenStr, nullptr, actUndo,    actRedo,     nullptr,
                                actFind,    nullptr, actAddMemo, actEditMemo, actDelMemo};
    for (QAction* action : buttons) {
        if (!action) {
            tbBasic->addSeparator();
            continue;
        }
        tbBasic->addAction(action);
        action->setToolTip(action->iconText());
        auto* tool = qobject_cast<QToolButton*>(tbBasic->widgetForAction(action));
        tool->setObjectName(QString("tbtn") + action->objectName().mid(3));
        tool->setFixedSize(24, 24);
        new ToolButtonHint(tool, action->iconText());
    }
}

QWidget* TBroltMemoAppForm::ActiveControl() const {
    QWidget* focused = focusWidget();
    return qobject_cast<QMenuBar*>(focused) ? lastControl.data() : focused;
}

bool TBroltMemoAppForm::ContentFocused() const {
    return ActiveControl() == memoContent;
}

bool TBroltMemoAppForm::ListFocused() const {
    return ActiveControl() == treeEntryWord;
}

bool TBroltMemoAppForm::ContentHasSelection() const {
    return memoContent->textCursor().hasSelection();
}

void TBroltMemoAppForm::UpdateActions() {
    for (const ActionRow& row : ActionTable()) {
        if (row.kind == ActionRow::Action && row.enabled) {
            (this->*row.member)->setEnabled(row.enabled(*this));
        }
    }
}

void TBroltMemoAppForm::UpdateMenuState() {
    for (const ActionRow& row : ActionTable()) {
        if (row.kind != ActionRow::Item) {
            continue;
        }
        if (row.enabled) {
            (this->*row.member)->setEnabled(row.enabled(*this));
        }
        if (row.checked) {
            (this->*row.member)->setChecked(row.checked(*this));
        }
    }
}

void TBroltMemoAppForm::MenuClick() {
    UpdateActions();
    UpdateMenuState();
}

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
