// The setting road without a window: a session document connected as an administrator over the
// scripted link, the setting commands over parameter dialogs that hand back the values a test
// gives them, and what went out on the link.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "monitor/core/session/document_fixture.h"
#include "monitor/core/settings/setting_commands.h"
#include "monitor/core/settings/setting_values.h"

namespace monitor::testing {

// Parameter dialogs as a script: which dialogs exist, what each run was given, and the values the
// next runs hand back (none: cancelled).
class ScriptedParamDialogs : public ParamDialogUi {
  public:
    bool hasParamDialog(int dialogId) const override { return missing.count(dialogId) == 0; }
    std::optional<setting::Values> runParamDialog(int dialogId, const ParamDialogGiven& opened) override {
        runs.push_back(dialogId);
        given.push_back(opened);
        if (answers.empty()) return std::nullopt;
        std::optional<setting::Values> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::set<int> missing;
    std::vector<int> runs;
    std::vector<ParamDialogGiven> given;
    std::deque<std::optional<setting::Values>> answers;
};

// The dialog command whose dialog hands over values of the kind `values` holds (for the service
// dialog, the command of its kind).
inline int commandHandingOver(const setting::Values& values) {
    constexpr int kCommands[] = {
        32887,  // DataManage, dialog 169
        32873,  // SerialSendMode, 163
        32831,  // StatusInterval, 158
        32783,  // BaudRate, 141
        32796,  // NetworkAddress, 149
        32868,  // ActiveSend, 161
        32917,  // MerixSend, 191
        32898,  // NetDataService, 175 (kind 2: 32899)
        32908,  // TimeServer, 185
        32909,  // SmsAlarm, 186
        32894,  // Response, 171
        32870,  // Accelerometer, 137
        32801,  // InputRange, 140
        32837,  // ZeroOffset, 159
        32915,  // IntensityMethod, 189
        32797,  // ControlSignal, 176
        32799,  // SystemSampleRate, 173
        32901,  // SampleRateControl, 138
        32802,  // PulseCalibration, 142
        32803,  // SineCalibration, 143
        32804,  // PseudoRandomCalibration, 144
        32814,  // StrongCalibration, 145
        32897,  // CalibrationWait, 174
        32809,  // TriggerAction, 148
        32871,  // EventDecision, 162
        32910,  // EventRecord, 187
        32913,  // TimedTrigger, 188
        32791,  // Station, 136
        32875,  // SystemTime, 165
        32876,  // TimeZone, 164
    };
    static_assert(std::size(kCommands) == std::variant_size_v<setting::Values>);
    if (const auto* service = std::get_if<setting::NetDataService>(&values); service && service->kind == 2)
        return 32899;
    return kCommands[values.index()];
}

class SettingRoadFixture : public DocumentFixture {
  protected:
    using Bytes = std::vector<std::uint8_t>;

    // An administrator connection to a client site (channels 1..3), its query-all frames sent.
    void connectAdministrator() {
        makeDocument();
        choose(addSite(makeSite("C1", SiteProtocol::Client, "zovu")), 2);
        link->state = 1;
        doc->OnStatusTimer();
        doc->OnConnectTimer();
        ASSERT_TRUE(doc->administratorSession());
        commands = std::make_unique<SettingCommands>(*doc, ui, dialogs);
        link->frames.clear();
        log.events.clear();
        ui.boxes.clear();
    }

    // Runs the command whose dialog hands over `values`, with the dialog handing them over; the
    // frames that went out on the link.
    std::vector<Bytes> sendThroughDialog(const setting::Values& values) {
        link->frames.clear();
        dialogs.answers.push_back(values);
        EXPECT_TRUE(commands->OnSettingCommand(commandHandingOver(values)));
        EXPECT_TRUE(dialogs.answers.empty());
        return link->frames;
    }

    // The frames the link sent, described (code and payload; describeFrame checks the checksum).
    std::vector<std::string> described() const {
        std::vector<std::string> out;
        for (const auto& f : link->frames) out.push_back(describeFrame(f));
        return out;
    }

    ScriptedParamDialogs dialogs;
    std::unique_ptr<SettingCommands> commands;
};

}  // namespace monitor::testing
