#pragma once

// Changes between two versions of a memo book, and the three-way merge of
// two lines of changes from one base: the book as read or last saved (base),
// the book in the window or a repository's own side (ours), and the book
// another program wrote meanwhile (theirs).
//
// Memos are matched by collation key, so collation-equal headwords are one
// memo. Per memo and for the template (headword and content as one value):
// - changed, added or deleted on one side only: that side's version;
// - the same on both sides (both deleted included): that version;
// - changed differently on both sides: a conflict, resolved by the choice.
//   Keeping both (the safe choice) keeps ours under its headword and theirs
//   under a new numbered headword (memo_format::UniqueHeadword); where one
//   side deleted the memo and the other changed it, the changed one stays.
//   For the template, ours stays the template and theirs becomes a memo
//   named after its headword.
// The unread tail (the bytes after the file's 0x1A) is one more such value;
// keeping both of two different tails keeps ours followed by theirs.
//
// A change set holds only what changed, so the base of a large book need not
// be kept: the document derives it from its undo history (what each command
// replaced), and DiffBooks walks two sorted stores once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memo/BroltMemoData.h"

// One memo that differs between an earlier and a later version.
struct MemoChange {
    std::string key;                    // collation key
    std::string headword;               // as the later version has it, else the earlier
    std::optional<std::string> before;  // none: the memo was added
    std::optional<std::string> after;   // none: the memo was deleted
};

struct TemplateText {
    std::string headword;
    std::string content;
    bool operator==(const TemplateText&) const = default;
};

struct MemoChanges {
    std::vector<MemoChange> memos;  // ascending by key, one per key
    // Set when the template changed: what it was before; `templateAfter` is
    // what it is after.
    std::optional<TemplateText> templateBefore;
    TemplateText templateAfter;
    // The same for the unread tail.
    std::optional<std::string> tailBefore;
    std::string tailAfter;

    bool Empty() const { return memos.empty() && !templateBefore && !tailBefore; }
    // The number of memos, templates and tails changed.
    std::size_t Count() const {
        return memos.size() + (templateBefore ? 1 : 0) + (tailBefore ? 1 : 0);
    }
};

// What a later version of a book replaced, noted change by change; the first
// note of a memo or of the template is its earlier version. The document's
// commands note what they replaced, oldest first. (No command changes the
// unread tail.)
class MemoBaseNotes {
  public:
    // The memo `headword` held `content` before (none: it did not exist).
    // `headword` is in `encoding`, the book's.
    void NoteMemo(std::string_view headword, std::optional<std::string_view> content,
                  TextEncoding encoding = TextEncoding::Cp932);
    void NoteTemplate(std::string_view headword, std::string_view content);
    // Adds the notes of an earlier span of changes ahead of these.
    void Prepend(const MemoBaseNotes& earlier);
    void Clear();
    bool Empty() const { return memos.empty() && !templateBefore; }

    // The changes from the noted earlier versions to `later`; memos noted but
    // the same in `later` (changed and changed back) are no changes.
    MemoChanges ChangesTo(const BroltMemoData& later) const;

  private:
    struct Note {
        std::string key;
        std::string headword;
        std::optional<std::string> content;
    };
    std::vector<Note> memos;  // in the order noted
    std::optional<TemplateText> templateBefore;
};

// The changes from `earlier` to `later`, both walked once in key order. With
// `overlay`, the earlier version is `earlier` with the overlay's changes
// taken back (its `before` texts): the base of a document, whose store is
// `earlier` and whose changes since the base are the overlay.
MemoChanges DiffBooks(const BroltMemoData& earlier, const MemoChanges* overlay,
                      const BroltMemoData& later);

enum class ConflictChoice {
    KeepBoth,    // nothing is lost (the safe choice, see above)
    KeepOurs,    // ours wins every conflict: their version is dropped
    KeepTheirs,  // theirs wins every conflict: our version is dropped
};

struct MergeConflict {
    enum class Kind {
        BothChanged,  // changed differently on both sides
        BothAdded,    // added on both sides with different texts
        OursChangedTheirsDeleted,
        OursDeletedTheirsChanged,
        Template,  // the template changed differently on both sides
        // The unread tail changed differently on both sides: both kept, ours
        // then theirs.
        UnreadTail,
    };
    Kind kind;
    // The memo's (CP932); the template's own for Template; empty for
    // UnreadTail.
    std::string headword;
    // Where their version went when both were kept (a numbered headword);
    // empty when it stayed under `headword` or was not kept.
    std::string theirsHeadword;
};

struct MergeReport {
    std::size_t fromOurs = 0;    // changes of ours in the result
    std::size_t fromTheirs = 0;  // changes of theirs in the result
    std::size_t same = 0;        // the same change on both sides
    // In key order, then the template, then the unread tail.
    std::vector<MergeConflict> conflicts;
};

// Merges our changes into `theirs`, a store holding the base with their
// changes (`theirChanges`, both from the same base): afterwards `theirs`
// holds the result.
MergeReport ApplyMerge(const MemoChanges& ours, const MemoChanges& theirChanges,
                       BroltMemoData& theirs, ConflictChoice choice);

// The three-way merge of three stores: `theirs` becomes the result.
MergeReport MergeBooks(const BroltMemoData& base, const BroltMemoData& ours, BroltMemoData& theirs,
                       ConflictChoice choice);
