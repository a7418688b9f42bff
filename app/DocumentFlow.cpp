#include "app/DocumentFlow.h"

#include <exception>

#include "app/RecentUsedFilesMenu.h"
#include "memo/BroltMemoDoc.h"
#include "memo/SafeSave.h"
#include "support/PathString.h"
#include "ui/MessageBoxes.h"
#include "ui/PathName.h"
#include "ui/Settings.h"
#include "ui/WaitCursor.h"

namespace {

// What a file that is probably no memo book holds, and what a save does with it.
QString SuspiciousText(const MemoLoadReport& report) {
    QString text = "このファイルはメモファイルではない可能性があります。\n";
    if (report.nulBytes > 0) {
        text += QString("NUL バイト: %1 個\n").arg(report.nulBytes);
    }
    if (report.invalidBytes > 0) {
        text += QString("Shift-JIS として正しくないバイト: %1 個\n").arg(report.invalidBytes);
    }
    if (report.nulBytes > 0 || report.invalidBytes > 0) {
        text += "保存すると、これらのバイトは読み込んだとおりに書き戻されます。\n";
    }
    if (report.unreadBytes > 0) {
        text += QString(
                    "終わりの印 (1Ah) の後の %1 バイトは読み込まれていません。"
                    "保存すると、この部分は失われます。\n")
                    .arg(report.unreadBytes);
    }
    return text.trimmed();
}

}  // namespace

DocumentFlow::DocumentFlow(QWidget* parentWidget, BroltMemoDoc& doc, RecentUsedFilesMenu& recent,
                           std::function<void()> afterSave)
    : parent(parentWidget), document(doc), recentFiles(recent), onSaved(std::move(afterSave)) {}

bool DocumentFlow::Open(const std::string& path) {
    try {
        WaitCursor cursor;
        path_string resolved(path);
        resolved.resolve_disk_name();  // a missing file fails in Open below
        MemoLoadReport report;
        const std::size_t duplicates = document.Open(resolved, &report);
        cursor.Restore();
        if (duplicates > 0) {
            ShowMessageId(MessageId::DuplicateHeadwords, MB_ICONINFORMATION);
        }
        if (report.Suspicious()) {
            ShowMessageText(SuspiciousText(report), MB_ICONEXCLAMATION, FromPath(resolved));
        }
        recentFiles.AddFile(resolved);
        return true;
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
}

SaveResult DocumentFlow::Save(bool useCurrentName) {
    try {
        std::string path = document.FileName();
        // A book the user may not write is never replaced unasked: the save
        // goes under another name, or not at all.
        if (useCurrentName && !path.empty() && IsReadOnlyBook(path)) {
            const QString question =
                "「%1」は読み取り専用のため、上書き保存できません。\n別の名前で保存しますか？";
            if (ShowMessageText(question.arg(FromPath(path_string(path).file_name())),
                                MB_YESNO | MB_ICONQUESTION, FromPath(path)) != IDYES) {
                return SaveResult::Cancelled;
            }
            useCurrentName = false;  // the book takes the new name
        }
        if (!useCurrentName || path.empty()) {
            // The dialog keeps the name it last showed, also when cancelled.
            if (!path.empty()) {
                saveDialogName = FromPath(path);
            }
            const QString chosen = Seam().GetSaveFileName(parent, saveDialogName, kBookFileFilter);
            if (chosen.isEmpty()) {
                return SaveResult::Cancelled;
            }
            saveDialogName = chosen;
            path = ToPath(chosen);
        }
        {
            WaitCursor cursor;
            document.Save(path, !useCurrentName);
        }
        onSaved();
        recentFiles.AddFile(path);
        return SaveResult::Saved;
    } catch (const std::exception& e) {
        ShowException(e);
        return SaveResult::Failed;
    }
}

bool DocumentFlow::MayDiscard(DiscardFor purpose) {
    if (!document.GetModified()) {
        return true;
    }
    const int answer =
        ReadSaveAlways() ? IDYES
                         : ShowMessageId(MessageId::SaveChanges, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) {
        return true;
    }
    if (answer != IDYES) {
        return false;
    }
    switch (Save(true)) {
        case SaveResult::Saved:
            return true;
        case SaveResult::Cancelled:
            return false;
        case SaveResult::Failed:
            break;
    }
    if (purpose == DiscardFor::Replace) {
        ShowMessageId(MessageId::NotSaved, MB_ICONEXCLAMATION);
        return false;
    }
    // Yes gives the changes up: No is the default, so Enter keeps them.
    return ShowMessageId(MessageId::SaveFailedDiscard,
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
