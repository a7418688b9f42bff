// The real bmemo speaks Japanese under a Japanese messages locale and English
// otherwise, a whole line in one language.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RunBmemo.h"
#include "TestSupport.h"
#include "support/Message.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kJapanese = {"LC_ALL=ja_JP.UTF-8", "LANGUAGE"};
const std::vector<std::string> kEnglish = {"LC_ALL=C.UTF-8", "LANGUAGE"};

// Whether the UTF-8 text holds a Japanese character: kana, kanji, the
// Japanese punctuation or a full-width form.
bool HasJapanese(const std::string& text) {
    // Decodes UTF-8 by hand: the lead byte gives the length n and its payload bits, and each
    // following byte adds six bits. For example, E3 81 82 gives n=3 and c=0x03, then 0xC1, then
    // 0x3042, which falls in the first range below.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = text[i];
        char32_t c = lead;
        std::size_t n = 1;
        if (lead >= 0xF0) {
            n = 4, c = lead & 0x07;
        } else if (lead >= 0xE0) {
            n = 3, c = lead & 0x0F;
        } else if (lead >= 0xC0) {
            n = 2, c = lead & 0x1F;
        }
        // The bound `i + k < text.size()` stops a sequence cut short at the end of the text from
        // reading past it. The partial value is then tested as it is, and `i += n` ends the loop.
        for (std::size_t k = 1; k < n && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // These are the Unicode blocks of CJK punctuation with hiragana and katakana, the unified
        // ideographs, and half- and full-width forms. Half-width katakana count as well.
        if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
            (c >= 0xFF00 && c <= 0xFFEF)) {
            return true;
        }
        // A stray continuation byte (0x80–0xBF) takes the n=1 path with c below 0xC0, so it never
        // counts as Japanese.
        i += n;
    }
    return false;
}

// Splits on runs of whitespace by stream extraction, so no word is ever empty.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// An empty word is never "all of" a class, so `AllOf("", Lower)` is false.
bool AllOf(const std::string& word, bool (*in)(char)) {
    return !word.empty() && std::all_of(word.begin(), word.end(), in);
}
// ASCII only: the bytes of a multibyte UTF-8 character are never letters here.
bool Lower(char c) {
    return c >= 'a' && c <= 'z';
}
bool Upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool OptionChar(char c) {
    return Lower(c) || c == '-';
}

// A command line ("bmemo list FILE") or an option ("--name PATH") as it is
// typed, in either language.
bool IsCommandLine(const std::string& line) {
    // A line with a Japanese character is never a command line, so a Japanese message that quotes
    // "bmemo ..." is still checked.
    const std::vector<std::string> w = Words(line);
    if (HasJapanese(line) || w.empty()) {
        return false;
    }
    // The word "'bmemo" covers a line that opens with a quoted command.
    if (w[0] == "bmemo" || w[0] == "git" || w[0] == "'bmemo") {
        return true;
    }
    // An option line has one dash-word of lower-case letters and '-', plus at most one
    // all-upper-case word. "--name PATH" passes, while "--name path" or longer prose starting with
    // '-' is still checked. `w[0][0]` exists because words are never empty.
    return w[0][0] == '-' && AllOf(w[0], OptionChar) && w.size() <= 2 &&
           (w.size() == 1 || AllOf(w[1], Upper));
}

// Whether the line holds an English phrase: three words of lower-case
// letters in a row.
bool HasEnglishPhrase(const std::string& line) {
    // `run` counts consecutive words of two or more lower-case letters, and any other word resets
    // it. In "the memo is", the third word makes run 3. In "a memo is", "a" is too short, so the
    // run stays at 2. A word with punctuation, such as "found,", also resets it.
    int run = 0;
    for (const std::string& word : Words(line)) {
        run = word.size() >= 2 && AllOf(word, Lower) ? run + 1 : 0;
        if (run == 3) {
            return true;
        }
    }
    return false;
}

