/*
 * Keeps every user-facing message in English and Japanese and picks one by a language chosen once
 * from the environment. kTexts is indexed by Text, and a compile-time check keeps it in step with
 * that enum. Say fills %1 to %4 in the chosen form. FlawRefusal, FileFailureText,
 * RomajiFailureText and UnwritableText build whole refusals on top of Say. They take the system's
 * error text where it exists in the chosen language and their own English reasons otherwise.
 * Nearly everything reads the file-local `language`, so UseLanguage must run before any message is
 * built.
 */
#include "Texts.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <system_error>

#include "memo/MemoFormat.h"
#include "memo/RomajiDictionary.h"
#include "memo/SafeSave.h"
#include "support/FileError.h"

namespace bmemo {
namespace {

// One message in both languages. The key serves only the order check below. Say finds an entry by
// its index.
struct Entry {
    Text key;
    const char* english;
    const char* japanese;
};

// In the order of Text, which the assertion below keeps.
constexpr Entry kTexts[] = {
    {Text::UsageHeading, "Usage:", "使用法:"},
    {Text::TryHelp, "Try 'bmemo --help' for more.", "詳しくは 'bmemo --help' を見てください。"},
    {Text::UnknownOption, "unknown option %1", "%1 は不明なオプションです。"},
    {Text::OptionNeedsValue, "the option %1 needs a value", "オプション %1 には値が必要です。"},
    {Text::NameOnlyForMerge, "the option --name is for bmemo merge only",
     "オプション --name は bmemo merge だけのものです。"},
    {Text::LooseOnlyForFind, "the option --loose is for bmemo find only",
     "オプション --loose は bmemo find だけのものです。"},
    {Text::RomajiOnlyForFind, "the option --romaji is for bmemo find only",
     "オプション --romaji は bmemo find だけのものです。"},
    {Text::EncodingOnlyForSetResaveImport,
     "the option --encoding is for bmemo set, bmemo resave and bmemo import only",
     "オプション --encoding は bmemo set、bmemo resave と bmemo import だけのものです。"},
    {Text::UnknownEncoding, "unknown encoding %1 (utf-8 or cp932)",
     "%1 は不明な文字コードです (utf-8 か cp932)。"},
    {Text::FormatOnlyForExportAndImport,
     "the option --format is for bmemo export and bmemo import only",
     "オプション --format は bmemo export と bmemo import だけのものです。"},
    {Text::UnknownFormat, "unknown format %1 (csv, tsv, json, markdown or html)",
     "%1 は不明な形式です (csv、tsv、json、markdown か html)。"},
    {Text::FormatNeeded, "the output to standard output needs --format",
     "標準出力に書き出すには --format が必要です。"},
    {Text::FormatOfFileUnknown, "%1: the format cannot be told from the name; give --format",
     "%1: 名前から形式が分かりません。--format で指定してください。"},
    {Text::NotImportable, "%1: Markdown and HTML are for reading; import CSV, TSV or JSON",
     "%1: Markdown と HTML は読むためのものです。CSV、TSV か JSON をインポートしてください。"},
    {Text::NoCommand, "no command given", "コマンドが指定されていません。"},
    {Text::WrongArguments, "wrong number of arguments: bmemo %1 %2",
     "引数の数が違います: bmemo %1 %2"},
    {Text::UnknownCommand, "unknown command %1", "%1 は不明なコマンドです。"},
    {Text::OutputNotWritten, "the output cannot be written", "出力を書き込めません。"},
    {Text::InputNotRead, "standard input cannot be read", "標準入力を読み込めません。"},
    {Text::Warning, "warning: ", "警告: "},
    {Text::Conflict, "conflict: ", "競合: "},
    {Text::DuplicatesMerged,
     "%1: duplicate headwords (%2 record(s) merged into the memo of the same headword)",
     "%1: 重複した見出し語が存在しました。%2 件のレコードを同じ見出し語のメモにまとめました。"},
    {Text::ChangedMeanwhile, "%1 was changed by another program meanwhile; its changes were merged",
     "%1 はその間に他のプログラムが変更しました。その変更をマージしました。"},
    {Text::DeletedMeanwhile,
     "%1 was deleted or renamed by another program meanwhile; written again",
     "%1 はその間に他のプログラムが削除したか名前を変えました。もう一度書きました。"},
    {Text::UnreadBytesKept,
     "%1: %2 byte(s) after the end-of-input mark 0x1A are not read as memos (a save keeps "
     "them as they are)",
     "%1: 入力の終わりの印 0x1A の後の %2 バイトはメモとして読み込まれません"
     "（保存ではそのまま残ります）。"},
    {Text::NoSuchHeadword, "%1: there is no memo with the headword \"%2\"",
     "%1: 見出し語「%2」のメモはありません。"},
    {Text::Headword, "the headword", "見出し語"},
    {Text::TemplateHeadword, "the template headword", "テンプレートの見出し語"},
    {Text::SearchText, "the search text", "検索文字列"},
    {Text::NotInCp932, "%1 holds %2, which CP932 (Shift-JIS) cannot hold",
     "%1に CP932 (Shift-JIS) で表せない文字 %2 があります。"},
    {Text::NotUtf8, "%1 holds bytes that are not UTF-8",
     "%1に UTF-8 として正しくないバイトがあります。"},
    {Text::ContentLine, "line %1 of the content", "内容の %1 行目"},
    {Text::Refusal, "%1 %2", "%1: %2"},
    {Text::BookUnwritable,
     "%1: the headwords of all memos begin with \"T>\", so the memo \"%2\" would be read back "
     "as the template at the top of the file; add a memo whose headword does not begin with "
     "\"T>\", or change the headword",
     "%1: %2"},
    {Text::EncodingDiffers,
     "%1 is a %2 book, and --encoding %3 does not convert it; bmemo resave --encoding %3 %1 %1 "
     "does",
     "%1 は %2 のメモファイルで、--encoding %3 では変換しません。"
     "変換は bmemo resave --encoding %3 %1 %1 で行います。"},
    {Text::TheMemo, "the memo \"%1\"", "メモ「%1」"},
    {Text::TheTemplate, "the template", "テンプレート"},
    {Text::NotConverted,
     "%1: not converted to %2, as %3 holds %4, which %2 cannot hold; nothing was written",
     "%1: %2 に変換できません。%3に %2 で表せない文字 %4 があります。何も書き込んでいません。"},
    {Text::NotConvertedBadBytes,
     "%1: not converted to %2, as %3 holds bytes not valid %4, which would be lost; nothing "
     "was written",
     "%1: %2 に変換できません。%3に %4 として正しくないバイトがあり、変換すると失われます。"
     "何も書き込んでいません。"},
    {Text::NotConvertedChangedMeanwhile,
     "%1 was changed by another program meanwhile; its changes were merged, and the book "
     "stays %2: run the command again to convert it",
     "%1 はその間に他のプログラムが変更しました。その変更をマージしたため、メモファイルは "
     "%2 のままです。変換するには、もう一度コマンドを実行してください。"},
    {Text::MixedEncodings,
     "the books to merge are not all in one encoding (%1); convert them to one with bmemo "
     "resave --encoding first; nothing was written",
     "マージするメモファイルの文字コードがそろっていません（%1）。先に bmemo resave --encoding "
     "で一つの文字コードにそろえてください。何も書き込んでいません。"},
    {Text::EncodingOfFile, "%1: %2", "%1: %2"},
    {Text::ListSeparator, ", ", "、"},
    {Text::BothChanged,
     "\"%1\" changed on both sides: ours kept under its headword, theirs as \"%2\"",
     "「%1」が両方で変更されました。こちらの版を元の見出し語で、相手の版を「%2」として"
     "残しました。"},
    {Text::BothAdded, "\"%1\" added on both sides: ours kept under its headword, theirs as \"%2\"",
     "「%1」が両方で追加されました。こちらの版を元の見出し語で、相手の版を「%2」として"
     "残しました。"},
    {Text::OursChangedTheirsDeleted,
     "\"%1\" changed in ours, deleted in theirs: the changed memo is kept",
     "「%1」はこちらで変更され、相手で削除されました。変更されたメモを残しました。"},
    {Text::OursDeletedTheirsChanged,
     "\"%1\" deleted in ours, changed in theirs: the changed memo is kept",
     "「%1」はこちらで削除され、相手で変更されました。変更されたメモを残しました。"},
    {Text::TemplateChanged,
     "the template changed on both sides: ours kept as the template, theirs as the memo \"%1\"",
     "テンプレートが両方で変更されました。こちらの版をテンプレートに、相手の版をメモ「%1」"
     "として残しました。"},
    {Text::UnreadTailChanged,
     "the unread bytes after 0x1A changed on both sides: both kept, ours followed by theirs",
     "0x1A の後の読み込まないバイトが両方で変更されました。こちら、相手の順に両方を"
     "残しました。"},
    {Text::BaseSide, "%1 (base)", "%1（元の版）"},
    {Text::OursSide, "%1 (ours)", "%1（こちらの版）"},
    {Text::TheirsSide, "%1 (theirs)", "%1（相手の版）"},
    {Text::ExportOverBook, "%1 is the book itself; export to another file",
     "%1 はメモファイルそのものです。別のファイルにエクスポートしてください。"},
    {Text::ImportRefused, "%1: not imported, as %2; nothing was written",
     "%1: インポートできません。%2何も書き込んでいません。"},
    {Text::SourceRow, "row %1", "%1 行目"},
    {Text::SourceTemplate, "the template", "テンプレート"},
    {Text::SourceNotUtf8, "it is not UTF-8 text", "UTF-8 のテキストではありません。"},
    {Text::SourceNotJson, "it is not JSON (at byte %1)", "JSON ではありません（%1 バイト目）。"},
    {Text::SourceNoMemoList, "the JSON is not an object with a list \"memos\"",
     "JSON が \"memos\" のリストを持つオブジェクトではありません。"},
    {Text::SourceUnclosedQuote, "a quoted field in %1 is not closed",
     "%1の引用符で始まるフィールドが閉じていません。"},
    {Text::SourceTextAfterQuote, "%1 has text after the closing quote of a field",
     "%1のフィールドの閉じる引用符の後に文字があります。"},
    {Text::SourceBackslashAtEnd, "a field in %1 ends in a backslash",
     "%1のフィールドがバックスラッシュで終わっています。"},
    {Text::SourceUnknownEscape, "%1 holds the unknown escape \\%2",
     "%1に不明なエスケープ \\%2 があります。"},
    {Text::SourceTooManyFields, "%1 has %2 fields, where a memo has two (headword, content)",
     "%1のフィールドが %2 個あります。メモは 2 個（見出し語、内容）です。"},
    {Text::SourceNotMemoObject, "%1 is not an object with \"headword\" and \"content\"",
     "%1が \"headword\" と \"content\" を持つオブジェクトではありません。"},
    {Text::SourceNotString, "\"%2\" of %1 is not a string", "%1の \"%2\" が文字列ではありません。"},
    {Text::SourceNoHeadword, "%1 has no \"headword\"", "%1に \"headword\" がありません。"},
    {Text::SourceHeadword, "the headword of %1", "%1の見出し語"},
    {Text::SourceContent, "the content of %1", "%1の内容"},
    {Text::Imported, "%1 memo(s) added, %2 already there, %3 kept twice (numbered \"(2)\")",
     "追加したメモ %1 件、同じ内容で既にあったメモ %2 件、"
     "二つ目として番号「(2)」を付けて残したメモ %3 件"},
    {Text::TemplateImported, "the template came from the source",
     "テンプレートを取り込み元から取りました。"},
    {Text::TemplateImportedAsMemo,
     "the source's template differs from the book's; it was added as a memo",
     "取り込み元のテンプレートはメモファイルのものと違うため、メモとして追加しました。"},
    {Text::RecordsRead, "records read: %1", "読んだレコード: %1"},
    {Text::Memos, "memos: %1", "メモ: %1"},
    {Text::DuplicatesCount, "duplicates merged: %1", "まとめた重複: %1"},
    {Text::TemplateLabel, "template: %1", "テンプレート: %1"},
    {Text::TemplateFound, "found", "あり"},
    {Text::TemplateNone, "none", "なし"},
    {Text::InvalidBytes, "bytes not valid %1: %2", "%1 として正しくないバイト: %2"},
    {Text::EncodingLabel, "encoding: %1", "文字コード: %1"},
    {Text::WithByteOrderMark, "%1 with byte-order mark", "%1（BOM 付き）"},
    {Text::EarlierTemplates, "earlier templates kept as memos: %1",
     "メモとして残した前のテンプレート: %1"},
    {Text::CrLineEnds, "line ends: CR (written back as CR LF)", "行末: CR（保存では CR LF）"},
    {Text::UnreadBytes, "unread bytes after 0x1A: %1 (at offset %2)",
     "0x1A の後の読み込まないバイト: %1（位置 %2）"},
    {Text::FileFailure, "%1: %2 (%3)", "%1: %2（%3）"},
    {Text::RomajiDictionaryFailure,
     "%1: the romaji dictionary cannot be read (%2); bmemo find --romaji needs the package "
     "cmigemo-common, which puts it in %3",
     "%1: ローマ字の辞書を読み込めません（%2）。bmemo find --romaji には、辞書を %3 に入れる"
     "パッケージ cmigemo-common が必要です。"},
    {Text::NotRomajiDictionary, "not a migemo dictionary in UTF-8",
     "UTF-8 の migemo の辞書ではありません"},
};

// Each entry's key must equal its index, and the table must hold exactly Text::Count entries. A
// new Text therefore needs its entry at the same position, and a gap or swap fails the build.
constexpr bool InOrder() {
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        if (static_cast<std::size_t>(kTexts[i].key) != i) {
            return false;
        }
    }
    return std::size(kTexts) == static_cast<std::size_t>(Text::Count);
}
static_assert(InOrder(), "kTexts lists every Text once, in order");

// This stays English until UseLanguage runs. It is read by Say and by every builder below.
Language language = Language::English;

// This matches the bare language and a territory, codeset or modifier after it: "ja",
// "ja_JP.UTF-8", "ja.eucJP" and "ja@x" all match. "jav" and "en_JP" do not.
bool IsJapanese(std::string_view locale) {
    return locale == "ja" || locale.starts_with("ja_") || locale.starts_with("ja.") ||
           locale.starts_with("ja@");
}

// Any byte at or above 0x80 counts as non-ASCII, so a UTF-8 Japanese text returns false.
bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The system's text for an error code, in the language in use. A Japanese
// line never carries the English text: where the system has no Japanese one
// (its messages are not installed), the error's name stands instead.
std::string SystemReason(int code) {
    std::string text = std::system_category().message(code);
    if (language == Language::Japanese && IsAscii(text)) {
        // This is glibc's symbolic name, such as ENOENT. It is null for an unknown code, and then
        // the number is shown instead.
        const char* name = ::strerrorname_np(code);
        return "システムのエラー " + (name ? std::string(name) : std::to_string(code));
    }
    return text;
}

// Any MessageId not listed here falls to the general "cannot be used".
const char* EnglishMessage(MessageId id) {
    switch (id) {
        case MessageId::CannotOpen:
            return "cannot be opened";
        case MessageId::FileAccessError:
            return "cannot be read";
        case MessageId::NotSaved:
            return "not saved";
        case MessageId::BackupNotReplaced:
            return "the backup cannot be deleted";
        case MessageId::BackupNotMade:
            return "the backup cannot be made";
        default:
            return "cannot be used";
    }
}

// System, and any problem not listed, falls through to the system's own text for the error code.
// The lock-file cases append that text to their explanation.
std::string EnglishReason(const file_error& e) {
    switch (e.problem()) {
        case FileProblem::System:
            break;
        case FileProblem::NotRegularFile:
            return "not a regular file";
        case FileProblem::NamedPipe:
            return "a named pipe (FIFO), not a memo book";
        case FileProblem::Device:
            return "a device, not a memo book";
        case FileProblem::SpecialFile:
            return "not a regular file (a named pipe, a device or the like)";
        case FileProblem::ReadOnly:
            return "the file is read-only";
        case FileProblem::ChangedMeanwhile:
            return "another program changed the file during the save";
        case FileProblem::Mounted:
            return "the file is mounted on its place (a bind mount, say) and cannot be "
                   "replaced; write the book under another name";
        case FileProblem::SaveRunning:
            return "another program is saving this memo book; try again shortly";
        case FileProblem::FolderSaveRunning:
            return "another program is saving a memo book in this folder; try again shortly";
        case FileProblem::LockFileUnopenable:
            // subject() names the lock file here, not the book.
            return "the lock file " + e.subject() +
                   " that keeps saves apart cannot be created in this folder: " +
                   SystemReason(e.code());
        case FileProblem::NoLocks:
            return "this file system cannot lock files, so saves at the same time cannot be "
                   "kept apart: " +
                   SystemReason(e.code());
    }
    return SystemReason(e.code());
}

}  // namespace

