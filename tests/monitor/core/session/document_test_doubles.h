// Test doubles of the session document's surroundings: a scripted user interface that records
// what the document shows, a scripted link that records the frames it is given, and a clock the
// test moves by hand. The UI and the link write into one event log, so that a test sees the
// order of clears, frames and boxes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "monitor/core/link/document_link.h"
#include "monitor/core/session/document_ui.h"
#include "protocol/frame_crc16.h"
#include "protocol/instrument_frame.h"

namespace monitor::testing {

// "B003 00000104 0000"-style description of a whole frame: the code in hex, then the payload in
// hex; "bad frame" when the sync, length or checksum is wrong.
inline std::string describeFrame(std::span<const std::uint8_t> frame) {
    if (frame.size() < kFrameHeaderSize + kFrameCrcSize || frame[0] != 0xBF || frame[1] != 0x13 ||
        frame[2] != 0x97 || frame[3] != 0x74) {
        return "bad frame";
    }
    const unsigned code = frame[4] | (frame[5] << 8);
    const std::size_t length = frame[6] | (frame[7] << 8);
    if (frame.size() != length + 8) return "bad frame";
    const unsigned crc = frame[frame.size() - 2] | (frame[frame.size() - 1] << 8);
    if (crc != FrameCrc16(frame.data() + 4, length + 2)) return "bad frame";
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", code);
    std::string out = buffer;
    if (length > 2) out += ' ';
    for (std::size_t i = 8; i < frame.size() - 2; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", frame[i]);
        out += buffer;
    }
    return out;
}

struct EventLog {
    std::vector<std::string> events;
    void add(std::string e) { events.push_back(std::move(e)); }
    std::size_t count(const std::string& e) const {
        std::size_t n = 0;
        for (const auto& x : events) n += x == e;
        return n;
    }
};

struct ShownBox {
    int stringId = 0;
    std::string text;
};

class ScriptedDocumentUi : public DocumentUi {
  public:
    explicit ScriptedDocumentUi(EventLog& log) : log_(log) {}

    // Forgets everything recorded and scripted (for the rows of a table).
    void reset() {
        boxes.clear();
        prompts.clear();
        promptAnswers.clear();
        saveModeShown.reset();
        saveModeAnswer.reset();
        stored.clear();
        storeSucceeds = true;
        onChooseSite = nullptr;
        passwordsAsked.clear();
        passwordPrompts.clear();
        passwordAnswers.clear();
        lastRequest.reset();
        hints.clear();
        panes.clear();
        paneHistory.clear();
        toolbarClears = 0;
        toolbarTimeClears = 0;
        statusPanelClears = 0;
        title.clear();
    }

    BoxAnswer messageBox(int stringId, std::string_view text, BoxButtons buttons) override {
        boxes.push_back({stringId, std::string(text)});
        log_.add("box " + std::to_string(stringId));
        if (buttons != BoxButtons::YesNo) return BoxAnswer::Ok;
        return yesToBoxes ? BoxAnswer::Yes : BoxAnswer::No;
    }
    bool confirmPrompt(std::string_view promptText) override {
        prompts.emplace_back(promptText);
        log_.add("prompt");
        if (promptAnswers.empty()) {
            ADD_FAILURE() << "unscripted prompt: " << promptText;
            return false;
        }
        const bool answer = promptAnswers.front();
        promptAnswers.pop_front();
        return answer;
    }
    std::optional<SaveModeSettings> editSaveMode(const SaveModeSettings& current) override {
        saveModeShown = current;
        return saveModeAnswer;
    }
    bool storeSaveModeSettings(const SaveModeSettings& settings) override {
        stored.push_back(settings);
        return storeSucceeds;
    }
    ConnectionChoice chooseSite(const ConnectionManagerRequest& request) override {
        lastRequest = request;
        log_.add("connection manager");
        if (!onChooseSite) {
            ADD_FAILURE() << "unscripted connection manager";
            return {};
        }
        return onChooseSite(request);
    }
    std::optional<std::string> askPassword(std::string_view siteName, std::string_view prompt) override {
        passwordsAsked.emplace_back(siteName);
        passwordPrompts.emplace_back(prompt);
        log_.add("password");
        if (passwordAnswers.empty()) {
            ADD_FAILURE() << "unscripted password question for " << siteName;
            return std::nullopt;
        }
        auto answer = passwordAnswers.front();
        passwordAnswers.pop_front();
        return answer;
    }
    void viewHint(ViewHint hint) override {
        hints.push_back(hint);
        log_.add("hint " + std::to_string(static_cast<int>(hint)));
    }
    void showStatusPaneText(int pane, std::string_view text) override {
        panes[pane] = std::string(text);
        paneHistory.emplace_back(text);
    }
    void clearToolbarReadOnlyBox() override { ++toolbarClears; }
    void clearToolbarTimeBox() override { ++toolbarTimeClears; }
    void clearMessageWindowText() override { log_.add("clear"); }
    void clearStatusPanelValues() override { ++statusPanelClears; }
    void setDocumentTitle(std::string_view title) override { this->title = std::string(title); }

