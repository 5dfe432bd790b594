// The commands of the settings, calibration and system menus against the scripted document
// surroundings: the frames the action commands build, byte for byte; what a dialog command
// gives its dialog; what a sent, failed or cancelled command changes. The frames of each dialog's
// values are in setting_road_test.cpp.
#include "monitor/core/settings/setting_commands.h"

#include <gtest/gtest.h>

#include <variant>

#include "monitor/core/session/document_groups.h"
#include "monitor/core/settings/setting_frames.h"
#include "monitor/core/settings/setting_road_fixture.h"
#include "monitor/core/settings/setting_value_samples.h"
#include "protocol/frame_codes.h"
#include "protocol/reply_payloads.h"

namespace monitor::testing {
namespace {

void putI32(SensorParamRecord& record, std::size_t offset, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        record.accelerometer[offset + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> (8 * i));
}

class SettingCommandsTest : public SettingRoadFixture {
  protected:
    // Stores a block of samples in the group of channel index `index`.
    void storeBlock(int index, std::vector<std::int32_t> samples, std::int32_t time = 1700000000) {
        ChannelGroup* group = FindChannelGroup(monitor::DocumentChannelGroups(*doc), index);
        ASSERT_NE(group, nullptr);
        BlockHeader header;
        header.time = time;
        header.rate = 100;
        header.phase = 1;
        ASSERT_TRUE(group->sampleRing.pushSamples(header, samples));
    }

    std::vector<std::string> sent() const { return described(); }
};

TEST_F(SettingCommandsTest, ActionCommandsSendTheirFramesByteForByteAfterTheirQuestion) {
    connectAdministrator();
    struct Row {
        int command;
        std::vector<std::uint8_t> frame;
    };
    const Row rows[] = {
        {32806,
         {0xBF, 0x13, 0x97, 0x74, 0x24, 0xA0, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
          0x96, 0xC6}},
        {32835, {0xBF, 0x13, 0x97, 0x74, 0x52, 0xA0, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0xF4, 0x9D}},
        {32918, {0xBF, 0x13, 0x97, 0x74, 0x55, 0xA0, 0x04, 0x00, 0x00, 0x00, 0x53, 0xFB}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        link->frames.clear();
        if (findSettingActionCommand(r.command)->question != ActionQuestion::None)
            ui.promptAnswers.push_back(true);
        ASSERT_TRUE(commands->OnSettingCommand(r.command));
        ASSERT_EQ(link->frames.size(), 1u);
        EXPECT_EQ(link->frames[0], r.frame);
    }
    // The others by their description (code and payload; the checksum is checked by describeFrame).
    const std::pair<int, std::string> described[] = {
        {32807, "A025 00000000FFFFFFFF"},
        {32808, "A026 00000000FFFFFFFF"},
        {32815, "A027 00000000FFFFFFFF"},
        {32914, "A027 00000000FFFFFFFF"},
        {32893, "A028 0000"},
        {32903, "A050 0000"},
        {32902, "A051 0000"},
        {32834, "A052 00000000"},
    };
    for (const auto& [command, frame] : described) {
        SCOPED_TRACE(command);
        link->frames.clear();
        if (findSettingActionCommand(command)->question != ActionQuestion::None)
            ui.promptAnswers.push_back(true);
        ASSERT_TRUE(commands->OnSettingCommand(command));
        EXPECT_EQ(sent(), std::vector<std::string>{frame});
    }
    EXPECT_TRUE(ui.promptAnswers.empty());
    EXPECT_EQ(ui.prompts.back(), "提示：是否停止加速度计调零?\n如果停止调零，按“确定”按钮。");
}

TEST_F(SettingCommandsTest, CancelOrNoSendsNothingAndChangesNothing) {
    connectAdministrator();
    for (const SettingActionCommand& action : kSettingActionCommands) {
        if (action.question == ActionQuestion::None) continue;
        SCOPED_TRACE(action.commandId);
        if (action.question != ActionQuestion::YesNo) ui.promptAnswers.push_back(false);
        ASSERT_TRUE(commands->OnSettingCommand(action.commandId));
    }
    EXPECT_TRUE(link->frames.empty());
    // The Yes/No boxes of the factory reset and the restart were asked (the double answers No).
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].stringId, 108);
    EXPECT_EQ(ui.boxes[1].stringId, 240);
    // A dialog that is cancelled sends nothing either.
    for (const SettingDialogCommand& c : kSettingDialogCommands)
        ASSERT_TRUE(commands->OnSettingCommand(c.commandId));
    EXPECT_EQ(dialogs.runs.size(), std::size(kSettingDialogCommands));
    EXPECT_TRUE(link->frames.empty());
    EXPECT_EQ(doc->paramFields().restartFlag, RestartFlag::Nothing);
}

TEST_F(SettingCommandsTest, ZeroAdjustmentSendsTheMeansOfSensorZerosComponents) {
    connectAdministrator();
    SensorParamRecord& s0 = doc->paramCache().sensors[0];
    putI32(s0, accelerometer_block::kComponentCount, 2);
    putI32(s0, accelerometer_block::kChannels, 2);      // component 0: channel 2 (index 1)
    putI32(s0, accelerometer_block::kChannels + 4, 7);  // component 1: channel 7, no group
    putI32(s0, accelerometer_block::kChannels + 8, 1);  // component 2: beyond the count
    storeBlock(1, {100, 200, 300});                     // mean 200
    storeBlock(0, {-5, -5});
    ASSERT_TRUE(commands->OnSettingCommand(32836));
    EXPECT_EQ(sent(), std::vector<std::string>{"A006 00000000C80000000000000000000000"});
    EXPECT_TRUE(doc->paramFields().zeroAdjustPending);

    // A component count of 7 is bounded to three components.
    putI32(s0, accelerometer_block::kComponentCount, 7);
    link->frames.clear();
    ASSERT_TRUE(commands->OnSettingCommand(32836));
    EXPECT_EQ(sent(), std::vector<std::string>{"A006 00000000C800000000000000FBFFFFFF"});
}

TEST_F(SettingCommandsTest, AFailedSendReportsOnceAndLeavesTheFlagsAsTheyWere) {
    connectAdministrator();
    doc->paramCache().statusInterval = 300;
    doc->paramFields().eventPreSeconds = 20;
    for (const SettingDialogCommand& c : kSettingDialogCommands) {
        SCOPED_TRACE(c.commandId);
        doc->paramFields().restartFlag = RestartFlag::Nothing;
        ui.boxes.clear();
        link->failAll = true;
        link->sendCalls = 0;
        dialogs.answers.push_back(testsupport::sampleValues(c.commandId));
        ASSERT_TRUE(commands->OnSettingCommand(c.commandId));
        EXPECT_EQ(link->sendCalls, 1);  // the second frame of a pair waits for the first
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].stringId, 242);
        EXPECT_EQ(doc->paramFields().restartFlag, RestartFlag::Nothing);
    }
    EXPECT_EQ(doc->paramCache().statusInterval, 300);
    EXPECT_EQ(doc->paramFields().eventPreSeconds, 20);
    // The zero adjustment's notice flag.
    ui.boxes.clear();
    ASSERT_TRUE(commands->OnSettingCommand(32836));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_FALSE(doc->paramFields().zeroAdjustPending);
}

