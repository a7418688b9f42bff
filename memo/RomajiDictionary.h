#pragma once

// The dictionary that turns a text typed in romaji into a pattern for the
// words it may mean: "kensaku" matches 検索, けんさく and ケンサク. Built on
// C/Migemo's dictionary files (Debian's cmigemo-common), in their UTF-8
// form; the patterns are PCRE2 syntax (RomajiSearch.h compiles them).
//
// Loading reads several megabytes and takes a few hundred milliseconds, so
// a window loads it off its own thread. Pattern may be called from any
// thread: the migemo engine is not thread-safe, and calls take turns. The
// patterns made are kept (a few hundred of them), so that a text typed again
// costs nothing.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// Why a dictionary did not load.
struct RomajiLoadFailure {
    std::string file;  // the file that could not be used
    int code = 0;      // the system's error number; 0 when the file was read
                       // but holds no UTF-8 migemo dictionary
};

class RomajiDictionary {
  public:
    // Where Debian's cmigemo-common puts the UTF-8 dictionary.
    static constexpr const char* kDefaultDirectory = "/usr/share/cmigemo/utf-8";

    // The folder to load from: the one the environment variable
    // MEMO_ROMAJI_DICTIONARY names where it is set and not empty (a
    // dictionary of one's own, or none for a test), else kDefaultDirectory.
    static std::string Directory();

    // Loads migemo-dict and the romaji, katakana and full-width tables beside
    // it (roma2hira.dat, hira2kata.dat, han2zen.dat) from `directory`. Null
    // when one is missing or unreadable, with the reason in `failure` when
    // given.
    static std::shared_ptr<RomajiDictionary> Load(const std::string& directory = kDefaultDirectory,
                                                  RomajiLoadFailure* failure = nullptr);

    ~RomajiDictionary();
    RomajiDictionary(const RomajiDictionary&) = delete;
    RomajiDictionary& operator=(const RomajiDictionary&) = delete;

    // Makes the patterns of the single letters "a" to "z" and "A" to "Z" now:
    // the first thing typed, and the slowest to make (tens of milliseconds
    // for "c", "S" or "k"). A window calls it right after loading, on the
    // same thread; a search of one text has no need of it.
    void PrepareLetters() const;

    // A PCRE2 pattern (UTF-8, for a caseless match) of what `text` (UTF-8)
    // may mean read as romaji, which also matches the text as it is typed
    // (kana, kanji, digits, any punctuation). Empty for an empty text.
    std::string Pattern(std::string_view text) const;

  private:
    struct Engine;
    explicit RomajiDictionary(std::unique_ptr<Engine> engine);

    // Migemo's pattern of a text (UTF-8, no NUL), or empty.
    std::string Query(const std::string& query) const;

    mutable std::mutex mutex;  // the engine serves one call at a time
    std::unique_ptr<Engine> engine;
    mutable std::unordered_map<std::string, std::string> made;  // query -> Query
};
