#include "app/DocumentFlow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <utility>

#include "app/DiskWatch.h"
#include "app/MergeTexts.h"
#include "app/RecentUsedFilesMenu.h"
#include "document/BmCmdConvert.h"
#include "memo/SafeSave.h"
#include "support/FileError.h"
#include "support/PathString.h"
#include "ui/MemoText.h"
#include "ui/MessageBoxes.h"
#include "ui/PathName.h"
#include "ui/Settings.h"
#include "ui/WaitCursor.h"

namespace {

// How soon a book that could not be taken yet is tried again.
constexpr int kTakeAgainMs = 50;

// What is odd about a file just read and what a save does with it: signs of
// a file that is probably no memo book, bytes after the end mark, extra
// template records, CR-only line ends. Empty when there is nothing to say.
QString OddFileText(const MemoLoadReport& report) {
    QString text;
    if (report.Suspicious()) {
        text += "このファイルはメモファイルではない可能性があります。\n";
    }
    if (report.nulBytes > 0) {
        text += QString("NUL バイト: %1 個\n").arg(report.nulBytes);
    }
    if (report.invalidBytes > 0) {
        text += QString("%1 として正しくないバイト: %2 個\n")
                    .arg(QString::fromLatin1(text_encoding::Name(report.encoding)))
                    .arg(report.invalidBytes);
    }
    if (report.nulBytes > 0 || report.invalidBytes > 0) {
        text += "保存すると、これらのバイトは読み込んだとおりに書き戻されます。\n";
    }
    if (report.unreadBytes > 0) {
        text += QString(
                    "終わりの印 (1Ah) の後の %1 バイトは読み込まれていません。"
                    "保存しても、この部分はそのまま残ります。\n")
                    .arg(report.unreadBytes);
    }
    if (report.templatesKept > 0) {
        text += QString(
                    "テンプレートが %1 個余分にありました。"
                    "最後のものをテンプレートとし、ほかはメモとして残しました。\n")
                    .arg(report.templatesKept);
    }
    if (report.crLineEnds) {
        text +=
            "このファイルの行末は CR だけです。CR を行末として読み込みました。"
            "保存すると行末は CR LF になります。\n";
    }
    return text.trimmed();
}

// What is odd about a book just read: duplicate headwords joined, bytes that
// are no memo text, and the like.
void ReportOddities(QWidget* parent, std::size_t duplicates, const MemoLoadReport& report,
                    const std::string& path) {
    if (duplicates > 0) {
        ShowMessageId(parent, MessageId::DuplicateHeadwords, MB_ICONINFORMATION);
    }
    if (const QString text = OddFileText(report); !text.isEmpty()) {
        ShowMessageText(parent, text, MB_ICONEXCLAMATION, FromPath(path));
    }
}

// A failure in a line, with the file's reason where there is one.
QString FailureText(const std::exception& e) {
    QString text = QString::fromUtf8(e.what());
    if (const auto* f = dynamic_cast<const file_error*>(&e)) {
        text += "\n" + FromPath(f->path()) + ": " + QString::fromStdString(f->reason());
    }
    return text;
}

// Shown but not yet on the screen (a window started minimized is never
// exposed and does not wait).
bool NotOnScreenYet(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && !window->isMinimized() && handle && !handle->isExposed();
}

QString ShownName(const std::string& path) {
    return FromPath(path_string(path).file_name());
}

// Marks a flow as running for as long as it lives; flows nest (a save
// within the unsaved-changes question).
class Running {
  public:
    explicit Running(bool& running) : flag(running), was(running) { flag = true; }
    ~Running() { flag = was; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    bool& flag;
    bool was;
};

}  // namespace

DocumentFlow::DocumentFlow(QWidget* parentWidget, BroltMemoDoc& doc, RecentUsedFilesMenu& recent)
    : QObject(parentWidget),
      parent(parentWidget),
      document(doc),
      recentFiles(recent),
      loader(new BookLoader([this] { TakeLoadedBook(); }, this)),
      watch(new DiskWatch([this] { LookAtDisk(); }, this)) {}

DocumentFlow::~DocumentFlow() = default;

void DocumentFlow::New() {
    auto previous = std::make_unique<BookLoader::Book>();
    document.MakeNew(ReadNewBookEncoding(), previous.get());
    loader->Discard(std::move(previous));
    SetNotice(DiskNotice::None);
    watch->Follow({});
    emit FileNameChanged();
}

void DocumentFlow::SetNotice(DiskNotice value) {
    if (value != notice) {
        notice = value;
        emit FileStateChanged();
    }
}

void DocumentFlow::Open(const std::string& path) {
    path_string resolved(path);
    resolved.resolve_disk_name();  // a missing file fails in the read
    loading = std::string(resolved);
    reloading = false;
    loader->Start(loading);
    emit LoadStarted(FromPath(resolved.file_name()));
}

void DocumentFlow::RestartLoad() {
    if (Loading()) {
        loader->Start(loading);
    }
}

void DocumentFlow::TakeLoadedBook() {
    // Never under a dialog, a box or an open menu, nor within a flow: they
    // work on the book as it is. Nor before the window shown is on the
    // screen: what is reported about the book (or a failure) needs a window
    // to stand over, and under Wayland a box shown first hides behind it.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || busy ||
        NotOnScreenYet(parent)) {
        QTimer::singleShot(kTakeAgainMs, this, [this] { TakeLoadedBook(); });
        return;
    }
    std::optional<BookLoader::Loaded> loaded = loader->Take();
    if (!loaded) {
        return;  // dropped, or taken already
    }
    emit LoadEnded();
    if (std::exchange(reloading, false)) {
        TakeReloadedBook(*loaded);
        return;
    }
    const bool read = Adopt(*loaded);
    if (read) {
        loader->Discard(std::move(loaded->book));  // the previous book
        watch->Follow(document.FileName());
        emit FileNameChanged();
        // A change made while it was being read shows at this look.
        QMetaObject::invokeMethod(this, &DocumentFlow::LookAtDisk, Qt::QueuedConnection);
    }
    emit Opened(read);
}

