/*
 * Computes what changed between versions of a memo book and merges two such change sets made from
 * one base. MemoBaseNotes collects the earlier texts that the document's commands replaced, and
 * ChangesTo compares them with the current store. DiffBooks instead walks two key-sorted stores,
 * plus an optional overlay, in one pass. ApplyMerge takes two key-sorted change lists and writes
 * ours into the store that already holds theirs: memos first, then the template, then the unread
 * tail. Only at the end does it add their kept versions under numbered headwords. MergeBooks
 * chains two DiffBooks calls with ApplyMerge.
 */
#include "memo/MemoMerge.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "memo/MemoFormat.h"
#include "support/Collation.h"
#include "support/Cp932.h"

namespace {

// What a template kept as a memo is named after when it has no headword.
std::string TemplateName(TextEncoding encoding) {
    std::string name;
    text_encoding::FromUtf8(encoding, "テンプレート", name);  // both encodings hold it
    return name;
}

}  // namespace

void MemoBaseNotes::NoteMemo(std::string_view headword, std::optional<std::string_view> content,
                             TextEncoding encoding) {
    // The key is made in the book's encoding, so collation-equal headwords noted at different
    // times fall under one key in ChangesTo.
    memos.push_back({CollationKey(headword, encoding), std::string(headword),
                     content ? std::optional<std::string>(*content) : std::nullopt});
}

void MemoBaseNotes::NoteTemplate(std::string_view headword, std::string_view content) {
    // Only the first template note counts, because it holds the text before any change; later
    // notes record states that came after it.
    if (!templateBefore) {
        templateBefore = TemplateText{std::string(headword), std::string(content)};
    }
}

void MemoBaseNotes::Prepend(const MemoBaseNotes& earlier) {
    // The earlier span's notes go in front, so ChangesTo's stable sort still meets the oldest note
    // of each key first.
    memos.insert(memos.begin(), earlier.memos.begin(), earlier.memos.end());
    // The earlier span's template note, when present, is older than ours and replaces it; without
    // one, ours stays.
    if (earlier.templateBefore) {
        templateBefore = earlier.templateBefore;
    }
}

void MemoBaseNotes::Clear() {
    memos.clear();
    templateBefore.reset();
}

MemoChanges MemoBaseNotes::ChangesTo(const BroltMemoData& later) const {
    // The first note of each key, in key order.
    std::vector<std::size_t> order(memos.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort keeps the noting order among equal keys. For example, the notes A(v1), B,
    // A(v2) sort to A(v1), A(v2), B, and only A(v1), the true earlier text, is used.
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return memos[a].key < memos[b].key; });
    MemoChanges changes;
    for (std::size_t n = 0; n < order.size(); ++n) {
        const Note& note = memos[order[n]];
        if (n > 0 && memos[order[n - 1]].key == note.key) {
            continue;
        }
        const std::size_t at = later.IndexOfKey(note.key);
        std::optional<std::string> after;
        // An absent memo leaves `after` empty, so a memo added and then deleted compares as none
        // against none.
        if (at != BroltMemoData::npos) {
            after.emplace(later.ContentAt(at));
        }
        // The optionals are equal when both are empty or both hold the same text: no change to
        // report.
        if (after == note.content) {
            continue;  // changed and changed back
        }
        changes.memos.push_back(
            {note.key,
             at != BroltMemoData::npos ? std::string(later.HeadwordAt(at)) : note.headword,
             note.content, std::move(after)});
    }
    const TemplateText now{later.TemplateHeadword(), later.TemplateContent()};
    // The template counts only if it was noted, and its headword and content are compared as one
    // value.
    if (templateBefore && *templateBefore != now) {
        changes.templateBefore = templateBefore;
        changes.templateAfter = now;
    }
    return changes;
}

