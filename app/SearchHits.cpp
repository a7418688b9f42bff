#include "app/SearchHits.h"

#include <algorithm>
#include <iterator>

#include "memo/BroltMemoData.h"

namespace {

// The rows of the hits, ascending, found by looking each hit up in the
// store. Only worth it while the hits are few against the rows: false then,
// and the caller walks the rows instead (with many hits the next one is near).
bool HitRowsByLookup(const BroltMemoData& store, const std::vector<std::string>& words, int rows,
                     std::vector<int>& out) {
    if (words.size() * 32 > static_cast<std::size_t>(rows)) {
        return false;
    }
    out.clear();
    for (const std::string& headword : words) {
        const std::size_t at = store.IndexOf(headword);
        // Byte for byte, not merely collation-equal.
        if (at != BroltMemoData::npos && store.HeadwordAt(at) == headword &&
            at < static_cast<std::size_t>(rows)) {
            out.push_back(static_cast<int>(at));
        }
    }
    std::sort(out.begin(), out.end());
    return true;
}

}  // namespace

std::size_t SearchHits::Run(const BroltMemoData& store, std::string findText) {
    text = std::move(findText);
    return Rerun(store);
}

std::size_t SearchHits::Rerun(const BroltMemoData& store) {
    words.clear();
    if (!text.empty() && store.FindMemos(text, words)) {
        // Plain byte order: std::string compares its chars as unsigned.
        std::sort(words.begin(), words.end());
    }
    return words.size();
}

void SearchHits::Clear() {
    text.clear();
    words.clear();
}

bool SearchHits::Contains(std::string_view headword) const {
    return std::binary_search(words.begin(), words.end(), headword,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

int SearchHits::RowFrom(const BroltMemoData& store, int rows, int from, bool backward) const {
    rows = std::min(rows, static_cast<int>(store.Count()));
    if (words.empty() || from < 0 || from >= rows) {
        return -1;
    }
    std::vector<int> hitRows;
    if (HitRowsByLookup(store, words, rows, hitRows)) {
        if (backward) {
            auto it = std::upper_bound(hitRows.begin(), hitRows.end(), from);
            return it == hitRows.begin() ? -1 : *std::prev(it);
        }
        auto it = std::lower_bound(hitRows.begin(), hitRows.end(), from);
        return it == hitRows.end() ? -1 : *it;
    }
    const int step = backward ? -1 : 1;
    for (int row = from; row >= 0 && row < rows; row += step) {
        if (Contains(store.HeadwordAt(static_cast<std::size_t>(row)))) {
            return row;
        }
    }
    return -1;
}
