// The packet reader's watch over a stream that yields no good frame: after the first failure
// (garbage, a bad length or checksum, a frame cut off) it starts counting; when the limit has
// passed since then without a good frame, it reports the loss once ("Data interrupt!") and stays
// quiet until a good frame ends the loss ("Data restore!"). The state survives reconnects of
// the same transport, so a loss is reported once however often the link reconnects meanwhile.
//
// Times come from the caller (the transport's clock, injectable for tests). Link thread only.
#pragma once

#include <chrono>

namespace monitor {

class SyncLossWatch {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A failure at `now`: true when the loss is to be reported now (exactly once per loss).
    bool failure(TimePoint now, std::chrono::milliseconds limit) {
        switch (state_) {
            case State::Reported:
                return false;
            case State::Idle:
                state_ = State::Pending;
                since_ = now;
                return false;
            case State::Pending:
                if (now - since_ >= limit) {
                    state_ = State::Reported;
                    return true;
                }
                return false;
        }
        return false;
    }

    // A good frame: true when a reported loss ends now.
    bool goodFrame() {
        const bool restored = state_ == State::Reported;
        state_ = State::Idle;
        return restored;
    }

    bool lossReported() const { return state_ == State::Reported; }

  private:
    enum class State { Idle, Pending, Reported };
    State state_ = State::Idle;
    TimePoint since_{};
};

}  // namespace monitor
