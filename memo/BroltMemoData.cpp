/*
 * Keeps a book's memos as a vector of record pointers sorted by collation key; each record is one
 * block holding a header followed by the key, headword and content bytes. A record lives either in
 * an arena, which frees it along with every other record in it, or in a block of its own with an
 * owner count. Edits first make room (PlaceFor, PrepareRetire), where a failure leaves the book as
 * it was, and then put the record in with noexcept steps (Put, Retire). A replaced or erased
 * record is handed to the Retired holder shared with the latest snapshot rather than freed, so a
 * search running on a snapshot can still read it. Whole-book rebuilds (ConvertTo, Rekey) fill a
 * new sorted list in a fresh arena and swap it in through ReplaceAll.
 */
#include "memo/BroltMemoData.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "memo/HeldMemo.h"
#include "memo/LooseSearch.h"
#include "memo/LooseUtf8Search.h"
#include "memo/MemoFormat.h"
#include "memo/MemoRecord.h"
#include "memo/MemoSearch.h"
#include "memo/MemoSnapshot.h"
#include "memo/RomajiSearch.h"
#include "support/Collation.h"
#include "support/Cp932.h"
#include "support/GrowVector.h"

// Each of the three lengths must fit the record's 32-bit length fields, else length_error. The
// block is the header plus the bytes: a key of 10, a headword of 6 and a content of 100 bytes need
// sizeof(Record) + 116.
std::size_t BroltMemoData::Record::Size(std::string_view key, std::string_view headword,
                                        std::string_view content) {
    constexpr std::size_t limit = std::numeric_limits<std::uint32_t>::max();
    if (key.size() > limit || headword.size() > limit || content.size() > limit) {
        throw std::length_error("memo text too long");
    }
    return sizeof(Record) + key.size() + headword.size() + content.size();
}

// Lays out key, headword and content back to back, so headword and content form the single run
// that searches scan. A negative oneByteKana scans both texts for one-byte kana; 0 or 1 is taken
// as given, which lets Rekey skip the scan.
BroltMemoData::Record* BroltMemoData::Record::Fill(void* block, std::string_view key,
                                                   std::string_view headword,
                                                   std::string_view content,
                                                   int oneByteKana) noexcept {
    auto* r = new (block) Record;
    r->keyLength = static_cast<std::uint32_t>(key.size());
    r->headwordLength = static_cast<std::uint32_t>(headword.size());
    r->contentLength = static_cast<std::uint32_t>(content.size());
    char* out = r->Bytes();
    std::memcpy(out, key.data(), key.size());
    std::memcpy(out + key.size(), headword.data(), headword.size());
    std::memcpy(out + key.size() + headword.size(), content.data(), content.size());
    r->oneByteKana = oneByteKana >= 0
                         ? oneByteKana != 0
                         : cp932::HasOneByteKana(headword) || cp932::HasOneByteKana(content);
    return r;
}

// A record in its own block, freed by Destroy when its last owner lets go.
BroltMemoData::Record* BroltMemoData::Record::Make(std::string_view key, std::string_view headword,
                                                   std::string_view content) {
    // A memo of megabytes on huge pages: filled page by page it would fault
    // some ten thousand times (a fifth of a second on a virtual machine).
    return Fill(large_memory::Allocate(Size(key, headword, content)), key, headword, content);
}

// Marked as in the arena, so Destroy leaves it alone; the arena frees its memory.
BroltMemoData::Record* BroltMemoData::Record::Make(RecordArena& arena, std::string_view key,
                                                   std::string_view headword,
                                                   std::string_view content) {
    Record* r =
        Fill(arena.Allocate(Size(key, headword, content), alignof(Record)), key, headword, content);
    r->inArena = true;
    return r;
}

BroltMemoData::Record* BroltMemoData::Record::Make(RecordArena& arena, std::string_view key,
                                                   std::string_view headword,
                                                   std::string_view content, bool oneByteKana) {
    Record* r = Fill(arena.Allocate(Size(key, headword, content), alignof(Record)), key, headword,
                     content, oneByteKana ? 1 : 0);
    r->inArena = true;
    return r;
}

void BroltMemoData::Record::Destroy(Record* r) noexcept {
    // The size is read before the destructor runs, because Footprint needs the record's lengths.
    if (r && !r->inArena && r->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::size_t size = r->Footprint();
        r->~Record();
        large_memory::Free(r, size);
    }
}

