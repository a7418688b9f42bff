#pragma once

// Bringing the records of a book read in file order into the store's order,
// the collation keys', with duplicates joined as the format wants them.

#include <cstddef>
#include <vector>

#include "memo/BroltMemoData.h"

namespace memo_reading {

// Brings records into key order, file order among equal keys, and merges
// equal keys into the first one. Returns the number of records merged.
std::size_t SortAndMerge(BroltMemoData::RecordVector& recs);

}  // namespace memo_reading
