// Times the memo book core on a real file and prints one line per measure:
//
//   <measure> <median seconds> <peak resident kB> <median CPU seconds> [note]
//
// CPU seconds count every thread of the process; far more wall than CPU time
// means the machine was busy with something else.
//
//   memo_bench load BOOK                  one load (run it in its own process:
//                                         the peak is the load's)
//   memo_bench save BOOK OUT [--reps R]   SaveToFile
//   memo_bench export BOOK OUT [--reps R] the book exported to CSV, written to OUT
//                                         whole (as bmemo export writes it)
//   memo_bench find BOOK TEXT [--reps R] [--loose]
//                                         a whole-book FindMemos (TEXT in UTF-8);
//                                         --loose: loose matching ("find-loose")
//   memo_bench search BOOK TEXT [--reps R] [--loose]
//                                         what a search off the window's thread
//                                         costs: a snapshot of the store (first
//                                         line), then FindMemoIndexes on it
//   memo_bench commands BOOK [--reps R]   submit, undo and redo of one
//                                         BmCmdSetMemo: a new headword near the
//                                         front of the book, and a replacement
//   memo_bench docsave BOOK [--reps R]    BroltMemoDoc::Save over its own file,
//                                         with the backup (BOOK is overwritten)
//   memo_bench check BOOK [--reps R]      the look before a save when nothing
//                                         changed: the writers' lock and
//                                         BroltMemoDoc::CheckDisk; and the
//                                         hash of the book that replaces the
//                                         look where times are whole seconds
//   memo_bench romaji DIR TEXT... [--reps R]
//                                         the search in romaji's dictionary
//                                         (DIR, "-" for the usual one): its
//                                         load, PrepareLetters, the pattern
//                                         of each TEXT (romaji, UTF-8) the
//                                         first time, and a searcher of it
//                                         (the pattern kept, compiled)
//   memo_bench romaji-search BOOK TEXT [--reps R]
//                                         a search in romaji off the window's
//                                         thread (snapshot FindMemoIndexes
//                                         with a RomajiSearcher made once),
//                                         then the exact search of the same
//                                         text on the same snapshot
//   memo_bench merge BOOK [--reps R]      100 memos changed in the document,
//                                         100 others by another program: the
//                                         merge itself (changes from the
//                                         history, the walk over both books,
//                                         the result), the whole SaveOwnFile
//                                         (read, merge, write), the first
//                                         look after it, and bmemo merge's
//                                         merge of three books in memory
//                                         (BOOK is overwritten)

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/BroltMemoDoc.h"
#include "memo/BookExport.h"
#include "memo/BookLock.h"
#include "memo/BroltMemoData.h"
#include "memo/MatchMode.h"
#include "memo/MemoMerge.h"
#include "memo/MemoSnapshot.h"
#include "memo/RomajiDictionary.h"
#include "memo/RomajiSearch.h"
#include "memo/SafeSave.h"
#include "support/Cp932.h"
#include "support/SafeWrite.h"
#include "support/TextEncoding.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Mark {
    Clock::time_point wall = Clock::now();
    double cpu = CpuSeconds();

    static double CpuSeconds() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
};

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
    void Add(const Mark& from) {
        wall.push_back(std::chrono::duration<double>(Clock::now() - from.wall).count());
        cpu.push_back(Mark::CpuSeconds() - from.cpu);
    }
};

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Report(const std::string& measure, const Times& times, const std::string& note = "") {
    std::printf("%s %.6f %ld %.6f %s\n", measure.c_str(), Median(times.wall), PeakKb(),
                Median(times.cpu), note.c_str());
    std::fflush(stdout);
}

Times Repeat(int reps, const std::function<void()>& run) {
    Times times;
    for (int i = 0; i < reps; ++i) {
        Mark start;
        run();
        times.Add(start);
    }
    return times;
}

// Changes 100 memos spread over the book, the odd or the even ones of 200,
// to contents new in each round.
template <class Set>
void ChangeHundred(const BroltMemoData& data, bool odd, const std::string& who, Set set) {
    const std::size_t step = data.Count() / 200;
    for (std::size_t k = 0; k < 100; ++k) {
        const std::string headword(data.HeadwordAt((2 * k + (odd ? 1 : 0)) * step));
        set(headword, who + " " + std::to_string(k) + "\n");
    }
}