// The 16-bit count refuses to pass its maximum instead of wrapping to zero, so a caller told false
// must copy the memo. compare_exchange_weak reloads n when another thread changed the count, and
// the maximum is checked again.
bool BroltMemoData::Record::AddOwner() noexcept {
    std::uint16_t n = owners.load(std::memory_order_relaxed);
    do {
        if (n == std::numeric_limits<std::uint16_t>::max()) {
            return false;
        }
    } while (!owners.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
    return true;
}

// Only succeeds where the arena agrees to give up the record's memory. From then on the record has
// one owner and Destroy frees it like one made with its own block.
bool BroltMemoData::Record::LeaveArena(RecordArena& arena) noexcept {
    if (!inArena || !arena.Disown(this, Footprint())) {
        return false;
    }
    inArena = false;
    owners.store(1, std::memory_order_relaxed);
    return true;
}

namespace {

// Frees the records of a list that are not in an arena. Each one is looked
// at, a few ahead of time: after a load in another order than the store's,
// list order is not memory order.
void DestroyAll(const BroltMemoData::RecordVector& records) noexcept {
    using Record = BroltMemoData::Record;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Prefetching kPrefetchAhead records ahead hides the cache misses of the scattered
        // records.
        if (i + Record::kPrefetchAhead < records.size()) {
            __builtin_prefetch(records[i + Record::kPrefetchAhead]);
        }
        Record::Destroy(records[i]);
    }
}

// A process-wide counter, so no two books share a revision and any change yields a number no
// earlier state had; relaxed order suffices because only distinctness counts.
std::uint64_t NextRevision() noexcept {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

BroltMemoData::Retired::~Retired() {
    for (Record* r : records) {
        Record::Destroy(r);
    }
    for (const auto& list : lists) {
        DestroyAll(list);
    }
    // Arena records are still inspected by Destroy (their inArena flag) until the loops above end.
    arenas.clear();  // after the records, which Destroy looks at
}

// A new book takes a revision no other book has.
BroltMemoData::BroltMemoData() : revision(NextRevision()) {}

BroltMemoData::~BroltMemoData() {
    RetireAll();  // into the spare room of `lists`, while snapshots live
}

// Called after every change to the memo list; a snapshot's revision then differs from the book's.
void BroltMemoData::Changed() noexcept {
    revision = NextRevision();
}

// Reserves in the holder so that the noexcept Retire and RetireAll can push_back without
// allocating. Growth at least doubles: with 10 records retired at capacity 10 and count 1, it
// reserves max(11, 20) = 20.
void BroltMemoData::PrepareRetire(std::size_t count, bool whole) {
    if (const auto keep = retired.lock()) {
        if (keep->records.capacity() - keep->records.size() < count) {
            keep->records.reserve(std::max(keep->records.size() + count, 2 * keep->records.size()));
        }
        if (whole) {
            keep->lists.reserve(keep->lists.size() + 2);  // this list, and the spare
            keep->arenas.reserve(keep->arenas.size() + 2);
        }
    }
}

void BroltMemoData::Retire(Record* r) noexcept {
    // Only this thread makes holders, so one that lives now is the one
    // PrepareRetire made room in; one that has gone keeps nothing.
    if (const auto keep = retired.lock()) {
        keep->records.push_back(r);
    } else {
        Record::Destroy(r);
    }
}

// With a live holder the list and non-empty arena move into it whole; with none, nothing can still
// read them and they are freed at once. memos is cleared either way because a moved-from vector is
// not guaranteed empty.
void BroltMemoData::RetireAll() noexcept {
    if (const auto keep = retired.lock()) {
        keep->lists.push_back(std::move(memos));
        if (!arena.Empty()) {
            keep->arenas.push_back(std::move(arena));
        }
    } else {
        DestroyAll(memos);
        arena = RecordArena();
    }
    memos.clear();
}

// The snapshot copies only the pointer list; the records are shared with the book, and the holder
// keeps retired ones alive.
MemoSnapshot BroltMemoData::Snapshot() const {
    MemoSnapshot snapshot;
    snapshot.memos = memos;
    std::shared_ptr<Retired> keep = retired.lock();
    // The holder is reused only while nothing has been retired into it yet. If it has gone or
    // already keeps something, a fresh holder becomes the current one and the old holder is linked
    // to it through newer, since records retired later were also in the older snapshots' lists.
    if (!keep || !keep->records.empty() || !keep->lists.empty()) {
        // Snapshots that share a holder free its memos when the last of them
        // goes: a new one starts with a holder of its own, or typing on with
        // searches that overlap would keep every changed memo for good.
        auto fresh = std::make_shared<Retired>();
        if (keep) {
            keep->newer = fresh;
        }
        retired = fresh;
        keep = std::move(fresh);
    }
    snapshot.keep = std::move(keep);
    snapshot.revision = revision;
    snapshot.encoding = encoding;
    return snapshot;
}

// Exchanges every field, holder included, and gives both books new revisions because both contents
// changed.
void BroltMemoData::Swap(BroltMemoData& other) noexcept {
    memos.swap(other.memos);
    arena.Swap(other.arena);
    templateHeadword.swap(other.templateHeadword);
    templateContent.swap(other.templateContent);
    unreadTail.swap(other.unreadTail);
    std::swap(encoding, other.encoding);
    std::swap(byteOrderMark, other.byteOrderMark);
    retired.swap(other.retired);
    Changed();
    other.Changed();
}

// Binary search over the key-sorted list: the first position whose key is not less than key.
std::size_t BroltMemoData::LowerBound(std::string_view key) const {
    auto it = std::lower_bound(memos.begin(), memos.end(), key,
                               [](const Record* r, std::string_view k) { return r->Key() < k; });
    return static_cast<std::size_t>(it - memos.begin());
}

// Looks the headword up by its collation key in the book's encoding; npos when absent.
std::size_t BroltMemoData::IndexOf(std::string_view headword) const {
    return IndexOfKey(CollationKey(headword, encoding));
}

std::size_t BroltMemoData::IndexOfKey(std::string_view key) const {
    std::size_t i = LowerBound(key);
    return i < memos.size() && memos[i]->Key() == key ? i : npos;
}

std::string_view BroltMemoData::KeyAt(std::size_t i) const {
    return memos.at(i)->Key();
}

bool BroltMemoData::Exists(std::string_view headword) const {
    return IndexOf(headword) != npos;
}

// An absent memo and an empty content both give an empty view; Exists tells them apart. The view
// points into the record, which may be freed once the memo is replaced or erased.
std::string_view BroltMemoData::Content(std::string_view headword) const {
    std::size_t i = IndexOf(headword);
    return i == npos ? std::string_view() : memos[i]->Content();
}

std::string_view BroltMemoData::HeadwordAt(std::size_t i) const {
    return memos.at(i)->Headword();
}

std::string_view BroltMemoData::ContentAt(std::size_t i) const {
    return memos.at(i)->Content();
}

void BroltMemoData::SetMemo(std::string_view headword, std::string_view content) {
    SetMemoWithKey(CollationKey(headword, encoding), headword, content);
}

void BroltMemoData::SetMemoWithKey(std::string_view key, std::string_view headword,
                                   std::string_view content) {
    // PlaceFor makes room and Make allocates before anything changes, so a throw from either
    // leaves the book as it was; Put cannot fail.
    const Place at = PlaceFor(key);
    // A stored headword keeps the bytes it was first stored with.
    Put(at, Record::Make(key, at.replace ? memos[at.index]->Headword() : headword, content));
}

// Returns the sorted position for key and whether a memo with that key is there to replace.
BroltMemoData::Place BroltMemoData::PlaceFor(std::string_view key) {
    const std::size_t i = LowerBound(key);
    const bool replace = i < memos.size() && memos[i]->Key() == key;
    // Room first, so that putting a record there cannot fail.
    if (replace) {
        PrepareRetire(1, false);
    } else {
        reserve_one_more(memos);
    }
    return {i, replace};
}

// The old record is retired, not freed, so snapshots keep reading it. insert cannot reallocate,
// because PlaceFor reserved the slot.
void BroltMemoData::Put(Place at, Record* r) noexcept {
    if (at.replace) {
        Retire(memos[at.index]);
        memos[at.index] = r;
    } else {
        memos.insert(memos.begin() + static_cast<std::ptrdiff_t>(at.index), r);
    }
    Changed();
}

std::size_t BroltMemoData::EraseMemo(std::string_view headword) {
    return EraseMemoWithKey(CollationKey(headword, encoding));
}

// Returns the number of memos erased, 0 or 1; the record goes to the holder like a replaced one.
std::size_t BroltMemoData::EraseMemoWithKey(std::string_view key) {
    std::size_t i = IndexOfKey(key);
    if (i == npos) {
        return 0;
    }
    PrepareRetire(1, false);
    Retire(memos[i]);
    memos.erase(memos.begin() + static_cast<std::ptrdiff_t>(i));
    Changed();
    return 1;
}

// Lends the record itself where it has a block of its own or can take one out of the arena; a
// record sharing an arena block is copied instead.
HeldMemo BroltMemoData::HoldMemoAt(std::size_t i) {
    Record* r = memos.at(i);
    if (r->InArena() && !r->LeaveArena(arena)) {
        // One of many in a block of the arena, so not large: a copy.
        return HeldMemo(r->Key(), r->Headword(), r->Content());
    }
    return HeldMemo(HeldMemo::Share(r));
}

// Puts the held record back under its key, replacing any memo with that key; an empty HeldMemo
// raises invalid_argument.
void BroltMemoData::PutMemo(const HeldMemo& memo) {
    if (!memo) {
        throw std::invalid_argument("no memo to put back");
    }
    const Place at = PlaceFor(memo.Key());
    Put(at, HeldMemo::Share(memo.record));
}

void BroltMemoData::SetTemplate(std::string_view headword, std::string_view content) {
    // Both copied before either changes: a failure leaves the pair as it was.
    std::string newHeadword(headword);
    std::string newContent(content);
    templateHeadword.swap(newHeadword);
    templateContent.swap(newContent);
}

void BroltMemoData::SetUnreadTail(std::string_view tail) {
    unreadTail.assign(tail);
}

// Leaves an empty book in CP932 without a byte order mark; the old records go to the holder first.
void BroltMemoData::Clear() {
    PrepareRetire(0, true);
    RetireAll();
    templateHeadword.clear();
    templateContent.clear();
    unreadTail.clear();
    encoding = TextEncoding::Cp932;
    byteOrderMark = false;
    Changed();
}

void BroltMemoData::SetEncoding(TextEncoding to, bool withByteOrderMark) {
    // Only an empty book (no memos, no template texts) may change encoding here.
    if (!memos.empty() || !templateHeadword.empty() || !templateContent.empty()) {
        throw std::logic_error("the encoding of a book that holds texts is changed by converting");
    }
    encoding = to;
    // A byte order mark is kept only for UTF-8: SetEncoding(Cp932, true) stores false.
    byteOrderMark = to == TextEncoding::Utf8 && withByteOrderMark;
}

// Converts every text into a new list first; at the first text the target cannot hold it returns
// false with the book untouched. refused gets that memo's headword and bad the position from the
// converter.
bool BroltMemoData::ConvertTo(TextEncoding to, bool withByteOrderMark, std::string* refused,
                              cp932::Unencodable* bad) {
    // The new records lie in an arena of their own, which frees them all on
    // a refusal or a failure.
    RecordVector fresh;
    RecordArena room;
    {
        auto convert = [&](std::string_view text, std::string& out, std::string_view headword) {
            cp932::Unencodable where;
            if (text_encoding::Convert(text, encoding, to, out, &where)) {
                return true;
            }
            if (refused) {
                refused->assign(headword);
            }
            if (bad) {
                *bad = where;
            }
            return false;
        };
        std::string tmplHeadword;
        std::string tmplContent;
        // The template is named as its headword behind the template marker, as BookImport writes
        // it.
        const std::string tmplName = std::string(memo_format::kTemplateMarker) + templateHeadword;
        if (!convert(templateHeadword, tmplHeadword, tmplName) ||
            !convert(templateContent, tmplContent, tmplName)) {
            return false;
        }
        fresh.reserve(memos.size());
        std::string headword;
        std::string content;
        std::string key;
        for (const Record* r : memos) {
            if (!convert(r->Headword(), headword, r->Headword()) ||
                !convert(r->Content(), content, r->Headword())) {
                return false;
            }
            // Valid text has the same key in either encoding.
            fresh.push_back(Record::Make(room, r->Key(), headword, content));
        }
        std::string tail(unreadTail);
        ReplaceAll(std::move(fresh), std::move(room), std::move(tmplHeadword),
                   std::move(tmplContent), std::move(tail));
    }
    encoding = to;
    byteOrderMark = to == TextEncoding::Utf8 && withByteOrderMark;
    return true;
}

// Recomputes each key from its stored headword and re-sorts, since new keys may order the memos
// differently. The one-byte kana flag is passed over, so the texts are not scanned again.
void BroltMemoData::Rekey() {
    // The new records lie in an arena of their own, which frees them all on
    // a failure.
    RecordVector fresh;
    RecordArena room;
    std::string tmplHeadword(templateHeadword);
    std::string tmplContent(templateContent);
    std::string tail(unreadTail);
    fresh.reserve(memos.size());
    std::string key;
    for (const Record* r : memos) {
        key.clear();
        AppendCollationKey(r->Headword(), key, encoding);
        fresh.push_back(Record::Make(room, key, r->Headword(), r->Content(), r->HasOneByteKana()));
    }
    // Keys stay at identical strength: no two memos become one.
    std::sort(fresh.begin(), fresh.end(),
              [](const Record* a, const Record* b) { return a->Key() < b->Key(); });
    ReplaceAll(std::move(fresh), std::move(room), std::move(tmplHeadword), std::move(tmplContent),
               std::move(tail));
}

// PrepareRetire is the only step that can throw, and it runs before anything changes. The moves
// that follow do not throw, so the book takes the new list, arena and template together.
void BroltMemoData::ReplaceAll(RecordVector&& sorted, RecordArena&& room,
                               std::string&& tmplHeadword, std::string&& tmplContent,
                               std::string&& tail) {
    PrepareRetire(0, true);
    RetireAll();
    memos = std::move(sorted);
    arena = std::move(room);
    templateHeadword = std::move(tmplHeadword);
    templateContent = std::move(tmplContent);
    unreadTail = std::move(tail);
    Changed();
}

namespace {

// A linear scan that checks the stop token every 1024 records. On a stop it returns false, leaving
// in positions the matches found so far.
template <class Searcher>
bool FindRecordsBy(const BroltMemoData::RecordVector& memos, const Searcher& searcher,
                   std::vector<std::size_t>& positions, std::stop_token stop) {
    using Record = BroltMemoData::Record;
    constexpr std::size_t kStopCheck = 1024;
    for (std::size_t i = 0; i < memos.size(); ++i) {
        if (i % kStopCheck == 0 && stop.stop_requested()) {
            return false;
        }
        if (i + Record::kPrefetchAhead < memos.size()) {
            memos[i + Record::kPrefetchAhead]->Prefetch();
        }
        const Record* r = memos[i];
        bool found;
        // Only the loose searcher for non-UTF-8 text takes the record's one-byte kana flag.
        if constexpr (std::is_same_v<Searcher, LooseSearcher>) {
            found = searcher.FoundInEither(r->HeadwordAndContent(), r->HeadwordLength(),
                                           r->HasOneByteKana());
        } else {
            found = searcher.FoundInEither(r->HeadwordAndContent(), r->HeadwordLength());
        }
        if (found) {
            positions.push_back(i);
        }
    }
    return true;
}

}  // namespace

// Romaji without its dictionary falls back to Loose. Loose uses the UTF-8 searcher only for UTF-8
// books, and Exact uses MemoSearcher.
bool FindRecords(const BroltMemoData::RecordVector& memos, std::string_view text,
                 const MatchRule& rule, TextEncoding encoding, std::vector<std::size_t>& positions,
                 std::stop_token stop) {
    switch (rule.mode) {
        case MatchMode::Romaji:
            if (rule.romaji) {
                return FindRecordsBy(memos, RomajiSearcher(*rule.romaji, text, encoding), positions,
                                     stop);
            }
            [[fallthrough]];  // its dictionary is not there (yet)
        case MatchMode::Loose:
            if (encoding == TextEncoding::Utf8) {
                return FindRecordsBy(memos, LooseUtf8Searcher(text), positions, stop);
            }
            return FindRecordsBy(memos, LooseSearcher(text), positions, stop);
        case MatchMode::Exact:
            break;
    }
    return FindRecordsBy(memos, MemoSearcher(text, encoding), positions, stop);
}

void BroltMemoData::FindMemoIndexes(std::string_view text, std::vector<std::size_t>& positions,
                                    const MatchRule& rule) const {
    // No stop token is passed, so the scan always runs to the end.
    FindRecords(memos, text, rule, encoding, positions, {});
}

bool BroltMemoData::FindMemos(std::string_view text, std::vector<std::string>& headwords,
                              const MatchRule& rule) const {
    if (text.empty()) {
        // Reserves for every memo when the text is empty, in case all of them match.
        headwords.reserve(headwords.size() + memos.size());
    }
    std::vector<std::size_t> positions;
    FindMemoIndexes(text, positions, rule);
    for (std::size_t i : positions) {
        headwords.emplace_back(memos[i]->Headword());
    }
    // headwords is appended to, so a list that was not empty on entry also gives true.
    return !headwords.empty();
}

std::string_view MemoSnapshot::HeadwordAt(std::size_t i) const {
    return memos.at(i)->Headword();
}

std::string_view MemoSnapshot::ContentAt(std::size_t i) const {
    return memos.at(i)->Content();
}

bool MemoSnapshot::FindMemoIndexes(std::string_view text, std::vector<std::size_t>& positions,
                                   std::stop_token stop, const MatchRule& rule) const {
    // Searches the pointer list copied at Snapshot time; the holder keeps records alive that the
    // book has replaced since.
    return FindRecords(memos, text, rule, encoding, positions, stop);
}
