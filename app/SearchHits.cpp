#include "app/SearchHits.h"

#include <algorithm>
#include <iterator>

#include "memo/BroltMemoData.h"
#include "memo/MemoSnapshot.h"

namespace {

// The hits of `positions` in `book` (the store or a snapshot of it).
template <class Book>
void Collect(const Book& book, const std::vector<std::size_t>& positions, SearchHits::Found& out) {
    out.words.clear();
    out.rows.clear();
    out.words.reserve(positions.size());
    out.rows.reserve(positions.size());
    for (std::size_t at : positions) {
        out.words.emplace_back(book.HeadwordAt(at));
        out.rows.push_back(static_cast<int>(at));
    }
    // Plain byte order: std::string compares its chars as unsigned.
    std::sort(out.words.begin(), out.words.end());
    out.revision = book.Revision();
}

}  // namespace

bool SearchHits::Find(const MemoSnapshot& book, std::string findText, std::stop_token stop,
                      Found& out) {
    out.text = std::move(findText);
    std::vector<std::size_t> positions;
    if (!out.text.empty() && !book.FindMemoIndexes(out.text, positions, stop)) {
        return false;
    }
    Collect(book, positions, out);
    return !stop.stop_requested();
}

std::size_t SearchHits::Run(const BroltMemoData& store, std::string findText) {
    text = std::move(findText);
    return Rerun(store);
}

std::size_t SearchHits::Rerun(const BroltMemoData& store) {
    std::vector<std::size_t> positions;
    if (!text.empty()) {
        store.FindMemoIndexes(text, positions);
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

void SearchHits::Adopt(Found&& found) {
    text = std::move(found.text);
    words = std::move(found.words);
    Changed();
    hitRows = std::move(found.rows);
    rowsRevision = found.revision;
    rowsKnown = true;
}

void SearchHits::Clear() {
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
