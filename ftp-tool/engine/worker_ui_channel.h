// The worker's way to its user during a transfer run: a TransferUi whose boxes and questions are
// handed to the interface thread, which shows them with the real TransferUi when it next polls
// (`presentPending`), while the worker waits for the answer.
//
// `close` answers the waiting request and every later one at once (a question with No), so that
// a worker never waits for an interface thread that has stopped polling: a cancelled run or the
// program's end closes the channel before it waits for the worker. `open` readies it for the
// next run.
//
// Threads: `askYesNo`, `showMessage` and `showLogMessage` on the worker; the others on the
// interface thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ftp-tool/engine/transfer_ui.h"

namespace ftptool {

class WorkerUiChannel : public TransferUi {
  public:
    bool askYesNo(int stringId, const std::string& text) override;
    void showMessage(int stringId, const std::string& text) override;
    // Handed on without waiting for it to be shown.
    void showLogMessage(const std::string& text) override;

    // Shows the pane lines handed over so far, every one in order, then the waiting request, if
    // any, through `ui` and answers it; true when there was a request.
    // A box runs its own event loop, in which the poll timer may call this again: such a nested
    // call does nothing.
    bool presentPending(TransferUi& ui);
    // True while a request waits for the interface thread.
    bool pending() const;

    void close();
    void open();

  private:
    enum class Kind { Question, Message, Log };
    struct Request {
        Kind kind;
        int stringId;
        std::string text;
    };

    // Hands the request over and waits for its answer (No when the channel is closed).
    bool submit(Request request, bool wait);

    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<Request> request_;
    std::vector<std::string> logs_;  // pane lines not shown yet, oldest first
    bool answer_ = false;
    bool hasAnswer_ = false;
    bool closed_ = false;
    bool presenting_ = false;  // interface thread only
};

}  // namespace ftptool