MemoChanges DiffBooks(const BroltMemoData& earlier, const MemoChanges* overlay,
                      const BroltMemoData& later) {
    static const std::vector<MemoChange> none;
    const std::vector<MemoChange>& taken = overlay ? overlay->memos : none;
    MemoChanges changes;
    std::size_t e = 0, o = 0, l = 0;
    // A three-way merge walk. It relies on each store's keys and the overlay's memos being
    // ascending and unique; each round handles the smallest key at the head of any sequence.
    while (e < earlier.Count() || o < taken.size() || l < later.Count()) {
        // The next key of the three sequences.
        std::string_view key;
        bool any = false;
        auto consider = [&](std::string_view k) {
            if (!any || k < key) {
                key = k;
                any = true;
            }
        };
        if (e < earlier.Count()) {
            consider(earlier.KeyAt(e));
        }
        if (o < taken.size()) {
            consider(taken[o].key);
        }
        if (l < later.Count()) {
            consider(later.KeyAt(l));
        }
        // At least one of these is true, since `key` came from one of the heads. Only the
        // sequences holding `key` advance below.
        const bool inEarlier = e < earlier.Count() && earlier.KeyAt(e) == key;
        const bool inOverlay = o < taken.size() && taken[o].key == key;
        const bool inLater = l < later.Count() && later.KeyAt(l) == key;

        // The earlier version: the overlay's text where it has the key.
        std::optional<std::string_view> before;
        std::string_view beforeHeadword;
        // The overlay wins over `earlier`. An overlay entry with no `before` means the memo was
        // added since the base, so the base lacks it even though `earlier` holds it.
        if (inOverlay) {
            if (taken[o].before) {
                before = *taken[o].before;
            }
            beforeHeadword = taken[o].headword;
        } else if (inEarlier) {
            before = earlier.ContentAt(e);
            beforeHeadword = earlier.HeadwordAt(e);
        }
        if (inLater) {
            const std::string_view after = later.ContentAt(l);
            // Either the memo was added (no before) or its text differs, for example "x" before
            // and "y" after, which gives one change from "x" to "y".
            if (!before || *before != after) {
                changes.memos.push_back(
                    {std::string(key), std::string(later.HeadwordAt(l)),
                     before ? std::optional<std::string>(*before) : std::nullopt,
                     std::string(after)});
            }
        } else if (before) {
            changes.memos.push_back({std::string(key), std::string(beforeHeadword),
                                     std::string(*before), std::nullopt});
        }
        e += inEarlier;
        o += inOverlay;
        l += inLater;
    }

    const TemplateText before =
        overlay && overlay->templateBefore
            ? *overlay->templateBefore
            : TemplateText{earlier.TemplateHeadword(), earlier.TemplateContent()};
    TemplateText after{later.TemplateHeadword(), later.TemplateContent()};
    if (before != after) {
        changes.templateBefore = before;
        changes.templateAfter = std::move(after);
    }

    // As with the template, the overlay's tail is the base's when the overlay changed it.
    const std::string& tailBefore =
        overlay && overlay->tailBefore ? *overlay->tailBefore : earlier.UnreadTail();
    if (tailBefore != later.UnreadTail()) {
        changes.tailBefore = tailBefore;
        changes.tailAfter = later.UnreadTail();
    }
    return changes;
}

namespace {

// Stores the memo under exactly this headword (SetMemo keeps the bytes of a
// collation-equal headword that is stored already), or deletes it.
void Put(BroltMemoData& store, const std::string& headword,
         const std::optional<std::string>& content) {
    if (!content) {
        store.EraseMemo(headword);
        return;
    }
    // IndexOf matches by collation. When the stored headword differs in bytes, erasing it first
    // lets SetMemo store `headword` as given.
    const std::size_t at = store.IndexOf(headword);
    if (at != BroltMemoData::npos && store.HeadwordAt(at) != headword) {
        store.EraseMemo(headword);
    }
    store.SetMemo(headword, *content);
}

MergeConflict::Kind KindOf(const MemoChange& ours, const MemoChange& theirs) {
    // This is only called when the two `after` values differ, so at most one of them is empty.
    // Both sides share a base, so `ours.before` tells whether the memo existed there.
    if (!ours.after) {
        return MergeConflict::Kind::OursDeletedTheirsChanged;
    }
    if (!theirs.after) {
        return MergeConflict::Kind::OursChangedTheirsDeleted;
    }
    return ours.before ? MergeConflict::Kind::BothChanged : MergeConflict::Kind::BothAdded;
}

// Their version of a conflict kept beside ours, under a name found once the
// rest of the merge is in place.
struct KeptBeside {
    // The index in the report's conflicts, filled in once the numbered headword is chosen.
    std::size_t conflict;
    std::string headword;
    std::string content;
};

}  // namespace

