// The book loader on its own: a read that never ends holds nothing up (not
// the loader's end, not the next load), and a dropped load is never given.

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "app/BookLoader.h"
#include "tests/ui/Gate.h"

namespace {

using Book = BookLoader::Book;

// Reads the book, but stays in a read of "blocked" until the gate opens.
BookLoader::ReadBook Reader(std::shared_ptr<Gate> gate) {
    return [gate](const std::string& path, Book& book) {
        if (path == "blocked") {
            gate->Wait();
        }
        BroltMemoDoc::Load(path, book);
    };
}

class BookLoaderTest : public ::testing::Test {
  protected:
    std::string WriteBook(const char* bytes) {
        const std::string path = testing::TempDir() + "loader-book.txt";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    int ready = 0;
};

TEST_F(BookLoaderTest, ItsEndNeverWaitsForARead) {
    auto loader = std::make_unique<BookLoader>([this] { ++ready; }, nullptr, Reader(gate));
    loader->Start("blocked");
    ASSERT_TRUE(gate->Reached());
    EXPECT_TRUE(loader->Busy());
    EXPECT_FALSE(loader->Ready());
    loader.reset();  // with the read still blocked: returns at once
    gate->Open();    // the read ends later, its result freed where it ran
    QTest::qWait(50);
    EXPECT_EQ(ready, 0);
}

TEST_F(BookLoaderTest, ABlockedReadDoesNotHoldUpTheNextLoad) {
    BookLoader loader([this] { ++ready; }, nullptr, Reader(gate));
    loader.Start("blocked");
    ASSERT_TRUE(gate->Reached());
    const std::string book = WriteBook("apple\nred\n\n");
    loader.Start(book);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready > 0; }, 10000));
    std::optional<BookLoader::Loaded> loaded = loader.Take();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->path, book);
    ASSERT_TRUE(loaded->book);
    EXPECT_EQ(loaded->book->data.Count(), 1u);
    EXPECT_FALSE(loader.Busy());
    // The first read ends at last: dropped, it is never given.
    gate->Open();
    QTest::qWait(50);
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(loader.Take());
}

TEST_F(BookLoaderTest, ACancelledOrFailedLoadIsToldOnlyWhenWanted) {
    BookLoader loader([this] { ++ready; }, nullptr, Reader(gate));
    loader.Start(WriteBook("apple\nred\n\n"));
    loader.Cancel();
    EXPECT_FALSE(loader.Busy());
    loader.Start(testing::TempDir() + "no-such-book.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready > 0; }, 10000));
    std::optional<BookLoader::Loaded> failed = loader.Take();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->book);
    EXPECT_TRUE(failed->error);
    QTest::qWait(50);
    EXPECT_EQ(ready, 1);  // not the cancelled one
}

}  // namespace
