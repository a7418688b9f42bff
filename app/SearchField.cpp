#include "app/SearchField.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>

#include <memory>

#include "dialogs/BmDFind.h"
#include "ui/MemoText.h"
#include "ui/ThemeColors.h"

SearchField::SearchField(QWidget* parent) : QLineEdit(parent) {
    setObjectName("edtSearch");
    setPlaceholderText("検索");
    setAccessibleName("検索");
    setClearButtonEnabled(true);
    // The clear button is a tool button of the line edit's own: named for
    // screen readers, which would find an unnamed button there.
    for (QToolButton* clear : findChildren<QToolButton*>()) {
        clear->setAccessibleName("検索文字列を消去");
    }
    hint =
        "入力すると、すべてのメモを検索します (Ctrl+K)\n"
        "Enter: 次を検索　Shift+Enter: 前を検索　Esc: 検索をやめる";
    setToolTip(hint);
    setStatusTip("すべてのメモを入力中の文字列で検索する");
    pause.setSingleShot(true);
    pause.setInterval(kPauseMs);
    connect(&pause, &QTimer::timeout, this, [this] { SearchNow(); });
    // Typing, pasting, the clear button: not the text set by ShowSearch.
    connect(this, &QLineEdit::textEdited, this, [this] { TextEdited(); });
}

void SearchField::ShowSwitches(bool loose, bool romaji) {
    setPlaceholderText(romaji ? "検索 (ローマ字)" : loose ? "検索 (あ=ア=ｱ, A=a)" : "検索");
}

void SearchField::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->setToolTipsVisible(true);  // why a switch is off
    menu->addSeparator();
    menu->addActions(switches);
    menu->exec(event->globalPos());
}

void SearchField::TextEdited() {
    emit Edited();
    if (composing) {
        // The committed text changed (a selection typed over): searched
        // once the composition ends.
        editedWhileComposing = true;
        pause.stop();
        return;
    }
    editedWhileComposing = false;
    std::string text;
    if (Check(text)) {
        pause.start();
    } else {
        pause.stop();
        // What was found for the text before is no answer to this one.
        emit Unsearchable(toolTip());
    }
}

bool SearchField::Check(std::string& bytes) {
    cp932::Unencodable bad;
    if (QStringToMemo(text(), encoding, bytes, &bad)) {
        if (refused) {
            refused = false;
            setPalette(QPalette());
            setToolTip(hint);
            QToolTip::hideText();
        }
        return true;
    }
    const QString why = TFindDlg::RefusalText(encoding, bad.character);
    if (!refused) {
        refused = true;
        QPalette red = palette();
        const TintedColors colors = RefusedFieldColors(red);
        red.setColor(QPalette::Base, colors.background);
        red.setColor(QPalette::Text, colors.text);
        setPalette(red);
    }
    setToolTip(why);
    if (hasFocus()) {
        QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
    }
    return false;
}

void SearchField::SearchNow() {
    pause.stop();
    std::string text;
    if (Check(text)) {
        emit SearchRequested(text);
    }
}

void SearchField::ShowSearch(const QString& shown, const std::string& bytes) {
    pause.stop();
    editedWhileComposing = false;
    setText(shown);
    inForce = bytes;
    std::string ignored;
    Check(ignored);
}

void SearchField::SetEncoding(TextEncoding bookEncoding) {
    if (bookEncoding == encoding) {
        return;
    }
    encoding = bookEncoding;
    const bool was = refused;
    std::string now;
    // Refused before and fine now (the book was converted): searched after
    // the pause, as if typed; a composition searches when it ends.
    if (Check(now) && was && !composing && !text().isEmpty()) {
        pause.start();
    }
}

void SearchField::FocusForTyping() {
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void SearchField::Remember() {
    if (!text().isEmpty() && !refused) {
        TFindDlg::Remember(text());
    }
}

bool SearchField::event(QEvent* e) {
    // Ctrl+K is the window's (it comes here), not the line edit's delete
    // to the end of the line.
    if (e->type() == QEvent::ShortcutOverride && !composing) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_K)) {
            e->ignore();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void SearchField::keyPressEvent(QKeyEvent* e) {
    if (composing) {
        // Keys during a composition are the input method's.
        QLineEdit::keyPressEvent(e);
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) {
                break;
            }
            std::string now;
            if (!Check(now)) {
                return;
            }
            Remember();
            if (now == inForce) {
                pause.stop();  // nothing new to search
                emit StepRequested(mods == Qt::ShiftModifier);
            } else {
                SearchNow();  // its first hit is the next one
            }
            return;
        }
        case Qt::Key_Escape:
            if (mods == Qt::NoModifier) {
                pause.stop();
                emit EscapePressed();
                return;
            }
            break;
        default:
            break;
    }
    QLineEdit::keyPressEvent(e);
}

void SearchField::inputMethodEvent(QInputMethodEvent* e) {
    // Set before the line edit takes the event: a commit changes the text
    // inside it, and that change must see the composition ended.
    const bool was = composing;
    composing = !e->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(e);
    if (was && !composing && editedWhileComposing) {
        editedWhileComposing = false;
        TextEdited();
    }
}

void SearchField::focusOutEvent(QFocusEvent* e) {
    if (e->reason() != Qt::PopupFocusReason) {
        Remember();
    }
    QLineEdit::focusOutEvent(e);
}
