// bmemo: reads and edits memo books from the command line.

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "memo/BookExport.h"
#include "support/TextEncoding.h"

#include "Commands.h"
#include "Texts.h"

namespace {

using bmemo::Say;
using bmemo::Text;
using bmemo::UsageError;

// Prints the usage heading, then one synopsis line per entry of Commands() in that order, each
// showing --raw before the command name, then the hint to try --help.
void PrintUsage(std::ostream& out) {
    out << Say(Text::UsageHeading) << '\n';
    for (const bmemo::Command& command : bmemo::Commands()) {
        out << "  bmemo [--raw] " << command.name << ' ' << command.arguments << '\n';
    }
    out << Say(Text::TryHelp) << '\n';
}

// Sorts the arguments in one pass into options and plain words. The first word picks the command;
// the remaining words are checked against its count and each option given against what it accepts,
// and then the command runs. Every misuse throws UsageError, which main turns into exit status 2.
int Run(int argc, char** argv) {
    bool raw = false;
    bool loose = false;
    bool romaji = false;
    // A lone "--" clears this flag. After it every argument, even "--help" or one starting with
    // '-', is a plain word.
    bool options = true;
    std::optional<std::string> name;
    std::optional<TextEncoding> encoding;
    // Both the "--encoding X" and "--encoding=X" forms go through here. A later one overwrites an
    // earlier one.
    const auto takeEncoding = [&encoding](std::string_view value) {
        TextEncoding parsed;
        if (!text_encoding::Parse(value, parsed)) {
            throw UsageError(Say(Text::UnknownEncoding, {value}));
        }
        encoding = parsed;
    };
    std::optional<BookFormat> format;
    const auto takeFormat = [&format](std::string_view value) {
        BookFormat parsed;
        if (!book_exchange::ParseFormat(value, parsed)) {
            throw UsageError(Say(Text::UnknownFormat, {value}));
        }
        format = parsed;
    };
    bmemo::Arguments words;
    // The loop starts at 1 to skip the program name in argv[0].
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            std::cout << bmemo::Help();
            return 0;
        } else if (options && arg == "--version") {
            std::cout << "bmemo " MEMO_VERSION "\n";
            return 0;
        } else if (options && arg == "--raw") {
            raw = true;
        } else if (options && arg == "--loose") {
            loose = true;
        } else if (options && arg == "--romaji") {
            romaji = true;
        } else if (options && arg == "--name") {
            // An option with a value that comes last on the line has nothing to take, so "bmemo
            // merge a b c --name" is refused rather than read past argv.
            if (i + 1 == argc) {
                throw UsageError(Say(Text::OptionNeedsValue, {arg}));
            }
            name = argv[++i];
        } else if (options && arg.starts_with("--name=")) {
            // 7 is the length of "--name=", so "--name=ours" gives "ours". "--name=" gives an
            // empty name, which still counts as given.
            name = arg.substr(7);
        } else if (options && arg == "--encoding") {
            if (i + 1 == argc) {
                throw UsageError(Say(Text::OptionNeedsValue, {arg}));
            }
            takeEncoding(argv[++i]);
        } else if (options && arg.starts_with("--encoding=")) {
            // 11 is the length of "--encoding=".
            takeEncoding(arg.substr(11));
        } else if (options && arg == "--format") {
            if (i + 1 == argc) {
                throw UsageError(Say(Text::OptionNeedsValue, {arg}));
            }
            takeFormat(argv[++i]);
        } else if (options && arg.starts_with("--format=")) {
            // 9 is the length of "--format=".
            takeFormat(arg.substr(9));
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            throw UsageError(Say(Text::UnknownOption, {arg}));
        } else {
            words.emplace_back(arg);
        }
    }
    if (words.empty()) {
        throw UsageError(Say(Text::NoCommand));
    }
    // The name is copied before the erase removes it; the words left over are the command's
    // arguments.
    const std::string commandName = words.front();
    words.erase(words.begin());
    for (const bmemo::Command& command : bmemo::Commands()) {
        if (commandName == command.name) {
            // The command takes from count to count + optional words. With count 1 and optional 1,
            // one or two words pass, and zero or three are refused.
            if (words.size() < command.count || words.size() > command.count + command.optional) {
                throw UsageError(Say(Text::WrongArguments, {command.name, command.arguments}));
            }
            if (name && !command.named) {
                throw UsageError(Say(Text::NameOnlyForMerge));
            }
            // --loose is allowed exactly where --romaji is, both being checked against the same
            // romaji flag.
            if (loose && !command.romaji) {
                throw UsageError(Say(Text::LooseOnlyForFind));
            }
            if (romaji && !command.romaji) {
                throw UsageError(Say(Text::RomajiOnlyForFind));
            }
            if (encoding && !command.encoding) {
                throw UsageError(Say(Text::EncodingOnlyForSetResaveImport));
            }
            if (format && !command.format) {
                throw UsageError(Say(Text::FormatOnlyForExportAndImport));
            }
            // When --name is absent, the command gets an empty name.
            bmemo::Context context{bmemo::TerminalText(raw),     std::cin, std::cout, std::cerr,
                                   name.value_or(std::string()), romaji};
            context.loose = loose;
            context.encoding = encoding;
            context.format = format;
            // The command reports failure through context.status. Any exception it throws reaches
            // main.
            command.run(context, words);
            return context.status;
        }
    }
    throw UsageError(Say(Text::UnknownCommand, {commandName}));
}

}  // namespace

int main(int argc, char** argv) {
    // Unsyncing makes the C++ streams independent of C stdio, so all output has to go through the
    // streams.
    std::ios::sync_with_stdio(false);
    // The language is chosen before Run, so that even the first usage error is worded in it.
    bmemo::UseLanguage(bmemo::MessagesLanguage());
    int status;
    try {
        status = Run(argc, argv);
    } catch (const bmemo::UsageError& e) {
        std::cerr << "bmemo: " << e.what() << '\n';
        PrintUsage(std::cerr);
        return 2;
    } catch (const std::exception& e) {
        // Flushing standard output before writing the error keeps the output the command already
        // produced ahead of the error on a shared terminal.
        std::cout.flush();
        std::cerr << "bmemo: " << e.what() << '\n';
        return 1;
    }
    // Output that did not arrive is a failure, not a success.
    if (!std::cout.flush()) {
        // For example, a full disk or a closed pipe turns an otherwise successful run into status
        // 1.
        std::cerr << "bmemo: " << Say(Text::OutputNotWritten) << '\n';
        return 1;
    }
    return status;
}
