/*
 * Builds the status bar's permanent panels in the order they appear: a container of file-state
 * notices, the hit count, the encoding, the selection position and the room for the grip.
 * ShowFileState, ShowHits and ShowPosition then switch the panels on and off or fill them. The
 * position panel is measured again only when its count changes or Adjust is called. ShowBusy
 * remembers the message it put up, so that ending it clears only that message.
 */
#include "app/StatusPanels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

#include "support/Message.h"

StatusPanels::StatusPanels(QStatusBar* statusBar) : bar(statusBar) {
    fileState = new QWidget(bar);
    fileState->setObjectName("statusFileState");
    notices = new QHBoxLayout(fileState);
    notices->setContentsMargins(0, 0, 0, 0);
    readOnly = AddNotice("statusReadOnly", "読み取り専用",
                         "このファイルには書き込めません。保存するには別の名前を付けてください。");
    modified = AddNotice("statusModified", "変更あり", "保存されていない変更があります。");
    changedOnDisk = AddNotice("statusChangedOnDisk", "ディスク上で変更あり（保存時にマージ）",
                              "ほかのプログラムがこのファイルを変更しました。保存すると、"
                              "その変更とこのウィンドウの変更をまとめて保存します。");
    // Its tool tip is set later in ShowFileState, because it carries the reason the file could not
    // be read.
    unreadable = AddNotice("statusUnreadable", "ディスク上で変更あり（読み込めません）", QString());
    gone = AddNotice("statusGone", "ディスク上にありません",
                     "このファイルは削除されたか、名前が変わりました。"
                     "保存するときに保存先を尋ねます。");
    // The container is hidden until ShowFileState finds some notice to show; each label inside is
    // also hidden on its own.
    fileState->setVisible(false);
    bar->addPermanentWidget(fileState);

    hits = new QLabel(bar);
    hits->setObjectName("statusHits");
    hits->setToolTip("検索に該当するメモの数");
    // Its name is its text: a label tells screen readers of each new one.
    hits->setAccessibleDescription("検索に該当するメモの数");
    hits->setVisible(false);
    bar->addPermanentWidget(hits);

    encoding = new QLabel(bar);
    encoding->setObjectName("statusEncoding");
    encoding->setToolTip("このブックの文字コード（保存するときもこの文字コードで書きます）");
    bar->addPermanentWidget(encoding);

    position = new QLabel(bar);
    position->setObjectName("statusPanel1");
    position->setAccessibleDescription("一覧で選んでいるメモの位置");
    position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addPermanentWidget(position);
    // An empty label that keeps room for the size grip; Adjust gives it the width of a scroll bar
    // plus two frame widths.
    grip = new QLabel(bar);
    grip->setObjectName("statusPanel2");
    bar->addPermanentWidget(grip);
}

QLabel* StatusPanels::AddNotice(const char* name, const QString& text, const QString& tip) {
    auto* label = new QLabel(text, fileState);
    label->setObjectName(name);
    label->setToolTip(tip);
    label->setVisible(false);
    notices->addWidget(label);
    return label;
}

void StatusPanels::ShowFileState(const FileState& state) {
    readOnly->setVisible(state.readOnly);
    modified->setVisible(state.modified);
    changedOnDisk->setVisible(state.disk == DiskNotice::Changed);
    unreadable->setVisible(state.disk == DiskNotice::Unreadable);
    // The tip is rebuilt only for Unreadable, with the reason on its own line; otherwise the old
    // tip stays on the hidden label.
    if (state.disk == DiskNotice::Unreadable) {
        unreadable->setToolTip(
            "ほかのプログラムがこのファイルを変更しましたが、読み込み直せませんでした。"
            "ウィンドウを選び直すと、もう一度読み込みます。\n" +
            state.diskReason);
    }
    gone->setVisible(state.disk == DiskNotice::Gone);
    encoding->setText(QString::fromLatin1(text_encoding::Name(state.encoding)));
    // The container shows exactly when at least one of its notices does; the encoding label lies
    // outside it.
    fileState->setVisible(state.readOnly || state.modified || state.disk != DiskNotice::None);
}

QString StatusPanels::PositionText(int at, int count) {
    // Message(CountFormat) is used as a printf format that takes two ints, the position and the
    // count.
    return QString::asprintf(Message(MessageId::CountFormat).c_str(), at, count);
}

void StatusPanels::ShowHits(bool inForce, int count) {
    hits->setText(QString("%1件ヒット").arg(count));
    hits->setVisible(inForce);
}

void StatusPanels::ShowPosition(int at, int count) {
    position->setText(PositionText(at, count));
    // Refitting only when the count changes keeps the width fixed while only the position moves.
    if (count != shownCount) {
        shownCount = count;
        FitPosition();
    }
}

void StatusPanels::FitPosition() {
    // As wide as the widest position of this count (every digit a 9), and
    // never narrower than four digits each: stepping through the list does
    // not make the panel jump.
    QString widest = PositionText(std::max(shownCount, 9999), std::max(shownCount, 9999));
    for (QChar& c : widest) {
        if (c.isDigit()) {
            c = u'9';
        }
    }
    position->setFixedWidth(position->fontMetrics().horizontalAdvance(widest) +
                            2 * position->margin());
}

void StatusPanels::Adjust() {
    FitPosition();
    QStyle* s = grip->style();
    grip->setFixedWidth(s->pixelMetric(QStyle::PM_ScrollBarExtent) +
                        2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth));
}

void StatusPanels::ShowBusy(const QString& text) {
    QWidget* window = bar->window();
    if (text.isEmpty()) {
        window->unsetCursor();
        // Only its own word: a hint or a notice shown since stays.
        if (!busyText.isEmpty() && bar->currentMessage() == busyText) {
            bar->clearMessage();
        }
    } else {
        window->setCursor(Qt::BusyCursor);
        // The text is shown again when it differs or when the bar's message was cleared; the same
        // text over a newer message leaves that message alone.
        if (text != busyText || bar->currentMessage().isEmpty()) {
            bar->showMessage(text);
        }
    }
    // This is kept even when empty, so a later empty call knows that no message of its own is
    // showing.
    busyText = text;
}