// Every line of `text` is wholly in the language: a Japanese line holds a
// Japanese character and no English phrase (three words in a row), an
// English line no Japanese character. Empty lines and command lines are in
// neither.
void ExpectLanguage(const std::string& text, bool japanese) {
    // `getline` yields no empty last line after a final '\n`. Non-fatal EXPECTs report every
    // offending line, not just the first.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || IsCommandLine(line)) {
            continue;
        }
        if (japanese) {
            EXPECT_TRUE(HasJapanese(line)) << "not Japanese: " << line;
            EXPECT_FALSE(HasEnglishPhrase(line)) << "English inside: " << line;
        } else {
            EXPECT_FALSE(HasJapanese(line)) << "Japanese inside: " << line;
        }
    }
}

// The fixture runs the real program with the given environment, `io` and an input that defaults to
// empty.
class BmemoLanguage : public ::testing::Test {
  protected:
    BmemoResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::string& input = "") {
        return RunBmemo(args, input, io, "", {}, env);
    }

    // `dir` is declared before `book`, so it exists when `book`'s initializer joins its path.
    TempDir dir, io;
    std::string book = dir / "memo.txt";
};

// A few commands of a day, each in both languages: the exit status is the
// same, every line is in the one language, and the text says what it must.
TEST_F(BmemoLanguage, EveryLineInOneLanguage) {
    const std::string odd = dir / "odd.txt", twice = dir / "twice.txt", marked = dir / "marked.txt";
    const std::string base = dir / "base.txt", ours = dir / "ours.txt", theirs = dir / "theirs.txt";
    // The day's book: CR LF line ends, a template record "T>t" and one memo "apple". It is written
    // again before every run.
    WriteBytes(book, "T>t\r\nx\r\n\r\napple\r\nred\r\n\r\n");
    // After the 0x1A are four bytes, "tail". The records before it take 8 bytes (a CR LF, x CR LF,
    // CR LF), hence "4 (at offset 8)".
    WriteBytes(odd, "a\r\nx\r\n\r\n\x1Atail");
    // Headword A appears twice, so list warns about duplicates.
    WriteBytes(twice, "A\nx\n\nA\ny\n\n");
    // Deleting "0" would leave only memos whose headwords begin with "T>", which the format reads
    // as a template.
    WriteBytes(marked, "T>t\nx\n\n0\nzero\n\nT>x\ny\n\n");
    const std::string readOnly = dir / "read-only.txt";
    WriteBytes(readOnly, "apple\nred\n\n");
    ::chmod(readOnly.c_str(), 0444);
    const std::string locked = dir / "locked.txt";
    WriteBytes(locked, "apple\nred\n\n");
    // A directory stands where the lock file must be created, so the save fails with "Is a
    // directory".
    fs::create_directory(dir / ".locked.txt.lock");  // a lock file that cannot be one
    // Both sides change apple's content from red, giving a conflict with exit status 3.
    WriteBytes(base, "apple\r\nred\r\n\r\n");
    WriteBytes(ours, "apple\r\ngreen\r\n\r\n");
    WriteBytes(theirs, "apple\r\nblue\r\n\r\n");
    const std::string utf8 = dir / "utf8.txt";
    // The strawberry is outside CP932. This makes check report UTF-8, makes resave --encoding
    // cp932 refuse, and makes the merge with Shift_JIS base and ours refuse.
    WriteBytes(utf8, "x\r\n🍓\r\n\r\n");
    const std::string refused = dir / "refused.csv", imported = dir / "imported.json";
    // Row 3 holds a character CP932 cannot hold, so import refuses.
    WriteBytes(refused, "a,1\nb,2\nc,🍓\n");
    // The book already has apple with "red", so this "green" is kept as a second apple: 0 added, 1
    // kept twice.
    WriteBytes(imported, R"({"memos": [{"headword": "apple", "content": "green"}]})");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string english;                // standard output and error hold these
        std::string japanese;               // in the two languages
        bool data = false;                  // standard output holds the book's data, no text
        std::vector<std::string> env = {};  // more changes to the environment
    };
    const Case cases[] = {
        {{"--help"}, "", 0, "Usage: bmemo", "使用法: bmemo"},
        {{"frobnicate", book}, "", 2, "unknown command frobnicate", "frobnicate は不明なコマンド"},
        {{"merge", "--name", "x", book}, "", 2, "wrong number of arguments", "引数の数が違います"},
        {{"list", "--name", "x", book}, "", 2, "for bmemo merge only", "bmemo merge だけ"},
        {{"list", "--romaji", book}, "", 2, "for bmemo find only", "bmemo find だけ"},
        {{"find", "--romaji", book, "ame"},
         "",
         1,
         "the romaji dictionary cannot be read (No such file or directory)",
         "ローマ字の辞書を読み込めません",
         false,
         {"MEMO_ROMAJI_DICTIONARY=" + (dir / "no-dictionary")}},
        {{"set", book, "fig"},
         "a\n\nb\n",
         1,
         "line 2 of the content is empty",
         "内容の 2 行目: " + Message(MessageId::EmptyLine)},
        {{"set", book, "fig"},
         "ok\n😀\n",
         1,
         "line 2 of the content holds U+1F600 (😀), which CP932",
         "内容の 2 行目に CP932 (Shift-JIS) で表せない文字 U+1F600 (😀)"},
        {{"set", book, "a\nb"}, "x\n", 1, "the headword holds a line break", "見出し語: "},
        {{"set", book, ""}, "x\n", 1, "the headword is empty", Message(MessageId::NoHeadword)},
        {{"show", book, "nothing"},
         "",
         1,
         "there is no memo with the headword \"nothing\"",
         "見出し語「nothing」のメモはありません。"},
        {{"list", dir / "missing.txt"},
         "",
         1,
         "missing.txt: cannot be opened (No such file or directory)",
         "missing.txt: " + Message(MessageId::CannotOpen) + "（"},
        {{"delete", marked, "0"},
         "",
         1,
         "the headwords of all memos begin with \"T>\", so the memo \"T>x\"",
         "メモ「T>x」"},
        {{"set", readOnly, "fig"},
         "x\n",
         1,
         "read-only.txt: not saved (the file is read-only)",
         "read-only.txt: " + Message(MessageId::NotSaved) + "（このファイルは読み取り専用です。）"},
        {{"set", locked, "fig"},
         "x\n",
         1,
         "locked.txt: not saved (the lock file .locked.txt.lock that keeps saves apart cannot be "
         "created in this folder: Is a directory)",
         "同時の保存を防ぐロックファイル .locked.txt.lock をこのフォルダーに作成できません"},
        {{"list", twice},
         "",
         0,
         "duplicate headwords",
         Message(MessageId::DuplicateHeadwords),
         true},
        {{"check", book},
         "",
         0,
         "records read: 2\nmemos: 1\nduplicates merged: 0\ntemplate: found\n",
         "読んだレコード: 2\nメモ: 1\nまとめた重複: 0\nテンプレート: あり\n"},
        {{"check", odd}, "", 1, "unread bytes after 0x1A: 4 (at offset 8)", "位置 8"},
        {{"check", utf8}, "", 0, "encoding: UTF-8\n", "文字コード: UTF-8\n"},
        {{"resave", "--encoding", "cp932", utf8, dir / "out.txt"},
         "",
         1,
         "not converted to Shift_JIS, as the memo \"x\" holds U+1F353 (🍓)",
         "Shift_JIS に変換できません。メモ「x」に Shift_JIS で表せない文字 U+1F353 (🍓)"},
        {{"set", "--encoding", "utf-8", book, "fig"},
         "x\n",
         1,
         "is a Shift_JIS book, and --encoding utf-8 does not convert it",
         "は Shift_JIS のメモファイルで、--encoding utf-8 では変換しません。"},
        {{"merge", base, ours, utf8, dir / "out.txt"},
         "",
         1,
         "the books to merge are not all in one encoding",
         "マージするメモファイルの文字コードがそろっていません"},
        {{"export", book}, "", 2, "needs --format", "--format が必要です"},
        {{"import", book, refused},
         "",
         1,
         "refused.csv: not imported, as row 3 holds U+1F353 (🍓)",
         "refused.csv: インポートできません。3 行目に CP932 (Shift-JIS) で表せない文字 U+1F353"},
        {{"import", book, imported},
         "",
         0,
         "0 memo(s) added, 0 already there, 1 kept twice",
         "追加したメモ 0 件、同じ内容で既にあったメモ 0 "
         "件、二つ目として番号「(2)」を付けて残したメモ "
         "1 件"},
        {{"merge", "--name", "memo.txt", base, ours, theirs, dir / "out.txt"},
         "",
         3,
         "conflict: memo.txt: \"apple\" changed on both sides",
         "競合: memo.txt: 「apple」が両方で変更されました。"},
    };
    // Each case runs in English, then in Japanese, and both must give the same status.
    for (const Case& c : cases) {
        for (const bool japanese : {false, true}) {
            SCOPED_TRACE(testing::PrintToString(c.args) + (japanese ? " ja" : " en"));
            // Writing commands such as import change the book. Rewriting it keeps the second
            // language's run on the same input: without this, the Japanese import would find
            // "apple(2)" already there.
            WriteBytes(book, "T>t\r\nx\r\n\r\napple\r\nred\r\n\r\n");
            // The case's extra variables come after the locale, so they add to it without
            // replacing it.
            std::vector<std::string> env = japanese ? kJapanese : kEnglish;
            env.insert(env.end(), c.env.begin(), c.env.end());
            const BmemoResult r = Run(c.args, env, c.input);
            EXPECT_EQ(r.status, c.status) << r.err;
            const std::string expected = japanese ? c.japanese : c.english;
            // Only a substring is required, searched in both streams together, since a text may go
            // to either one.
            EXPECT_NE((r.out + r.err).find(expected), std::string::npos) << r.out << r.err;
            // For `data` cases, standard output holds headwords such as "A", which has no Japanese
            // character and would fail the Japanese check.
            if (!c.data) {
                ExpectLanguage(r.out, japanese);
            }
            ExpectLanguage(r.err, japanese);
        }
    }
}

