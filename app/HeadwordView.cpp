#include "app/HeadwordView.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

HeadwordView::HeadwordView(QWidget* parent) : QScrollArea(parent) {
    setObjectName("scrEntryWord");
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
    const int line = label->fontMetrics().lineSpacing();
    const int margins = 2 * label->margin() + 2 * frameWidth();
    const int needed = label->heightForWidth(width() - 2 * frameWidth());
    // One line also without a headword, so the content does not jump.
    const int lines = std::clamp(needed, line, kMaxLines * line);
    if (height() != lines + margins || minimumHeight() != lines + margins) {
        setFixedHeight(lines + margins);
    }
}