bool DocumentFlow::Adopt(BookLoader::Loaded& loaded) {
    Running running(busy);
    try {
        if (loaded.error) {
            std::rethrow_exception(loaded.error);
        }
        document.Adopt(loaded.path, *loaded.book);
        SetNotice(DiskNotice::None);
        ReportOddities(parent, loaded.book->report.duplicates, loaded.book->report, loaded.path);
        recentFiles.AddFile(loaded.path);
        return true;
    } catch (const std::exception& e) {
        ShowException(parent, e);
        return false;
    }
}

void DocumentFlow::TakeReloadedBook(BookLoader::Loaded& loaded) {
    if (loaded.error) {
        // Half written by a sync tool, or not readable now: the book stays
        // as it was, and the next look tries again.
        try {
            std::rethrow_exception(loaded.error);
        } catch (const std::exception& e) {
            noticeReason = FailureText(e);
        } catch (...) {
            noticeReason.clear();
        }
        notice = DiskNotice::None;  // told afresh, with its reason
        SetNotice(DiskNotice::Unreadable);
        return;
    }
    if (document.GetModified()) {
        // Changed in the window meanwhile: what was read would throw that
        // away. The next save merges instead.
        loader->Discard(std::move(loaded.book));
        SetNotice(DiskNotice::Changed);
        return;
    }
    {
        Running running(busy);
        emit Replacing();
        document.Adopt(loaded.path, *loaded.book);
        SetNotice(DiskNotice::None);
        emit Replaced();
        emit Reloaded();
        ReportOddities(parent, loaded.book->report.duplicates, loaded.book->report,
                       document.FileName());
        loader->Discard(std::move(loaded.book));  // the previous book
    }
    // A change made while it was being read shows at this look.
    QMetaObject::invokeMethod(this, &DocumentFlow::LookAtDisk, Qt::QueuedConnection);
}