MergeReport ApplyMerge(const MemoChanges& ours, const MemoChanges& theirChanges,
                       BroltMemoData& theirs, ConflictChoice choice) {
    MergeReport report;
    std::vector<KeptBeside> beside;
    const std::vector<MemoChange>& a = ours.memos;
    const std::vector<MemoChange>& b = theirChanges.memos;
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // Only ours changed this key: apply ours, whether an addition, a change or a deletion.
        if (j == b.size() || (i < a.size() && a[i].key < b[j].key)) {
            Put(theirs, a[i].headword, a[i].after);
            ++report.fromOurs;
            ++i;
            continue;
        }
        if (i == a.size() || b[j].key < a[i].key) {
            ++report.fromTheirs;  // in the store already
            ++j;
            continue;
        }
        const MemoChange& mine = a[i++];
        const MemoChange& other = b[j++];
        // Identical results count as the same change, including both sides deleting the memo.
        if (mine.after == other.after) {
            ++report.same;
            continue;
        }
        const MergeConflict::Kind kind = KindOf(mine, other);
        report.conflicts.push_back({kind, mine.headword, {}});
        // The store already holds their version, so keeping theirs needs no write. With KeepBoth,
        // when we deleted and they changed, their changed memo stays.
        if (choice == ConflictChoice::KeepTheirs ||
            (choice == ConflictChoice::KeepBoth &&
             kind == MergeConflict::Kind::OursDeletedTheirsChanged)) {
            continue;
        }
        // With KeepBoth and texts on both sides, theirs is queued for a numbered headword. If they
        // deleted the memo, putting ours back restores it.
        if (choice == ConflictChoice::KeepBoth && other.after && mine.after) {
            beside.push_back({report.conflicts.size() - 1, other.headword, *other.after});
        }
        // Ours replaces theirs under ours' headword, or deletes it when ours is a deletion.
        Put(theirs, mine.headword, mine.after);
    }

    if (ours.templateBefore && theirChanges.templateBefore) {
        if (ours.templateAfter == theirChanges.templateAfter) {
            ++report.same;
        } else {
            report.conflicts.push_back(
                {MergeConflict::Kind::Template, ours.templateAfter.headword, {}});
            if (choice != ConflictChoice::KeepTheirs) {
                theirs.SetTemplate(ours.templateAfter.headword, ours.templateAfter.content);
            }
            if (choice == ConflictChoice::KeepBoth) {
                const std::string& named = theirChanges.templateAfter.headword;
                // A template without a headword is kept as a memo under TemplateName.
                beside.push_back({report.conflicts.size() - 1,
                                  named.empty() ? TemplateName(theirs.Encoding()) : named,
                                  theirChanges.templateAfter.content});
            }
        }
    } else if (ours.templateBefore) {
        theirs.SetTemplate(ours.templateAfter.headword, ours.templateAfter.content);
        ++report.fromOurs;
    } else if (theirChanges.templateBefore) {
        ++report.fromTheirs;
    }

    if (ours.tailBefore && theirChanges.tailBefore) {
        if (ours.tailAfter == theirChanges.tailAfter) {
            ++report.same;
        } else {
            report.conflicts.push_back({MergeConflict::Kind::UnreadTail, {}, {}});
            if (choice == ConflictChoice::KeepBoth) {
                // KeepBoth joins the two tails, ours first; KeepTheirs leaves their tail in place.
                theirs.SetUnreadTail(ours.tailAfter + theirChanges.tailAfter);
            } else if (choice == ConflictChoice::KeepOurs) {
                theirs.SetUnreadTail(ours.tailAfter);
            }
        }
    } else if (ours.tailBefore) {
        theirs.SetUnreadTail(ours.tailAfter);
        ++report.fromOurs;
    } else if (theirChanges.tailBefore) {
        ++report.fromTheirs;
    }

    // Numbered once everything else is in place, so that no later change
    // takes the name.
    for (KeptBeside& kept : beside) {
        // UniqueHeadword now sees every memo the merge put in place, including the numbered copies
        // already added in this loop.
        std::string headword = memo_format::UniqueHeadword(theirs, kept.headword);
        theirs.SetMemo(headword, kept.content);
        report.conflicts[kept.conflict].theirsHeadword = std::move(headword);
    }
    return report;
}

MergeReport MergeBooks(const BroltMemoData& base, const BroltMemoData& ours, BroltMemoData& theirs,
                       ConflictChoice choice) {
    // Both diffs start from `base`, so `theirs` already holds `other` and only ours needs
    // applying.
    const MemoChanges mine = DiffBooks(base, nullptr, ours);
    const MemoChanges other = DiffBooks(base, nullptr, theirs);
    return ApplyMerge(mine, other, theirs, choice);
}
