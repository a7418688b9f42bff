#pragma once

// The memos of a store as they were at one moment, to be searched on another
// thread while the store goes on changing on its own (a find-as-you-type
// search must not hold up the window that edits the book). The store takes
// it (BroltMemoData::Snapshot) on its own thread; from then on any one thread
// may read it, and it never changes. The store keeps every memo it lets go of
// alive until the last snapshot that may read it is gone.
//
// A search:
//
//   MemoSnapshot snapshot = doc.Data().Snapshot();        // the store's thread
//   std::jthread worker([snapshot = std::move(snapshot), text](std::stop_token stop) {
//       std::vector<std::size_t> hits;
//       if (snapshot.FindMemoIndexes(text, hits, stop)) {
//           // hand hits and snapshot.Revision() back to the store's thread
//       }
//   });
//   worker.request_stop();  // when the next keystroke comes
//
// Back on the store's thread the positions are the store's own when the
// store's Revision() is still the snapshot's; otherwise the snapshot's
// HeadwordAt() names the memos.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string_view>
#include <vector>

#include "memo/BroltMemoData.h"

class MemoSnapshot {
  public:
    MemoSnapshot() = default;  // no memos

    std::size_t Count() const { return memos.size(); }
    std::string_view HeadwordAt(std::size_t i) const;
    std::string_view ContentAt(std::size_t i) const;
    // The store's revision when the snapshot was taken.
    std::uint64_t Revision() const { return revision; }
    // The encoding of its texts (the store's).
    TextEncoding Encoding() const { return encoding; }

    // Appends, in order, the positions of the memos whose headword or content
    // holds `text` (every memo for an empty text), by the rule of
    // MemoSearch.h for `rule`. Looks at `stop` every thousand memos or so and
    // returns false once a stop was requested, with only part of the hits
    // appended; true when the search went through.
    bool FindMemoIndexes(std::string_view text, std::vector<std::size_t>& positions,
                         std::stop_token stop = {}, const MatchRule& rule = {}) const;

  private:
    friend class BroltMemoData;

    BroltMemoData::RecordVector memos;  // read only; kept alive by `keep`
    std::shared_ptr<BroltMemoData::Retired> keep;
    std::uint64_t revision = 0;
    TextEncoding encoding = TextEncoding::Cp932;
};