SaveResult DocumentFlow::Save(bool useCurrentName) {
    Running running(busy);
    try {
        std::string path = document.FileName();
        // A book the user may not write is never replaced unasked: the save
        // goes under another name, or not at all.
        if (useCurrentName && !path.empty() && IsReadOnlyBook(path)) {
            const QString question =
                "「%1」は読み取り専用のため、上書き保存できません。\n別の名前で保存しますか？";
            if (ShowMessageText(parent, question.arg(ShownName(path)), MB_YESNO | MB_ICONQUESTION,
                                FromPath(path)) != IDYES) {
                return SaveResult::Cancelled;
            }
            useCurrentName = false;  // the book takes the new name
        }
        if (useCurrentName && !path.empty()) {
            return SaveOwnFile(false);
        }
        // The dialog keeps the name it last showed, also when cancelled.
        if (!path.empty()) {
            saveDialogName = FromPath(path);
        }
        const QString chosen = AskSaveName(saveDialogName);
        if (chosen.isEmpty()) {
            return SaveResult::Cancelled;
        }
        saveDialogName = chosen;
        path = ToPath(chosen);
        // Save As to the book's own name is a save over its own file: it
        // looks first, like Save.
        if (!useCurrentName && !document.FileName().empty() &&
            path_string(path) == path_string(document.FileName())) {
            return SaveOwnFile(true);
        }
        {
            WaitCursor cursor;
            document.Save(path, !useCurrentName);
        }
        Saved(path);
        return SaveResult::Saved;
    } catch (const book_encoding_differs& e) {
        // A merge would mix two encodings: another name takes the book as it is.
        if (ShowMessageText(
                parent,
                EncodingsDifferQuestion(ShownName(document.FileName()), e.ours(), e.theirs()),
                MB_YESNO | MB_ICONQUESTION, FromPath(document.FileName())) == IDYES) {
            return Save(false);
        }
        return SaveResult::Failed;
    } catch (const book_mounted& e) {
        // The name cannot take a new file (a bind mount): another name can.
        const QString question = FailureText(e) + "\n\n別の名前で保存しますか？";
        if (ShowMessageText(parent, question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            return Save(false);
        }
        return SaveResult::Failed;
    } catch (const std::exception& e) {
        ShowException(parent, e);
        return SaveResult::Failed;
    }
}

SaveResult DocumentFlow::SaveOwnFile(bool nameChosen) {
    const std::string path = document.FileName();
    std::optional<ConflictChoice> choice;
    FileVersion asked;  // the version on disk whose conflicts were answered
    for (;;) {
        emit Replacing();
        BroltMemoDoc::SaveOutcome outcome;
        {
            WaitCursor cursor;
            outcome = document.SaveOwnFile(choice, choice ? &asked : nullptr);
        }
        switch (outcome.status) {
            case BroltMemoDoc::SaveStatus::Saved:
                Saved(path);
                return SaveResult::Saved;
            case BroltMemoDoc::SaveStatus::Merged:
                emit Replaced();
                Saved(path);
                if (choice) {
                    // The question told what comes of it: one box is enough.
                    emit Said(MergedText(ShownName(path)));
                } else {
                    ShowMessageText(parent, MergedText(ShownName(path)), MB_ICONINFORMATION,
                                    MergedDetails(outcome.merge, ConflictChoice::KeepBoth,
                                                  document.Data().Encoding()));
                }
                return SaveResult::Saved;
            case BroltMemoDoc::SaveStatus::Conflicts: {
                // Keeping both is the default: Enter loses nobody's text.
                const int answer = ShowChoice(
                    parent,
                    ConflictQuestion(ShownName(path), outcome.merge, document.Data().Encoding()),
                    ConflictQuestionDetails(outcome.merge, document.Data().Encoding()),
                    ConflictAnswerLabels(), static_cast<int>(ConflictAnswer::KeepBoth),
                    static_cast<int>(ConflictAnswer::DontSave));
                choice = ChoiceOf(static_cast<ConflictAnswer>(answer));
                if (!choice) {
                    return SaveResult::Cancelled;
                }
                asked = outcome.disk;
                break;  // and save again with the answer
            }
            case BroltMemoDoc::SaveStatus::NeedsName:
                return nameChosen ? SaveUnder(path) : SaveGoneFile(true);
        }
    }
}

SaveResult DocumentFlow::SaveGoneFile(bool ask) {
    Running running(busy);
    const std::string old = document.FileName();
    const QString question =
        "「%1」はディスク上にありません（ほかのプログラムが削除したか、名前を変えました）。"
        "\n名前を付けて保存しますか？";
    if (ask && ShowMessageText(parent, question.arg(ShownName(old)), MB_YESNO | MB_ICONQUESTION,
                               FromPath(old)) != IDYES) {
        return SaveResult::Cancelled;
    }
    // The old name is offered first: saving there puts the book back.
    const QString chosen = AskSaveName(FromPath(old));
    if (chosen.isEmpty()) {
        return SaveResult::Cancelled;
    }
    saveDialogName = chosen;
    return SaveUnder(ToPath(chosen));
}

QString DocumentFlow::AskSaveName(const QString& preset) {
    const TextEncoding encoding = document.Data().Encoding();
    int filter = static_cast<int>(encoding);
    const QString chosen = Seam().GetSaveFileName(parent, preset, kSaveFileFilter, &filter);
    if (chosen.isEmpty()) {
        return {};
    }
    // Filters 0 and 1 are the encodings; all names keep the book's.
    const TextEncoding wanted = filter == 0   ? TextEncoding::Cp932
                                : filter == 1 ? TextEncoding::Utf8
                                              : encoding;
    if (wanted != encoding) {
        // An undoable change of its own, as an edit is: the save that follows
        // writes the book in its new encoding.
        try {
            document.SubmitConvert(wanted);
        } catch (const book_unconvertible& e) {
            ShowMessageText(parent, UnconvertibleText(e), MB_ICONEXCLAMATION,
                            FromPath(document.FileName()));
            return {};
        }
    }
    return chosen;
}

SaveResult DocumentFlow::SaveUnder(const std::string& path) {
    {
        WaitCursor cursor;
        document.Save(path, true);
    }
    Saved(path);
    return SaveResult::Saved;
}

void DocumentFlow::Saved(const std::string& path) {
    SetNotice(DiskNotice::None);
    watch->Follow(document.FileName());
    emit FileNameChanged();
    recentFiles.AddFile(path);
}

bool DocumentFlow::BookGone() {
    if (document.FileName().empty() || busy) {
        return false;
    }
    if (document.CheckDisk() == DiskState::Gone) {
        SetNotice(DiskNotice::Gone);
    } else if (notice == DiskNotice::Gone) {
        SetNotice(DiskNotice::None);  // back under its name
    }
    return notice == DiskNotice::Gone;
}

bool DocumentFlow::MayDiscard(DiscardFor purpose) {
    if (std::exchange(givenUp, false)) {
        return true;
    }
    // A book whose file is gone is held only here, changed or not.
    const bool onlyCopy = !document.GetModified() && BookGone();
    if (!document.GetModified() && !onlyCopy) {
        return true;
    }
    int answer = IDYES;
    if (onlyCopy && !ReadSaveAlways()) {
        const QString question =
            "「%1」はディスク上にありません（ほかのプログラムが削除したか、名前を変えました）。"
            "\nこのウィンドウのメモが唯一の控えです。保存しますか？";
        const std::string& old = document.FileName();
        answer = ShowMessageText(parent, question.arg(ShownName(old)),
                                 MB_YESNOCANCEL | MB_ICONQUESTION, FromPath(old));
    } else if (!onlyCopy && !ReadSaveAlways()) {
        answer = ShowMessageId(parent, MessageId::SaveChanges, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    if (answer == IDNO) {
        return true;
    }
    if (answer != IDYES) {
        return false;
    }
    // Yes to a gone book: straight to the name, the old one first.
    SaveResult saved = SaveResult::Failed;
    if (!onlyCopy) {
        saved = Save(true);
    } else {
        try {
            saved = SaveGoneFile(false);
        } catch (const std::exception& e) {
            ShowException(parent, e);
        }
    }
    switch (saved) {
        case SaveResult::Saved:
            return true;
        case SaveResult::Cancelled:
            return false;
        case SaveResult::Failed:
            break;
    }
    if (purpose == DiscardFor::Replace) {
        ShowMessageId(parent, MessageId::NotSaved, MB_ICONEXCLAMATION);
        return false;
    }
    // Yes gives the changes up: No is the default, so Enter keeps them.
    return ShowMessageId(parent, MessageId::SaveFailedDiscard,
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void DocumentFlow::LookAtDisk() {
    if (busy || Loading() || QApplication::activeModalWidget()) {
        return;
    }
    Running running(busy);
    // A chmod shows at once, whatever else the look finds.
    document.RefreshReadOnly();
    DiskState state = DiskState::Changed;
    try {
        state = document.CheckDisk();
    } catch (const std::exception&) {
        // Counts as changed: a read below tells why.
    }
    switch (state) {
        case DiskState::Unchanged:
            SetNotice(DiskNotice::None);
            return;
        case DiskState::Gone:
            SetNotice(DiskNotice::Gone);
            return;
        case DiskState::Changed:
            break;
    }
    if (document.GetModified()) {
        SetNotice(DiskNotice::Changed);  // merged at the next save
        return;
    }
    // Read again on the loader's thread: a million memos take half a
    // second. Meanwhile the commands that change the book wait, as for an
    // open.
    loading = document.FileName();
    reloading = true;
    loader->Start(loading);
    emit LoadStarted(ShownName(loading));
}
