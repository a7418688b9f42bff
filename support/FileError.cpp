/*
 * Builds file_error exceptions. what() holds the text of Message(message), and a separate reason
 * text is chosen by the FileProblem. For System it is the OS text for code, and for each of the
 * program's own problems it is a fixed Japanese sentence. The lock-file and no-locks sentences
 * also embed the OS text, and the lock-file one names subject.
 */
#include "support/FileError.h"

#include <utility>

#include "support/OsError.h"

namespace {

// The program's text for a reason of its own.
std::string ReasonText(FileProblem problem, int code, const std::string& subject) {
    // Only System, LockFileUnopenable and NoLocks read code.
    switch (problem) {
        case FileProblem::System:
            return os_error(code).text;
        case FileProblem::NotRegularFile:
            return "通常のファイルではありません。";
        case FileProblem::NamedPipe:
            return "名前付きパイプ (FIFO) です。メモファイルではありません。";
        case FileProblem::Device:
            return "デバイスです。メモファイルではありません。";
        case FileProblem::SpecialFile:
            return "通常のファイルではありません（名前付きパイプ、デバイスなど）。";
        case FileProblem::ReadOnly:
            return "このファイルは読み取り専用です。";
        case FileProblem::ChangedMeanwhile:
            return "保存の間に、他のプログラムがこのファイルを変更しました。";
        case FileProblem::Mounted:
            return "このファイルは別の場所にマウントされているため（バインドマウントなど）、"
                   "置き換えられません。別の名前で保存してください。";
        case FileProblem::SaveRunning:
            return "他のプログラムがこのメモファイルを保存しています。"
                   "しばらくしてから、もう一度保存してください。";
        case FileProblem::FolderSaveRunning:
            return "他のプログラムがこのフォルダーのメモファイルを保存しています。"
                   "しばらくしてから、もう一度保存してください。";
        case FileProblem::LockFileUnopenable:
            // subject is the lock file's name here; no other case reads it.
            return "同時の保存を防ぐロックファイル " + subject +
                   " をこのフォルダーに作成できません（" + os_error(code).text + "）。";
        case FileProblem::NoLocks:
            return "このファイルシステムはファイルのロックに対応していないため、"
                   "同時の保存を防げません（" +
                   os_error(code).text + "）。";
    }
    // Reached only for a value outside the enumerators, giving an empty reason.
    return {};
}

}  // namespace

// The short form always reports FileProblem::System, so the reason is the OS text for code.
file_error::file_error(MessageId message, std::string path, int code)
    : file_error(message, std::move(path), FileProblem::System, code) {}

// The reason is worked out once here, so later reads of it do not call the OS text lookup again.
file_error::file_error(MessageId message, std::string path, FileProblem problem, int code,
                       std::string subject)
    : std::runtime_error(Message(message)),
      path_(std::move(path)),
      reason_(ReasonText(problem, code, subject)),
      code_(code),
      message_(message),
      problem_(problem),
      subject_(std::move(subject)) {}
