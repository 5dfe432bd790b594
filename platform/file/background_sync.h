// Runs a file's sync on a thread of its own while the file's writer goes on writing: the data of
// a large file then reaches stable storage while the rest of it is still being made, and the
// writer's final sync waits only for what came last. On a disk whose cache flush costs about as
// much as the write itself, this is what keeps the flushes under the writer's own work.
//
// request() returns at once. It starts a sync, or, while one is running, asks for one more right
// after it (requests made meanwhile are folded into that one): every byte written before a
// request is covered by a sync that starts after the request. A sync that fails is kept: later
// requests start none, and finish() reports it.
//
// finish() waits for a running sync and drops a requested one that has not started (the owner
// closes or syncs the file itself next), ends the thread and reports the first failed sync. The
// destructor does the same without a report. The thread starts at the first request; when none
// can be started, no sync runs in the background.
//
// The sync is the function given at construction (fdatasync of the writer's descriptor, see
// RandomAccessFile::startSync); it runs on the object's thread, never two at a time. request()
// and finish() are called by the owner, from one thread at a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/file/file_status.h"

namespace file {

class BackgroundSync {
  public:
    using Sync = std::function<FileStatus()>;

    explicit BackgroundSync(Sync sync) : sync_(std::move(sync)) {}
    ~BackgroundSync() { finish(); }
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    void request();
    FileStatus finish();

  private:
    void run();

    const Sync sync_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    FileStatus failure_;  // the first failed sync; ok while none failed
    std::thread thread_;
};

}  // namespace file
