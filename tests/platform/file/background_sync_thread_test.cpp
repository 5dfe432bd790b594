/*
 * Checks that background syncs run one at a time, that requests made meanwhile are folded
 * together, and that finish() and the destructor wait for the sync under way. A gated sync holds
 * the worker at a known point, so the tests can place requests during a running sync without
 * guessing at times. The last test takes the same path through RandomAccessFile and compares the
 * file's bytes after writes, a move and a reopen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file/background_sync.h"
#include "platform/file/random_access_file.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

using file::BackgroundSync;
using file::FileStatus;
using file::RandomAccessFile;

// A default FileStatus counts as success, so a failure has to clear ok explicitly.
FileStatus failedWith(int error, std::string detail) {
    FileStatus status;
    status.ok = false;
    status.error = error;
    status.detail = std::move(detail);
    return status;
}

// A sync that blocks until the test opens the gate, counting the syncs that started.
class GatedSync {
  public:
    // The function keeps a pointer to this object, so the gate must outlive the BackgroundSync.
    // The tests declare the gate first, which destroys it last.
    BackgroundSync::Sync function() {
        return [this] {
            std::unique_lock lock(mutex_);
            // Counted before the wait, so waitStarted() can see a sync that is still blocked.
            ++started_;
            changed_.notify_all();
            // The wait gives up the mutex, which lets open() and waitStarted() take it. The gate
            // never closes again, so later syncs pass straight through with the same result.
            changed_.wait(lock, [this] { return open_; });
            return result_;
        };
    }
    void open(FileStatus result = {}) {
        std::lock_guard lock(mutex_);
        open_ = true;
        result_ = std::move(result);
        changed_.notify_all();
    }
    // Waits (a few seconds at most) until `count` syncs have started.
    bool waitStarted(int count) {
        std::unique_lock lock(mutex_);
        // Returns false on a timeout. The count is tested before sleeping, so a sync that started
        // earlier is not missed.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return started_ >= count; });
    }
    int started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    bool open_ = false;
    FileStatus result_;
};

TEST(BackgroundSync, RequestsDuringARunningSyncAreFoldedIntoOneMoreAfterIt) {
    GatedSync gate;
    BackgroundSync sync(gate.function());
    sync.request();
    // Without this wait the next requests could come before the first sync begins and be folded
    // into it, leaving one sync instead of two.
    ASSERT_TRUE(gate.waitStarted(1));
    sync.request();
    sync.request();
    sync.request();
    gate.open();
    // Waits for the second sync before finish(), which would otherwise drop it if it had not yet
    // started. Four requests thus give two syncs.
    ASSERT_TRUE(gate.waitStarted(2));
    EXPECT_TRUE(sync.finish());
    EXPECT_EQ(gate.started(), 2);
}

TEST(BackgroundSync, FinishWaitsForTheRunningSyncAndDropsARequestedOne) {
    GatedSync gate;
    BackgroundSync sync(gate.function());
    sync.request();
    ASSERT_TRUE(gate.waitStarted(1));
    sync.request();  // still waiting behind the running one when finish() comes
    std::atomic<bool> finished = false;
    // finish() blocks this thread, so the gate has to be opened from another one.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Read before the gate opens: had finish() returned early, the flag would most likely be
        // set within the 50 ms.
        EXPECT_FALSE(finished.load());
        gate.open();
    });
    EXPECT_TRUE(sync.finish());
    finished = true;
    opener.join();
    EXPECT_EQ(gate.started(), 1);
    sync.request();  // after finish: nothing starts
    EXPECT_TRUE(sync.finish());
    EXPECT_EQ(gate.started(), 1);
}

TEST(BackgroundSync, AFailedSyncIsReportedByFinishAndNoSyncRunsAfterIt) {
    std::atomic<int> syncs = 0;
    BackgroundSync sync([&] {
        ++syncs;
        return failedWith(EIO, "cannot sync x.evt: Input/output error");
    });
    sync.request();
    // Bounds the polling, so a sync that never starts fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (syncs.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(syncs.load(), 1);
    // Requests while the failed sync ends and after it: none of them starts another.
    for (int i = 0; i < 50; ++i) {
        sync.request();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The error of a sync that ended earlier is kept and handed over here with its number and text
    // unchanged.
    const FileStatus reported = sync.finish();
    EXPECT_EQ(syncs.load(), 1);
    EXPECT_FALSE(reported);
    EXPECT_EQ(reported.error, EIO);
    EXPECT_EQ(reported.detail, "cannot sync x.evt: Input/output error");
}

TEST(BackgroundSync, NoRequestNoThreadAndTheDestructorWaitsForARunningSync) {
    int syncs = 0;
    {
        BackgroundSync idle([&] {
            ++syncs;
            return FileStatus{};
        });
        EXPECT_TRUE(idle.finish());
    }
    EXPECT_EQ(syncs, 0);

    GatedSync gate;
    // Declared outside the block so that it outlives sync, whose destructor waits for this thread
    // to open the gate.
    std::thread opener;
    {
        BackgroundSync sync(gate.function());
        sync.request();
        ASSERT_TRUE(gate.waitStarted(1));
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.open();
        });
    }  // joins the thread: the gate is still used until it opens
    opener.join();
    EXPECT_EQ(gate.started(), 1);
}

TEST(RandomAccessFile, SyncsInTheBackgroundWhileItIsWrittenAndClosesWhole) {
    testsupport::TempFolder dir;
    const std::filesystem::path path = dir.path() / "big.bin";
    RandomAccessFile f;
    ASSERT_TRUE(f.open(path, RandomAccessFile::Mode::Create));
    std::string expected;
    for (int i = 0; i < 64; ++i) {
        // Each piece is filled with its own index, so a piece written at the wrong offset changes
        // the comparison. The 64 pieces make 4 MiB.
        const std::vector<std::uint8_t> piece(64 * 1024, static_cast<std::uint8_t>(i));
        // expected grows only after the write, so its size is the offset of this piece: 131072 for
        // i = 2.
        ASSERT_TRUE(f.writeAt(expected.size(), piece));
        f.startWriteback(expected.size(), piece.size());
        f.startSync();
        expected.append(piece.begin(), piece.end());
    }
    // Rewrites bytes for which a sync was already requested; close() must still leave the new ones
    // in the file.
    ASSERT_TRUE(f.writeAt(0, std::vector<std::uint8_t>{'h', 'e', 'a', 'd'}));
    expected.replace(0, 4, "head");
    const FileStatus closed = f.close();
    EXPECT_TRUE(closed) << closed.detail;
    EXPECT_EQ(testsupport::readFileBytes(path), expected);

    // A file moved while its sync runs keeps it, and a reopened one starts afresh.
    ASSERT_TRUE(f.open(path, RandomAccessFile::Mode::ReadWrite));
    f.startSync();
    RandomAccessFile moved = std::move(f);
    EXPECT_FALSE(f.isOpen());
    EXPECT_TRUE(moved.close());
    ASSERT_TRUE(moved.open(path, RandomAccessFile::Mode::ReadWrite));
    moved.startSync();
    // Opened again without a close, while the sync requested above may still be running.
    ASSERT_TRUE(moved.open(path, RandomAccessFile::Mode::Read));
    EXPECT_TRUE(moved.close());
    EXPECT_EQ(testsupport::readFileBytes(path), expected);
}

}  // namespace
