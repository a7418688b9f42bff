#include "app/HeadwordView.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

HeadwordView::HeadwordView(QWidget* parent) : QScrollArea(parent) {
    setObjectName("scrEntryWord");
    setAccessibleName("見出し");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    // The content pane decides the width; the text only wraps in it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);

    label = new QLabel;
    label->setObjectName("lblEntryWord");
    label->setTextFormat(Qt::PlainText);  // a headword is never markup
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(false);
    label->installEventFilter(this);
    setWidget(label);
    FitHeight();
}

void HeadwordView::SetText(const QString& text) {
    label->setText(text);
    // Focused, the area reads as its name and this (the label inside is no stop).
    setAccessibleDescription(text);
    verticalScrollBar()->setValue(0);
    FitHeight();
}

void HeadwordView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    FitHeight();
}

bool HeadwordView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label && event->type() == QEvent::FontChange) {
        FitHeight();
    }
    return QScrollArea::eventFilter(watched, event);
}

void HeadwordView::FitHeight() {
    const int margins = 2 * frameWidth();
    // So many lines as the label lays them out, leading included: whole
    // lines show, never a part of one.
    auto linesHigh = [this](int count) {
        const QString lines = QString("X\n").repeated(count - 1) + "X";
        return label->fontMetrics()
                   .boundingRect(QRect(0, 0, 1000, 100000), Qt::TextWordWrap, lines)
                   .height() +
               2 * label->margin();
    };
    const int needed = label->heightForWidth(width() - margins);
    // One line also without a headword, so the content does not jump.
    const int shown = std::clamp(needed, linesHigh(1), linesHigh(kMaxLines)) + margins;
    if (height() != shown || minimumHeight() != shown) {
        setFixedHeight(shown);
    }
    // A Tab stop only while there is more to scroll to: else a stop that
    // shows nothing new, and keys that do nothing there.
    setFocusPolicy(needed + margins > shown ? Qt::StrongFocus : Qt::NoFocus);
}