    std::vector<ShownBox> boxes;
    bool yesToBoxes = false;  // the answer to every Yes/No box (No unless a test says otherwise)
    std::vector<std::string> prompts;
    std::deque<bool> promptAnswers;
    std::optional<SaveModeSettings> saveModeShown;
    std::optional<SaveModeSettings> saveModeAnswer;
    std::vector<SaveModeSettings> stored;  // every store asked for, also the failed ones
    bool storeSucceeds = true;             // false: the profile cannot be written
    std::function<ConnectionChoice(const ConnectionManagerRequest&)> onChooseSite;
    std::optional<ConnectionManagerRequest> lastRequest;
    std::vector<std::string> passwordsAsked;  // site names
    std::vector<std::string> passwordPrompts;
    std::deque<std::optional<std::string>> passwordAnswers;  // nullopt: cancelled
    std::vector<ViewHint> hints;
    std::map<int, std::string> panes;
    std::vector<std::string> paneHistory;
    int toolbarClears = 0;      // box 102
    int toolbarTimeClears = 0;  // box 101
    int statusPanelClears = 0;
    std::string title;

  private:
    EventLog& log_;
};

// A link whose state and send results the test sets. No thread is started.
class ScriptedLink : public DocumentLink {
  public:
    explicit ScriptedLink(EventLog& log) : log_(log) {}

    void Attach(const SiteLinkRecord& site, ChannelGroupList* groups) override {
        attached = site;
        attachedGroups = groups;
    }
    bool StartThread() override {
        if (running || !attached || refuseStart) return false;
        running = true;
        ++starts;
        log_.add("start");
        return true;
    }
    bool StopThread() override {
        if (!running) return false;
        running = false;
        state = 0;
        ++stops;
        log_.add("stop");
        return true;
    }
    bool ThreadRunning() const override { return running; }
    int SendFrame(std::span<const std::uint8_t> frame) override {
        ++sendCalls;
        const bool fail = failFromCall > 0 && sendCalls >= failFromCall;
        if (fail || failAll) {
            log_.add("failed " + describeFrame(frame));
            return 0;
        }
        frames.emplace_back(frame.begin(), frame.end());
        log_.add(describeFrame(frame));
        return 1;
    }
    int GetState() const override { return state; }
    bool LoginRefused() const override { return loginRefused; }
    std::uint64_t ConnectionCount() const override { return connections; }
    std::string ConnectProblem() const override { return problem; }
    std::uint64_t ReceivedCount() const override { return received; }
    std::optional<ChannelFormats> TakeFormatChange() override {
        auto change = formatChange;
        formatChange.reset();
        return change;
    }
    void ChangeGroups(const std::function<void()>& change) override {
        ++groupChanges;
        change();
    }

    std::optional<SiteLinkRecord> attached;
    ChannelGroupList* attachedGroups = nullptr;
    bool running = false;
    bool refuseStart = false;
    int state = 0;
    bool loginRefused = false;
    std::uint64_t connections = 0;  // connections established: a test counts a reconnect up
    std::string problem;            // why the last attempt failed
    std::uint64_t received = 0;     // blocks and frames received: a test counts data up
    int starts = 0;
    int stops = 0;
    int sendCalls = 0;
    int failFromCall = 0;  // > 0: this send and every later one fails
    bool failAll = false;
    std::vector<std::vector<std::uint8_t>> frames;
    std::optional<ChannelFormats> formatChange;
    int groupChanges = 0;

  private:
    EventLog& log_;
};

struct ManualClock {
    std::chrono::milliseconds now{1'000'000};
    void advance(std::chrono::milliseconds by) { now += by; }
};

}  // namespace monitor::testing