TEST_F(SettingCommandsTest, ASentSettingMovesTheRestartFlagAndTheDocumentsCopies) {
    connectAdministrator();
    struct Row {
        int command;
        RestartFlag before;
        RestartFlag after;
    };
    const Row rows[] = {
        {32791, RestartFlag::AskAfterNextReply, RestartFlag::Nothing},  // station: 0
        {32801, RestartFlag::Nothing, RestartFlag::ReplyAsks},          // input range: 2
        {32898, RestartFlag::Nothing, RestartFlag::AskAfterNextReply},  // real-time service: 1
        {32873, RestartFlag::ReplyAsks, RestartFlag::Nothing},          // serial send mode: 0
        {32876, RestartFlag::Nothing, RestartFlag::AskAfterNextReply},  // time zone: 1
        {32908, RestartFlag::Nothing, RestartFlag::ReplyAsks},          // NTP servers: 2
        {32783, RestartFlag::ReplyAsks, RestartFlag::ReplyAsks},        // baud rate: unchanged
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        doc->paramFields().restartFlag = r.before;
        dialogs.answers.push_back(testsupport::sampleValues(r.command));
        ASSERT_TRUE(commands->OnSettingCommand(r.command));
        EXPECT_EQ(doc->paramFields().restartFlag, r.after);
    }
    // The status interval and the event-record fields take the values that went out.
    dialogs.answers.push_back(setting::StatusInterval{120});
    dialogs.answers.push_back(setting::EventRecord{1, 30, 40});
    link->frames.clear();
    ASSERT_TRUE(commands->OnSettingCommand(32831));
    ASSERT_TRUE(commands->OnSettingCommand(32910));
    EXPECT_EQ(sent(), (std::vector<std::string>{"A060 7800", "A07E 01001E002800"}));
    EXPECT_EQ(doc->paramCache().statusInterval, 120);
    EXPECT_EQ(doc->paramFields().eventRecordEnabled, 1);
    EXPECT_EQ(doc->paramFields().eventPreSeconds, 30);
    EXPECT_EQ(doc->paramFields().eventPostSeconds, 40);
    // Both frames of the accelerometer dialog go out, in order.
    link->frames.clear();
    const setting::Values accelerometer = testsupport::sampleValues(32870);
    dialogs.answers.push_back(accelerometer);
    ASSERT_TRUE(commands->OnSettingCommand(32870));
    ASSERT_EQ(link->frames.size(), 2u);
    EXPECT_EQ(link->frames[1], setting::frames(accelerometer).frames[1].bytes);
    EXPECT_EQ(describeFrame(link->frames[1]).substr(0, 4), "A007");
}

