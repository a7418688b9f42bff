#pragma once

// The selected memo's headword above its content: wrapped at the content
// pane's width and as tall as its lines, up to a few; a longer headword (a
// pasted paragraph, the bytes of a binary file) scrolls within them. The
// window never grows for a headword.

#include <QScrollArea>

class QLabel;

class HeadwordView : public QScrollArea {
    Q_OBJECT
  public:
    explicit HeadwordView(QWidget* parent);

    // The label that shows the headword (its text and font are set there).
    QLabel* Label() const { return label; }
    void SetText(const QString& text);

    static constexpr int kMaxLines = 4;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Fixes the height for the text at the current width.
    void FitHeight();

    QLabel* label;
};