int Merge(const std::string& book, int reps) {
    Times core, save, firstCheck, three;
    for (int i = 0; i < reps; ++i) {
        BroltMemoDoc doc;
        doc.Open(book);
        ChangeHundred(doc.Data(), false, "ours " + std::to_string(i),
                      [&](const std::string& h, const std::string& c) { doc.SubmitSetMemo(h, c); });
        {
            BroltMemoData other;
            other.LoadFromFile(book);
            ChangeHundred(other, true, "theirs " + std::to_string(i),
                          [&](const std::string& h, const std::string& c) { other.SetMemo(h, c); });
            SaveMemoFile(other, book, false);
        }
        {
            BroltMemoData theirs;
            theirs.LoadFromFile(book);
            Mark start;
            const MemoChanges ours = doc.ChangesSinceDisk();
            const MemoChanges theirChanges = DiffBooks(doc.Data(), &ours, theirs);
            const MergeReport report =
                ApplyMerge(ours, theirChanges, theirs, ConflictChoice::KeepBoth);
            core.Add(start);
            if (report.fromOurs != 100 || report.fromTheirs != 100) {
                throw std::runtime_error("the merge did not take 100 changes from each side: " +
                                         std::to_string(report.fromOurs) + " " +
                                         std::to_string(report.fromTheirs) + " " +
                                         std::to_string(report.conflicts.size()));
            }
        }
        Mark start;
        const auto outcome = doc.SaveOwnFile();
        save.Add(start);
        if (outcome.status != BroltMemoDoc::SaveStatus::Merged) {
            throw std::runtime_error("the save did not merge");
        }
        start = Mark();
        doc.CheckDisk();
        firstCheck.Add(start);

        // bmemo merge: three books in memory, both sides found by walks.
        BroltMemoData base, ours, theirs;
        base.LoadFromFile(book);
        ours.LoadFromFile(book);
        theirs.LoadFromFile(book);
        ChangeHundred(base, false, "ours",
                      [&](const std::string& h, const std::string& c) { ours.SetMemo(h, c); });
        ChangeHundred(base, true, "theirs",
                      [&](const std::string& h, const std::string& c) { theirs.SetMemo(h, c); });
        start = Mark();
        MergeBooks(base, ours, theirs, ConflictChoice::KeepBoth);
        three.Add(start);
    }
    Report("merge-100+100", core);
    Report("merged-save", save);
    Report("check-after-save", firstCheck);
    Report("merge-3-books", three);
    return 0;
}

// A search text typed in UTF-8, in the encoding of the book searched.
std::string InBook(const BroltMemoData& data, const std::string& typed) {
    std::string text;
    if (!text_encoding::FromUtf8(data.Encoding(), typed, text)) {
        throw std::invalid_argument("the book's encoding cannot hold the search text");
    }
    return text;
}