TEST_F(SettingCommandsTest, DialogsAreGivenWhatTheirCommandsName) {
    connectAdministrator();
    DeviceParamCache& cache = doc->paramCache();
    cache.baudRate = 19200;
    cache.sensorCount = 40;  // more than the twelve records: only they are summed
    for (auto& s : cache.sensors) s.currentRate = 100;
    cache.statusInterval = 600;
    cache.ipAddress.set("10.0.0.7");
    cache.timeZoneOffset = -8;
    cache.fastService = {5000, 5001, 30, 4};
    storeBlock(0, {1, 2, 3}, 1700000123);
    for (const int command : {32783, 32831, 32796, 32876, 32875, 32899, 32837}) {
        ASSERT_TRUE(commands->OnSettingCommand(command));
    }
    ASSERT_EQ(dialogs.given.size(), 7u);
    EXPECT_EQ(dialogs.runs, (std::vector<int>{141, 158, 149, 164, 165, 175, 159}));
    const auto& baud = std::get<BaudRateGiven>(dialogs.given[0]);
    EXPECT_EQ(baud.index, 1);
    EXPECT_EQ(baud.loadTotal, 1200);
    EXPECT_EQ(std::get<StatusIntervalGiven>(dialogs.given[1]).interval, 600u);
    const auto& addresses = std::get<NetworkAddressGiven>(dialogs.given[2]).addresses;
    EXPECT_EQ(addresses[0], "10.0.0.7");
    EXPECT_EQ(addresses[1], "255.255.255.0");
    EXPECT_EQ(std::get<TimeZoneGiven>(dialogs.given[3]).offset, -8);
    EXPECT_EQ(std::get<TimeZoneGiven>(dialogs.given[3]).appFolder, doc->settings().appFolder);
    EXPECT_EQ(std::get<SystemTimeGiven>(dialogs.given[4]).newestBlockTime, 1700000123);
    const auto& service = std::get<DataServiceGiven>(dialogs.given[5]);
    EXPECT_EQ(service.kind, 2);
    EXPECT_EQ(service.captionString, 406);
    EXPECT_EQ(service.service, cache.fastService);
    const auto& zero = std::get<ZeroOffsetGiven>(dialogs.given[6]);
    EXPECT_EQ(zero.sensorCount, 40);
    EXPECT_EQ(zero.currentMeans[0], 0);  // sensor 0 has no components
    // Every dialog that reads the cache is given the document's own (never a copy).
    for (const SettingDialogCommand& c : kSettingDialogCommands) {
        SCOPED_TRACE(c.commandId);
        std::visit(
            [&](const auto& opened) {
                if constexpr (requires { opened.cache; }) {
                    EXPECT_EQ(opened.cache, &cache);
                }
            },
            commands->givenFor(c));
    }
    // An unknown baud rate gives no list position; no channel group gives time 0.
    cache.baudRate = 4800;
    EXPECT_EQ(std::get<BaudRateGiven>(commands->givenFor(*findSettingDialogCommand(32783))).index, -1);
}

TEST_F(SettingCommandsTest, CommandsAreOfferedOnlyWhenTheirDialogExistsAndTheSessionAllows) {
    makeDocument();
    commands = std::make_unique<SettingCommands>(*doc, ui, dialogs);
    EXPECT_FALSE(commands->isEnabled(32831));  // not connected
    choose(addSite(makeSite("C1", SiteProtocol::Client, "guest")), 2);
    link->state = 1;
    EXPECT_FALSE(commands->isEnabled(32831));  // no administrator
    EXPECT_FALSE(commands->isEnabled(32835));
    // NTP servers and alarm numbers too: they change what the instrument does.
    EXPECT_FALSE(commands->isEnabled(32908));
    EXPECT_FALSE(commands->isEnabled(32909));
    doc->OnConnectDisconnect();
    choose(addSite(makeSite("C2", SiteProtocol::Client, "zovu")), 2);
    link->state = 1;
    EXPECT_TRUE(commands->isEnabled(32908));
    EXPECT_TRUE(commands->isEnabled(32835));
    dialogs.missing = {185};
    EXPECT_FALSE(commands->isEnabled(32908));
    // A command whose dialog is missing runs nothing.
    ASSERT_TRUE(commands->OnSettingCommand(32908));
    EXPECT_TRUE(dialogs.runs.empty());
    EXPECT_FALSE(commands->OnSettingCommand(32790));  // a query, not a setting
    for (const SettingDialogCommand& c : kSettingDialogCommands) {
        for (const std::uint16_t code : c.codes) {
            if (code == 0) continue;
            SCOPED_TRACE(code);
            EXPECT_EQ(frameCodeInfo(code).codeClass, CodeClass::Setting);
        }
    }
}

}  // namespace
}  // namespace monitor::testing
