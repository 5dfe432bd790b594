// A message service for tests: records every box (string id, text, caption, buttons) and
// answers from a script written beforehand. A box that the script did not expect, or a box with
// another string id than the next scripted one, is a failure: it is recorded and passed to the
// failure reporter (failure_reporter.h), and answered with the safe answer (No, Cancel or OK). `whileOpen`
// runs while a box is "open", where a real modal box would run the event loop (timers firing under a box).
// A scripted box that was never shown is a failure too: `scriptDone()` and `leftover()` tell a test
// at any point, and the destructor reports whatever is still left.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/message_service.h"

namespace ui {

class ScriptedMessageService : public MessageService {
  public:
    ScriptedMessageService() = default;
    // Reports the scripted boxes that were never shown.
    ~ScriptedMessageService() override;
    ScriptedMessageService(const ScriptedMessageService&) = delete;
    ScriptedMessageService& operator=(const ScriptedMessageService&) = delete;

    // The next box must have string `stringId` (0: any box) and is answered with `answer`.
    void expect(int stringId, int answer = IDOK);

    int show(const MessageRequest& request) override;

    const std::vector<MessageRequest>& shown() const { return shown_; }
    // Removes and returns the oldest box not yet taken (a default request when there is none,
    // which is also recorded as a failure).
    MessageRequest take();
    // True when every scripted box has been shown.
    bool scriptDone() const { return script_.empty(); }
    std::size_t pending() const { return script_.size(); }
    // The string ids of the scripted boxes not shown yet, oldest first (0: any box).
    std::vector<int> leftover() const;
    // For the rows of a table: reports the scripted boxes never shown (as the destructor does),
    // then forgets the script, the boxes shown and the failures.
    void reset();

    const std::vector<std::string>& failures() const { return failures_; }

    std::function<void(const MessageRequest&)> whileOpen;

  private:
    struct Step {
        int stringId;
        int answer;
    };
    void fail(std::string message);
    void reportLeftover();

    std::deque<Step> script_;
    std::vector<MessageRequest> shown_;
    std::size_t taken_ = 0;
    std::vector<std::string> failures_;
};

}  // namespace ui