int Run(const std::vector<std::string>& args, int reps, MatchMode mode) {
    const std::string modeName = mode == MatchMode::Loose ? "-loose" : "";
    if (args.size() < 2) {
        throw std::invalid_argument("usage");
    }
    const std::string& op = args[0];
    const std::string& book = args[1];

    if (op == "load") {
        BroltMemoData data;
        Times times;
        Mark start;
        data.LoadFromFile(book);
        times.Add(start);
        Report("load", times, "memos=" + std::to_string(data.Count()));
        return 0;
    }
    if (op == "save" && args.size() == 3) {
        BroltMemoData data;
        data.LoadFromFile(book);
        Report("save", Repeat(reps, [&] { data.SaveToFile(args[2]); }));
        return 0;
    }
    if (op == "export" && args.size() == 3) {
        BroltMemoData data;
        data.LoadFromFile(book);
        Report("export-csv", Repeat(reps, [&] {
                   SafeFileWriter out(args[2]);
                   book_exchange::Export(data, BookFormat::Csv, "book",
                                         [&out](std::string_view piece) { out.Write(piece); });
                   out.Commit();
               }));
        return 0;
    }
    if (op == "find" && args.size() == 3) {
        BroltMemoData data;
        data.LoadFromFile(book);
        const std::string text = InBook(data, args[2]);
        std::vector<std::string> hits;
        auto times = Repeat(reps, [&] {
            hits.clear();
            data.FindMemos(text, hits, mode);
        });
        Report("find" + modeName, times, "hits=" + std::to_string(hits.size()));
        return 0;
    }
    if (op == "search" && args.size() == 3) {
        BroltMemoData data;
        data.LoadFromFile(book);
        const std::string text = InBook(data, args[2]);
        MemoSnapshot snapshot;
        Report("snapshot", Repeat(reps, [&] { snapshot = data.Snapshot(); }));
        std::vector<std::size_t> hits;
        auto times = Repeat(reps, [&] {
            hits.clear();
            snapshot.FindMemoIndexes(text, hits, {}, mode);
        });
        Report("search" + modeName, times, "hits=" + std::to_string(hits.size()));
        return 0;
    }
    if (op == "romaji") {
        // Patterns are kept once made: each round times the first one of
        // each text in a dictionary of its own.
        const std::string dir = book == "-" ? RomajiDictionary::Directory() : book;
        const std::vector<std::string> texts(args.begin() + 2, args.end());
        Times load, letters;
        std::vector<Times> patterns(texts.size());
        std::vector<std::size_t> lengths(texts.size());
        std::shared_ptr<RomajiDictionary> dictionary;
        for (int round = 0; round < std::min(reps, 5); ++round) {
            Mark start;
            RomajiLoadFailure failure;
            dictionary = RomajiDictionary::Load(dir, &failure);
            load.Add(start);
            if (!dictionary) {
                throw std::runtime_error(failure.file + ": the romaji dictionary cannot be loaded");
            }
            for (std::size_t i = 0; i < texts.size(); ++i) {
                start = Mark();
                lengths[i] = dictionary->Pattern(texts[i]).size();
                patterns[i].Add(start);
            }
            start = Mark();
            dictionary->PrepareLetters();
            letters.Add(start);
        }
        Report("romaji-load", load);
        Report("prepare-letters", letters);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            Report("pattern-" + texts[i], patterns[i], "bytes=" + std::to_string(lengths[i]));
            // As a window makes one per text typed: the pattern kept, compiled.
            const std::string typed = cp932::EncodeUtf8(texts[i]);
            Report("searcher-" + texts[i],
                   Repeat(reps, [&] { const RomajiSearcher searcher(*dictionary, typed); }));
        }
        return 0;
    }
    if (op == "romaji-search" && args.size() == 3) {
        BroltMemoData data;
        data.LoadFromFile(book);
        const auto dictionary = RomajiDictionary::Load(RomajiDictionary::Directory());
        if (!dictionary) {
            throw std::runtime_error("the romaji dictionary cannot be loaded");
        }
        const std::string text = InBook(data, args[2]);
        const MatchRule romaji(MatchMode::Romaji, dictionary);
        const MemoSnapshot snapshot = data.Snapshot();
        std::vector<std::size_t> hits;
        // As the window's search: the searcher made for the text (its
        // pattern kept once made), then the book searched.
        auto times = Repeat(reps, [&] {
            hits.clear();
            snapshot.FindMemoIndexes(text, hits, {}, romaji);
        });
        Report("romaji-search", times, "hits=" + std::to_string(hits.size()));
        times = Repeat(reps, [&] {
            hits.clear();
            snapshot.FindMemoIndexes(text, hits);
        });
        Report("exact-search", times, "hits=" + std::to_string(hits.size()));
        return 0;
    }
    if (op == "commands") {
        BroltMemoDoc doc;
        doc.Open(book);
        const BroltMemoData& data = doc.Data();
        // Just behind the first memo: the insertion moves nearly every entry.
        const std::string added = std::string(data.HeadwordAt(0)) + "X";
        const std::string existing(data.HeadwordAt(data.Count() / 2));
        const std::string content = cp932::EncodeUtf8("新しい内容。\r\n二行目");
        for (const std::string* hw : {&added, &existing}) {
            const char* kind = hw == &added ? "new" : "replace";
            Times submit, undo, redo;
            for (int i = 0; i < reps; ++i) {
                Mark start;
                doc.SubmitSetMemo(*hw, content);
                submit.Add(start);
                start = Mark();
                doc.Undo();
                undo.Add(start);
                start = Mark();
                doc.Redo();
                redo.Add(start);
                doc.Undo();
            }
            Report(std::string("submit-") + kind, submit);
            Report(std::string("undo-") + kind, undo);
            Report(std::string("redo-") + kind, redo);
        }
        return 0;
    }
    if (op == "docsave") {
        BroltMemoDoc doc;
        doc.Open(book);
        Report("docsave", Repeat(reps, [&] { doc.Save(book, true); }));
        return 0;
    }
    if (op == "check") {
        BroltMemoDoc doc;
        doc.Open(book);
        auto times = Repeat(reps, [&] {
            BookLock lock(book);
            if (doc.CheckDisk() != DiskState::Unchanged) {
                throw std::runtime_error("the book changed during the benchmark");
            }
        });
        Report("check-before-save", times,
               std::string("hashed=") + (doc.DiskVersion().hashed ? "yes" : "no"));
        // What the look costs where the times cannot tell (whole seconds).
        const int fd = ::open(book.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            throw std::runtime_error("cannot open the book");
        }
        Report("check-by-hash", Repeat(reps / 10 + 1, [&] { HashFileBytes(fd); }));
        ::close(fd);
        return 0;
    }
    if (op == "merge") {
        return Merge(book, reps);
    }
    throw std::invalid_argument("usage");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    int reps = 5;
    MatchMode mode = MatchMode::Exact;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--reps" && i + 1 < argc) {
            reps = std::max(1, std::stoi(argv[++i]));
        } else if (a == "--loose") {
            mode = MatchMode::Loose;
        } else {
            args.push_back(a);
        }
    }
    try {
        return Run(args, reps, mode);
    } catch (const std::invalid_argument&) {
        std::cerr << "usage: memo_bench load|save|export|find|search|commands|docsave|check|merge|"
                     "romaji-search BOOK [OUT|TEXT] [--reps R] [--loose]\n"
                     "       memo_bench romaji DIR TEXT... [--reps R]\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "memo_bench: " << e.what() << "\n";
        return 1;
    }
}