// The messages locale is the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty; LC_COLLATE and LANGUAGE do not choose it.
TEST_F(BmemoLanguage, TheMessagesLocaleChooses) {
    struct Case {
        std::vector<std::string> env;
        bool japanese;
    };
    // Every case starts from these five names, each of which could bear on the language, and
    // appends its own settings. The empty case therefore shows the default is English.
    const std::vector<std::string> none = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE",
                                           "LC_COLLATE"};
    // Traces: "LC_ALL=" is set but empty, so LANG decides (Japanese). "LC_MESSAGES=C" comes before
    // LANG, so the result is English even with a Japanese LANG. LANGUAGE alone never gives
    // Japanese.
    const Case cases[] = {
        {{"LC_ALL=ja_JP.UTF-8"}, true},
        {{"LC_ALL=ja"}, true},
        {{"LC_MESSAGES=ja_JP.UTF-8", "LANG=C"}, true},
        {{"LC_ALL=", "LANG=ja_JP.UTF-8"}, true},
        {{"LC_ALL=C.UTF-8", "LANG=ja_JP.UTF-8"}, false},
        {{"LC_MESSAGES=C", "LANG=ja_JP.UTF-8"}, false},
        {{"LC_ALL=POSIX"}, false},
        {{"LANG=en_US.UTF-8"}, false},
        {{"LC_COLLATE=ja_JP.UTF-8"}, false},
        {{"LANGUAGE=ja", "LANG=C"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.env));
        std::vector<std::string> env = none;
        env.insert(env.end(), c.env.begin(), c.env.end());
        // With no arguments bmemo gives exit status 2, and its message is the first line of
        // standard error in the chosen language.
        const BmemoResult r = Run({}, env);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.starts_with(c.japanese ? "bmemo: コマンドが指定されていません。\n"
                                                 : "bmemo: no command given\n"))
            << r.err;
    }
}

}  // namespace
