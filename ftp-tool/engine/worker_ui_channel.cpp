/*
 * Carries one request at a time from the worker to the interface thread, and its answer back,
 * under a single mutex. A question or message fills request_ and sleeps on answered_ until
 * presentPending stores an answer or close ends the wait; log lines only join a queue. After
 * close, requests are refused until open is called.
 */
#include "ftp-tool/engine/worker_ui_channel.h"

namespace ftptool {

bool WorkerUiChannel::askYesNo(int stringId, const std::string& text) {
    return submit({Kind::Question, stringId, text}, true);
}

void WorkerUiChannel::showMessage(int stringId, const std::string& text) {
    submit({Kind::Message, stringId, text}, true);
}

void WorkerUiChannel::showLogMessage(const std::string& text) {
    submit({Kind::Log, 0, text}, false);
}

bool WorkerUiChannel::submit(Request request, bool wait) {
    std::unique_lock lock(mutex_);
    if (closed_) return false;
    if (!wait) {
        logs_.push_back(std::move(request.text));
        return false;
    }
    request_ = std::move(request);
    hasAnswer_ = false;
    // The wait releases the mutex so that the interface thread can take it; the condition also
    // covers spurious wake-ups.
    answered_.wait(lock, [&] { return hasAnswer_ || closed_; });
    // After a close, answer_ may still hold an earlier reply, so it counts only together with
    // hasAnswer_.
    const bool yes = hasAnswer_ && answer_;
    request_.reset();
    hasAnswer_ = false;
    return yes;
}

bool WorkerUiChannel::presentPending(TransferUi& ui) {
    if (presenting_) return false;
    std::optional<Request> request;
    std::vector<std::string> logs;
    {
        std::lock_guard lock(mutex_);
        // Lines and request are taken out under the lock but shown without it: a box's event loop
        // may call pending or close on this same thread, which would deadlock.
        logs.swap(logs_);
        if (request_ && !hasAnswer_) request = request_;
    }
    for (const std::string& line : logs) ui.showLogMessage(line);
    if (!request) return false;

    presenting_ = true;
    bool yes = false;
    switch (request->kind) {
        case Kind::Question:
            yes = ui.askYesNo(request->stringId, request->text);
            break;
        case Kind::Message:
            ui.showMessage(request->stringId, request->text);
            break;
        case Kind::Log:
            break;
    }
    presenting_ = false;
    {
        std::lock_guard lock(mutex_);
        // If close released the worker while the box was open, request_ is already empty and the
        // late answer is dropped.
        if (request_ && !hasAnswer_) {
            answer_ = yes;
            hasAnswer_ = true;
        }
    }
    answered_.notify_all();
    return true;
}

bool WorkerUiChannel::pending() const {
    std::lock_guard lock(mutex_);
    return request_.has_value() && !hasAnswer_;
}

void WorkerUiChannel::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    answered_.notify_all();
}

void WorkerUiChannel::open() {
    std::lock_guard lock(mutex_);
    closed_ = false;
    request_.reset();
    logs_.clear();
    hasAnswer_ = false;
}

}  // namespace ftptool
