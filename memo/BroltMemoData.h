#pragma once

// The in-memory memo book: every memo (headword and content, bytes in the
// book's encoding: Shift-JIS or UTF-8) in the collation order of the user's
// locale, and the template pair.
//
// A million memos must load, sort and search fast and fit in little more
// memory than their file, so each memo is one block holding its collation
// key, headword and content, and the store is a vector of them sorted by
// key: lookups compare cached keys as bytes, and views index it. The blocks
// of a book read from a file lie side by side in the store's arena
// (RecordArena.h); a memo changed later gets one of its own.
//
// Only one thread uses a store. A search on another thread reads a
// MemoSnapshot of it (MemoSnapshot.h); a load on another thread goes into a
// store of its own, which then takes the place of the old one (Swap).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memo/MatchMode.h"
#include "memo/RecordArena.h"
#include "support/LargeMemory.h"
#include "support/TextEncoding.h"

class HeldMemo;
class MemoSnapshot;

// What LoadFromFile met, for reports such as `bmemo check`.
struct MemoLoadReport {
    std::size_t records = 0;     // records read, template records included
    std::size_t duplicates = 0;  // records merged into an earlier memo
    bool templateFound = false;
    // Template records before the last one, which is the template: each
    // stays as a memo whose headword is its whole first line ("T>...").
    std::size_t templatesKept = 0;
    // The file's line ends are CR alone (it holds no LF before its 0x1A):
    // read with CR as the line end; a save writes CR LF.
    bool crLineEnds = false;
    // Signs of a file that is not a memo book. The texts keep such bytes as
    // read, and a save writes them back unchanged.
    std::size_t nulBytes = 0;
    std::size_t invalidBytes = 0;  // not valid in the book's encoding
    // The encoding the file was read in, and whether it began with UTF-8's
    // byte-order mark.
    TextEncoding encoding = TextEncoding::Cp932;
    bool byteOrderMark = false;
    // Bytes after the 0x1A that ended the input: not read as memos, but kept
    // as the store's unread tail, which a save writes back as it is.
    std::uint64_t unreadBytes = 0;
    std::int64_t endMark = -1;  // the file offset of that 0x1A; -1 for none

    bool Suspicious() const { return nulBytes > 0 || invalidBytes > 0 || unreadBytes > 0; }
};

class BroltMemoData {
  public:
    BroltMemoData();
    ~BroltMemoData();
    BroltMemoData(const BroltMemoData&) = delete;
    BroltMemoData& operator=(const BroltMemoData&) = delete;

    bool Exists(std::string_view headword) const;
    // The stored content; empty for a headword that is not stored. The view
    // stays valid until that memo is changed or erased, or the store cleared.
    std::string_view Content(std::string_view headword) const;
    // Replaces the content of a stored headword (its bytes stay as first
    // stored) or inserts a new memo at its collation place.
    void SetMemo(std::string_view headword, std::string_view content);
    std::size_t EraseMemo(std::string_view headword);
    // The same with the headword's collation key given (KeyAt, or its
    // CollationKey in the store's encoding under the collation in force):
    // a headword of megabytes is not keyed again.
    void SetMemoWithKey(std::string_view key, std::string_view headword, std::string_view content);
    std::size_t EraseMemoWithKey(std::string_view key);
    // The memo at `i`, kept whole for as long as the HeldMemo lives, also
    // after it leaves the store, and shared rather than copied where it
    // can be: a memo of megabytes then costs nothing to keep.
    HeldMemo HoldMemoAt(std::size_t i);
    // Puts a held memo at its key's place (replacing a memo of the same key),
    // its record shared. Its key must be the collation key in force (as
    // KeyAt's are); raises std::invalid_argument for an empty HeldMemo.
    void PutMemo(const HeldMemo& memo);

    // The encoding of every text of the store (and of texts passed to it),
    // and whether its file begins with UTF-8's byte-order mark. A store
    // begins as Shift-JIS; a load takes the file's.
    TextEncoding Encoding() const { return encoding; }
    bool ByteOrderMark() const { return byteOrderMark; }
    // Declares the encoding of an empty store (a new book); raises
    // std::logic_error when it holds memos or a template.
    void SetEncoding(TextEncoding to, bool withByteOrderMark = false);
    // Converts every text (memos, template) to `to`. When one holds a
    // character `to` cannot hold, or bytes not valid in the encoding now,
    // nothing changes and false is returned with the memo's headword (in
    // the present encoding) in `refused` and the character in `bad`. The
    // unread tail stays as it is.
    bool ConvertTo(TextEncoding to, bool withByteOrderMark, std::string* refused = nullptr,
                   cp932::Unencodable* bad = nullptr);

    const std::string& TemplateHeadword() const { return templateHeadword; }
    const std::string& TemplateContent() const { return templateContent; }
    void SetTemplate(std::string_view headword, std::string_view content);

