/*
 * Plays the user in tests: expect queues steps, and show records each request, runs the hook and
 * uses up the front step for its answer. take reads the recorded requests in order through an
 * index. Mismatches and leftovers all go through fail, which stores the message before passing it
 * to the reporter.
 */
#include "platform/ui/scripted_message_service.h"

#include "platform/ui/failure_reporter.h"

namespace ui {
namespace {

// Picks the answer that declines where there is one; a YesNo box has no Cancel button, so it gets
// IDNO.
int safeAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return IDOK;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            return IDCANCEL;
        case MessageButtons::YesNo:
            return IDNO;
    }
    return IDOK;
}

}  // namespace

ScriptedMessageService::~ScriptedMessageService() {
    // failures_ dies with this object, so here only the reporter can carry the message to the
    // test.
    reportLeftover();
}

void ScriptedMessageService::reportLeftover() {
    if (script_.empty()) return;
    std::string ids;
    for (const int id : leftover()) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    fail("scripted message box(es) never shown: " + ids);
}

void ScriptedMessageService::reset() {
    reportLeftover();
    script_.clear();
    shown_.clear();
    // Must go back together with shown_: left at 2, take would fail for the next two boxes and
    // then return the third.
    taken_ = 0;
    failures_.clear();
}

std::vector<int> ScriptedMessageService::leftover() const {
    std::vector<int> ids;
    for (const Step& step : script_) ids.push_back(step.stringId);
    return ids;
}

void ScriptedMessageService::expect(int stringId, int answer) {
    script_.push_back(Step{stringId, answer});
}

int ScriptedMessageService::show(const MessageRequest& request) {
    shown_.push_back(request);
    // Runs before the script is read, so a box opened inside the hook takes its step first: script
    // nested boxes ahead of the outer one.
    if (whileOpen) whileOpen(request);
    if (script_.empty()) {
        fail("unexpected message box " + std::to_string(request.stringId) + ": " + request.text);
        return safeAnswer(request.buttons);
    }
    const Step step = script_.front();
    // A mismatch uses up the step too: with 5 and 7 scripted, showing 7 fails against 5 and leaves
    // 7 for the next box.
    script_.pop_front();
    if (step.stringId != 0 && step.stringId != request.stringId) {
        fail("expected message box " + std::to_string(step.stringId) + ", got " +
             std::to_string(request.stringId) + ": " + request.text);
        return safeAnswer(request.buttons);
    }
    return step.answer;
}

MessageRequest ScriptedMessageService::take() {
    if (taken_ >= shown_.size()) {
        fail("no message box was shown");
        return MessageRequest{};
    }
    // Only the index moves; the request stays in shown_, so shown() still lists it.
    return shown_[taken_++];
}

void ScriptedMessageService::fail(std::string message) {
    failures_.push_back(message);
    reportFailure(message);
}

}  // namespace ui
