#include "app/SearchHits.h"

#include <algorithm>
#include <iterator>

#include "memo/BroltMemoData.h"
#include "memo/MemoSnapshot.h"

namespace {

// The first eight bytes of a text as one number, in byte order; a shorter
// text is padded with zero bytes (ties are settled by the whole texts).
std::uint64_t Prefix(std::string_view text) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        prefix = prefix << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    }
    return prefix;
}

// Every so many hits a search on another thread looks whether it was
// stopped: a million hits take a while to collect.
constexpr std::size_t kStopCheck = 1 << 14;

// The hits of `positions` in `book` (the store or a snapshot of it). The
// headwords are sorted by their first eight bytes as numbers, and only runs
// that share those by the whole texts: four times faster than sorting the
// strings, whose every comparison waits on memory (a million hits, 1.3 s).
// False when `stop` was requested before the end (`out` is then unspecified).
template <class Book>
bool Collect(const Book& book, const std::vector<std::size_t>& positions, SearchHits::Found& out,
             std::stop_token stop = {}) {
    struct Item {
        std::uint64_t prefix;
        std::uint32_t at;  // in `inOrder`
    };
    std::vector<std::string> inOrder;
    std::vector<Item> items;
    inOrder.reserve(positions.size());
    items.reserve(positions.size());
    out.rows.clear();
    out.rows.reserve(positions.size());
    for (std::size_t at : positions) {
        if (inOrder.size() % kStopCheck == 0 && stop.stop_requested()) {
            return false;
        }
        const std::string_view headword = book.HeadwordAt(at);
        items.push_back({Prefix(headword), static_cast<std::uint32_t>(inOrder.size())});
        inOrder.emplace_back(headword);
        out.rows.push_back(static_cast<int>(at));
    }
    if (stop.stop_requested()) {
        return false;
    }
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.prefix < b.prefix; });
    if (stop.stop_requested()) {
        return false;
    }
    // Plain byte order: std::string compares its chars as unsigned.
    const auto byText = [&](const Item& a, const Item& b) { return inOrder[a.at] < inOrder[b.at]; };
    for (auto run = items.begin(); run != items.end();) {
        const auto end =
            std::find_if(run, items.end(), [&](const Item& i) { return i.prefix != run->prefix; });
        if (end - run > 1) {
            std::sort(run, end, byText);
        }
        run = end;
    }
    out.words.clear();
    out.words.reserve(items.size());
    for (const Item& item : items) {
        out.words.push_back(std::move(inOrder[item.at]));
    }
    out.revision = book.Revision();
    return !stop.stop_requested();
}

}  // namespace

bool SearchHits::Find(const MemoSnapshot& book, std::string findText, MatchRule findRule,
                      std::stop_token stop, Found& out) {
    out.text = std::move(findText);
    out.encoding = book.Encoding();
    out.rule = std::move(findRule);
    std::vector<std::size_t> positions;
    if (!out.text.empty() && !book.FindMemoIndexes(out.text, positions, stop, out.rule)) {
        return false;
    }
    return Collect(book, positions, out, stop);
}

std::size_t SearchHits::Run(const BroltMemoData& store, std::string findText, MatchRule findRule) {
    text = std::move(findText);
    encoding = store.Encoding();
    rule = std::move(findRule);
    return Rerun(store);
}

bool SearchHits::Retarget(const BroltMemoData& store, Found* released) {
    bool searchable = true;
    if (text.empty()) {
        encoding = store.Encoding();
    } else if (encoding != store.Encoding()) {
        std::string converted;
        searchable = text_encoding::Convert(text, encoding, store.Encoding(), converted);
        if (searchable) {
            text.swap(converted);
            encoding = store.Encoding();
        }
    }
    if (released) {
        released->words.swap(words);
        released->rows.swap(hitRows);
    }
    words.clear();
    Changed();
    rowsRevision = store.Revision();
    rowsKnown = true;  // none
    return !text.empty() && searchable;
}

std::size_t SearchHits::Rerun(const BroltMemoData& store) {
    std::vector<std::size_t> positions;
    if (Retarget(store)) {
        store.FindMemoIndexes(text, positions, rule);
    }
    Found found;
    Collect(store, positions, found);
    words = std::move(found.words);
    Changed();
    hitRows = std::move(found.rows);
    rowsRevision = found.revision;
    rowsKnown = true;
    return words.size();
}

void SearchHits::Adopt(Found& found) {
    text.swap(found.text);
    std::swap(encoding, found.encoding);
    std::swap(rule, found.rule);
    words.swap(found.words);
    Changed();
    hitRows.swap(found.rows);
    std::swap(rowsRevision, found.revision);
    rowsKnown = true;
}

void SearchHits::Clear(Found* released) {
    if (released) {
        released->text.swap(text);
        released->words.swap(words);
        released->rows.swap(hitRows);
    }
    text.clear();
    words.clear();
    Changed();
}

void SearchHits::Changed() {
    ++generation;
    rowsKnown = false;
    hitRows.clear();
}

bool SearchHits::Contains(std::string_view headword) const {
    return std::binary_search(words.begin(), words.end(), headword,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

const std::vector<int>& SearchHits::Rows(const BroltMemoData& store) const {
    if (rowsKnown && rowsRevision == store.Revision()) {
        return hitRows;
    }
    hitRows.clear();
    if (words.size() * 32 <= store.Count()) {
        for (const std::string& headword : words) {
            const std::size_t at = store.IndexOf(headword);
            // Byte for byte, not merely collation-equal.
            if (at != BroltMemoData::npos && store.HeadwordAt(at) == headword) {
                hitRows.push_back(static_cast<int>(at));
            }
        }
        std::sort(hitRows.begin(), hitRows.end());
    } else {
        for (std::size_t row = 0; row < store.Count(); ++row) {
            if (Contains(store.HeadwordAt(row))) {
                hitRows.push_back(static_cast<int>(row));
            }
        }
    }
    rowsRevision = store.Revision();
    rowsKnown = true;
    return hitRows;
}

int SearchHits::RowFrom(const BroltMemoData& store, int rows, int from, bool backward) const {
    rows = std::min(rows, static_cast<int>(store.Count()));
    if (words.empty() || from < 0 || from >= rows) {
        return -1;
    }
    const std::vector<int>& hits = Rows(store);
    if (backward) {
        auto it = std::upper_bound(hits.begin(), hits.end(), from);
        return it == hits.begin() ? -1 : *std::prev(it);
    }
    auto it = std::lower_bound(hits.begin(), hits.end(), from);
    return it == hits.end() || *it >= rows ? -1 : *it;
}