Language MessagesLanguage() {
    // The first variable that is set and non-empty decides, as in POSIX precedence. For example,
    // LC_ALL unset with LANG=ja_JP.UTF-8 gives Japanese, while LC_ALL=C with LANG=ja_JP.UTF-8
    // gives English, since LANG is never reached.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return IsJapanese(value) ? Language::Japanese : Language::English;
        }
    }
    return Language::English;
}

// Choosing English leaves the process locale untouched, so system texts stay in the C locale's
// English.
void UseLanguage(Language chosen) {
    language = chosen;
    if (chosen == Language::Japanese) {
        // The system's error texts as the messages locale has them, in the
        // UTF-8 that every other text goes out in.
        std::setlocale(LC_MESSAGES, "");
        // Without this, the message catalog's Japanese would be converted to the C locale's ASCII
        // and come out unreadable.
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

Language CurrentLanguage() {
    return language;
}

// Only %1 to %4 that have a matching argument are replaced. Other characters, and a % with no
// matching argument, are copied as they are. Arguments are inserted without being scanned again,
// so a % inside one stays literal. For example, UnknownOption in English with {"--x"} gives
// "unknown option --x". A lone "%5" in a format would stay "%5".
std::string Say(Text text, std::initializer_list<std::string_view> args) {
    const Entry& entry = kTexts[static_cast<std::size_t>(text)];
    const std::string_view format = language == Language::Japanese ? entry.japanese : entry.english;
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // At the last character, '\0' stands in for the next one, so a trailing % is copied as it
        // is.
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (format[i] == '%' && next >= '1' && next <= '4' &&
            static_cast<std::size_t>(next - '1') < args.size()) {
            out += *(args.begin() + (next - '1'));
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string FlawRefusal(std::string_view what, memo_format::Flaw flaw) {
    using memo_format::Flaw;
    if (language == Language::Japanese) {
        return Say(Text::Refusal, {what, memo_format::Reason(flaw)});
    }
    const char* reason = "";
    switch (flaw) {
        // None leaves the reason empty.
        case Flaw::None:
            break;
        case Flaw::EmptyHeadword:
            reason = "is empty";
            break;
        case Flaw::LineBreak:
            reason = "holds a line break (a headword is one line)";
            break;
        case Flaw::EndOfInput:
            reason = "holds U+001A, which marks the end of a memo file";
            break;
        case Flaw::EmptyLine:
            reason = "is empty, and an empty line ends a memo in the file";
            break;
        case Flaw::LoneCarriageReturn:
            reason =
                "holds a carriage return (U+000D) that does not end a line, which a memo "
                "file cannot keep";
            break;
    }
    return Say(Text::Refusal, {what, reason});
}

// Japanese uses the error's own message and reason, except that a system error's reason is looked
// up again so it comes out in Japanese or as its name. English builds both parts here from the
// MessageId and the FileProblem.
std::string FileFailureText(const std::string& shown, const file_error& e) {
    if (language == Language::Japanese) {
        const std::string reason =
            e.problem() == FileProblem::System ? SystemReason(e.code()) : e.reason();
        return Say(Text::FileFailure, {shown, e.what(), reason});
    }
    return Say(Text::FileFailure, {shown, EnglishMessage(e.message()), EnglishReason(e)});
}

std::string RomajiFailureText(const RomajiLoadFailure& failure) {
    // Code 0 means the file was read but is not a dictionary. Any other code is a system error.
    const std::string reason =
        failure.code == 0 ? Say(Text::NotRomajiDictionary) : SystemReason(failure.code);
    return Say(Text::RomajiDictionaryFailure,
               {failure.file, reason, RomajiDictionary::kDefaultDirectory});
}

// The English entry words the refusal itself and needs the headword as %2. The Japanese entry is
// only "%1: %2", with the exception's text as %2.
std::string UnwritableText(const std::string& shown, const book_unwritable& e,
                           std::string_view headword) {
    // The Japanese refusal is the window's, word for word.
    return Say(Text::BookUnwritable,
               {shown, language == Language::Japanese ? std::string_view(e.what()) : headword});
}

}  // namespace bmemo