    // The bytes after the 0x1A that ended the input of the file read, as
    // they were: never decoded, never a memo. The writer puts them back
    // after the last record, behind one 0x1A, so that a save keeps what the
    // reader did not read. Empty for a new book (and for a file whose 0x1A
    // is its last byte: a lone end mark holds nothing to keep).
    const std::string& UnreadTail() const { return unreadTail; }
    void SetUnreadTail(std::string_view tail);

    // Appends, in store order, every headword whose headword or content
    // holds `text` (all of them for an empty text), by the rule of
    // MemoSearch.h: a match begins at a character boundary, bytes compare
    // exactly (or, loosely, characters compare folded: LooseSearch.h), and
    // the cost is linear in the book's size. True when the list is non-empty
    // afterwards.
    bool FindMemos(std::string_view text, std::vector<std::string>& headwords,
                   const MatchRule& rule = {}) const;
    // The same, as store positions.
    void FindMemoIndexes(std::string_view text, std::vector<std::size_t>& positions,
                         const MatchRule& rule = {}) const;

    // The memos as they are now, for reading on another thread while this
    // store goes on changing (MemoSnapshot.h). Costs a copy of the list of
    // memos (8 bytes a memo), not of their texts.
    MemoSnapshot Snapshot() const;
    // Changes with every change of the memos, and only then (the template
    // and the unread tail do not count); never the same for two stores. A snapshot with the
    // store's revision has the store's memos at the same positions.
    std::uint64_t Revision() const { return revision; }

    // Exchanges the whole contents of two stores; cannot fail. A book loaded
    // into a store of its own on another thread takes the place of the old
    // one this way, which the other store then holds (to be freed anywhere).
    void Swap(BroltMemoData& other) noexcept;

    // Empties the store: no memos, no template, no unread tail; Shift-JIS. Raises only
    // while a snapshot is alive and memory runs out, and then changes
    // nothing.
    void Clear();

    // Makes every memo's collation key afresh, with the collation now in
    // force (see SetNumericOrdering), and puts the memos in that order. On
    // failure nothing changes.
    void Rekey();

    // Replaces the whole store by a memo file; returns the duplicate count.
    // On failure nothing changes and a file_error with message 13 (cannot
    // open, or not a regular file) or 14 (read error) is raised; a pipe or
    // device is refused at once, never waited on. A large book is read by
    // as many threads as there are cores. Any thread may load a store that
    // no other thread uses meanwhile: a window loads into a store of its own
    // on another thread and then swaps it in (BroltMemoDoc::Adopt).
    std::size_t LoadFromFile(const std::string& path, MemoLoadReport* report = nullptr);
    // Writes the store to the file through the safe save (SafeSave.h), with
    // no backup. Any failure raises; none is reported as success.
    void SaveToFile(const std::string& path) const;
    // Writes the memo file to an open descriptor; raises os_error on failure.
    // With `toDisk` (the caller flushes the file to disk next) the device
    // starts writing while the rest is still being produced.
    void WriteTo(int fd, bool toDisk = false) const;

    // Positional access in store order, for views over large books.
    std::size_t Count() const { return memos.size(); }
    std::string_view HeadwordAt(std::size_t i) const;
    std::string_view ContentAt(std::size_t i) const;
    std::string_view KeyAt(std::size_t i) const;  // its collation key
    // Position of the memo with this headword (collation-equal), or npos.
    std::size_t IndexOf(std::string_view headword) const;
    // Position of the memo with this collation key, or npos.
    std::size_t IndexOfKey(std::string_view key) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // One block per memo: collation key, headword, content.
    class Record;
    // A list of memos; a large book's lies on huge pages (LargeMemory.h).
    using RecordVector = std::vector<Record*, LargeAllocator<Record*>>;
    // Memos let go of while snapshots may read them (MemoRecord.h).
    struct Retired;

  private:
    // First position whose key is not less than `key`.
    std::size_t LowerBound(std::string_view key) const;
    // Where a memo of `key` goes, with room made for it; then Put sets it
    // there (in place of the memo of that key, if any), and cannot fail.
    struct Place {
        std::size_t index;
        bool replace;
    };
    Place PlaceFor(std::string_view key);
    void Put(Place at, Record* r) noexcept;
    // Takes `sorted` and the arena that holds those of its records made in one.
    void ReplaceAll(RecordVector&& sorted, RecordArena&& room, std::string&& tmplHeadword,
                    std::string&& tmplContent, std::string&& tail);
    // A memo leaves the store: freed, or kept for the snapshots that may read
    // it. Before a change that lets `count` memos go (or the whole list),
    // PrepareRetire makes room for them, so that letting go cannot fail.
    void PrepareRetire(std::size_t count, bool whole);
    void Retire(Record* r) noexcept;
    void RetireAll() noexcept;
    void Changed() noexcept;

    RecordVector memos;  // owned, ascending by collation key, unique keys
    RecordArena arena;   // the room of the memos a load or a conversion made
    std::string templateHeadword;
    std::string templateContent;
    std::string unreadTail;
    TextEncoding encoding = TextEncoding::Cp932;
    bool byteOrderMark = false;
    std::uint64_t revision;
    // Where memos go that snapshots may still read; expired when none may.
    mutable std::weak_ptr<Retired> retired;
};
