#pragma once

// bmemo's texts in its two languages: Japanese where the user's messages
// locale is Japanese, English otherwise. A line is wholly in one of them;
// the core's Japanese reasons get English twins here, chosen by the flaw or
// problem the core names.

#include <initializer_list>
#include <string>
#include <string_view>

class book_unwritable;
class file_error;
struct RomajiLoadFailure;
namespace memo_format {
enum class Flaw;
}

namespace bmemo {

enum class Language { English, Japanese };

// The language of the messages locale as POSIX gives it: LC_ALL, then
// LC_MESSAGES, then LANG, the first one set and not empty. "ja" and
// "ja_JP..." are Japanese; C, POSIX and every other language English.
Language MessagesLanguage();

// Chooses the language of every text below; once, at start. Japanese also
// takes the system's error texts from the messages locale.
void UseLanguage(Language language);
Language CurrentLanguage();

enum class Text {
    // The command line
    UsageHeading,
    TryHelp,
    UnknownOption,
    OptionNeedsValue,
    NameOnlyForMerge,
    LooseOnlyForFind,
    RomajiOnlyForFind,
    EncodingOnlyForSetResaveImport,
    UnknownEncoding,
    FormatOnlyForExportAndImport,
    UnknownFormat,
    FormatNeeded,
    FormatOfFileUnknown,
    NotImportable,
    NoCommand,
    WrongArguments,
    UnknownCommand,
    OutputNotWritten,
    InputNotRead,
    // Prefixes of lines on standard error
    Warning,
    Conflict,
    // Warnings
    DuplicatesMerged,
    ChangedMeanwhile,
    DeletedMeanwhile,
    UnreadBytesKept,
    // Refusals
    NoSuchHeadword,
    Headword,
    TemplateHeadword,
    SearchText,
    NotInCp932,
    NotUtf8,
    ContentLine,
    Refusal,
    BookUnwritable,
    // Encodings: a book of another one, a conversion refused, a merge of
    // books in different ones
    EncodingDiffers,
    TheMemo,
    TheTemplate,
    NotConverted,
    NotConvertedBadBytes,
    NotConvertedChangedMeanwhile,
    MixedEncodings,
    EncodingOfFile,
    ListSeparator,
    // Merge conflicts and the sides of a merge named by --name
    BothChanged,
    BothAdded,
    OursChangedTheirsDeleted,
    OursDeletedTheirsChanged,
    TemplateChanged,
    UnreadTailChanged,
    BaseSide,
    OursSide,
    TheirsSide,
    // Export and import
    ExportOverBook,
    ImportRefused,
    SourceRow,
    SourceTemplate,
    SourceNotUtf8,
    SourceNotJson,
    SourceNoMemoList,
    SourceUnclosedQuote,
    SourceTextAfterQuote,
    SourceBackslashAtEnd,
    SourceUnknownEscape,
    SourceTooManyFields,
    SourceNotMemoObject,
    SourceNotString,
    SourceNoHeadword,
    SourceHeadword,
    SourceContent,
    Imported,
    TemplateImported,
    TemplateImportedAsMemo,
    // check's report
    RecordsRead,
    Memos,
    DuplicatesCount,
    TemplateLabel,
    TemplateFound,
    TemplateNone,
    InvalidBytes,
    EncodingLabel,
    WithByteOrderMark,
    EarlierTemplates,
    CrLineEnds,
    UnreadBytes,
    // A failure about a file: the name, the message and the reason
    FileFailure,
    // The romaji dictionary that did not load: its file, the reason and the
    // folder of the package it comes from
    RomajiDictionaryFailure,
    NotRomajiDictionary,
    Count
};

// The text in the language in use, "%1" to "%4" in it replaced by `args`
// in turn.
std::string Say(Text text, std::initializer_list<std::string_view> args = {});

// The help of --help.
const char* Help();

// What the memo file cannot hold, said of `what` ("the headword") or of a
// line of the content: the core's text in Japanese, its twin in English.
std::string FlawRefusal(std::string_view what, memo_format::Flaw flaw);

// A failure about a file, naming `shown` (the file as the user knows it).
std::string FileFailureText(const std::string& shown, const file_error& e);

// Why bmemo find --romaji has no dictionary to search with.
std::string RomajiFailureText(const RomajiLoadFailure& failure);

// A book that cannot be written, as its memo `headword` (as the terminal
// shows it) would read back as the template.
std::string UnwritableText(const std::string& shown, const book_unwritable& e,
                           std::string_view headword);

}  // namespace bmemo
