#pragma once

// The search field of the tool bar: what is typed is searched after a short
// pause in typing, and never while an input method composes: only committed
// text is searched, and the Return that commits a conversion belongs to the
// input method. Enter steps to the next hit (Shift+Enter to the previous),
// or searches at once when the text is not yet the search in force; Esc
// ends the search. A text that a memo of the book cannot hold (in a
// Shift-JIS book, an emoji) turns the field red and says why in its tool
// tip, without a box to close per keystroke.
// The text joins the find dialog's history when Enter is pressed or the
// field is left. Its context menu holds the switches of how texts match, and
// the empty field says which are on.

#include <QLineEdit>
#include <QList>
#include <QTimer>

#include <string>

#include "support/TextEncoding.h"

class SearchField : public QLineEdit {
    Q_OBJECT
  public:
    explicit SearchField(QWidget* parent);

    // The pause in typing after which the text is searched.
    static constexpr int kPauseMs = 150;

    // The search in force, as the window has it; Enter steps through its
    // hits while the field holds its text.
    void SetSearchInForce(const std::string& text) { inForce = text; }
    // Shows the text of a search made elsewhere (the find dialog, or none):
    // nothing is searched.
    void ShowSearch(const QString& text, const std::string& bytes);
    // The encoding of the book searched, in which the text is searched; a
    // text that could not be searched before may be now, and is then.
    void SetEncoding(TextEncoding bookEncoding);
    // Ctrl+K and "/": the field focused with its text selected.
    void FocusForTyping();
    // The switches its context menu offers below the editing commands.
    void SetSwitches(QList<QAction*> actions) { switches = std::move(actions); }
    // Says in the empty field which switches are on.
    void ShowSwitches(bool loose, bool romaji);

    // An input method is composing (its preedit is shown).
    bool Composing() const { return composing; }
    // A search waits for the end of the pause.
    bool SearchPending() const { return pause.isActive(); }
    // The text cannot be searched: a character the book's encoding cannot hold.
    bool Refused() const { return refused; }

  signals:
    // The text was changed by typing: a search of the text before is stale.
    void Edited();
    // Search for `text` (in the book's encoding); an empty text ends the search.
    void SearchRequested(const std::string& text);
    // The text typed cannot be searched, for the reason `why`.
    void Unsearchable(const QString& why);
    void StepRequested(bool backward);
    void EscapePressed();

  protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void TextEdited();
    // Checks the text; false (and the field red) when it cannot be searched.
    bool Check(std::string& bytes);
    void SearchNow();
    void Remember();

    QTimer pause;
    bool composing = false;
    bool editedWhileComposing = false;
    bool refused = false;
    TextEncoding encoding = TextEncoding::Cp932;
    std::string inForce;
    QString hint;  // the tool tip while the text is fine
    QList<QAction*> switches;
};
