// Serial link, data services, receive and MERIX servers, network address, NTP servers and alarm
// numbers: exact texts, the cache, the masked verification code, and the round trip of the
// server and number lists from a reply through the cache back into the same payload bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/core/replies/reply_test_support.h"

namespace {

using namespace monitor;
using monitor::testing::ReplyRenderTest;
using Bytes = std::vector<std::uint8_t>;

// Replies about links and servers are rendered through the fixture, then the exact text and the
// cached values are compared. The last test goes the other way: it frames a reply, renders it,
// copies the cached lists into a new reply and writes that out again. For this comparison
// payloadOf takes a framed reply and strips four bytes in front and two behind, so the frame must
// hold at least six, while payloadBytes writes a payload with no frame. Text fields filled to
// their last byte without a terminator recur, because reading one byte too many or too few would
// show there.
Bytes payloadOf(const Bytes& codeFieldOn) {
    return {codeFieldOn.begin() + 4, codeFieldOn.end() - 2};
}

// Uses the same writeReply for each reply type, so a round trip compares field layout and content,
// not framing.
template <typename T>
Bytes payloadBytes(const T& value) {
    bytes::LeWriter w;
    writeReply(value, w);
    return {w.data().begin(), w.data().end()};
}

using SerialAndServiceTest = ReplyRenderTest;

TEST_F(SerialAndServiceTest, DataServicesBaudAndSendMode) {
    EXPECT_EQ(
        render(DataServiceReply{5000, 8000, 30, 4}),
        "\r\n实时网络数据服务器 控制端口: 5000 起始数据端口: 8000 最大连接数: 4 网络超时控制: 30秒\r\n");
    EXPECT_EQ(cache.realtimeService, (DataServiceSetting{5000, 8000, 30, 4}));
    EXPECT_EQ(
        render(DataServiceReply{5001, 8100, 60, 2}, DataServiceReply::kFastCode),
        "\r\n快速网络数据服务器 控制端口: 5001 起始数据端口: 8100 最大连接数: 2 网络超时控制: 60秒\r\n");
    EXPECT_EQ(cache.fastService, (DataServiceSetting{5001, 8100, 60, 2}));

    // The third code uses the same layout but must show nothing and leave both stored services as
    // they are.
    const DeviceParamCache before = cache;
    EXPECT_EQ(render(DataServiceReply{1, 2, 3, 4}, DataServiceReply::kThirdCode), "");
    EXPECT_TRUE(cache == before);

    EXPECT_EQ(render(BaudRateReply{115200}), "\r\n与数据采集器通信的波特率为115200\r\n");
    EXPECT_EQ(cache.baudRate, 115200);

    // The values are answer mode, send at start, broadcast and run state. Nonzero counts as yes,
    // so broadcast 2 is shown as sending and a start value of 5 as sending at once, while the
    // cache keeps the raw 5.
    EXPECT_EQ(render(SerialSendModeReply{1, 0, 2, 0}),
              "应答方式 等待请求后发送 发送广播帧 不发送运行状态信息\r\n");
    EXPECT_EQ(render(SerialSendModeReply{0, 5, 0, 1}),
              "非应答方式 系统启动后直接发送波形 不发送广播帧 发送运行状态帧\r\n");
    EXPECT_EQ(cache.serialAnswerMode, 0);
    EXPECT_EQ(cache.serialSendAtStart, 5);
    EXPECT_EQ(cache.serialBroadcast, 0);
    EXPECT_EQ(cache.serialRunState, 1);
    EXPECT_TRUE(effects.calls.empty());
}

// Each slot covers a different case: a live stream, event data, a data type of 7, and an address
// that fills its field. Both kinds of unset value, empty address and port 0, stay visible in the
// text of slot 2.
ActiveSendReply receiveServers() {
    ActiveSendReply r;
    for (std::size_t k = 0; k < r.servers.size(); ++k) {
        ActiveSendEntry& e = r.servers[k];
        e.serverIndex = static_cast<std::uint16_t>(k);
        e.timeoutSeconds = 30;
    }
    ActiveSendEntry& stream = r.servers[0];
    stream.enabled = 1;
    stream.adminRight = 1;
    stream.address.set("192.0.2.10");
    stream.port = 6000;
    stream.channelList.set("0,1,2,3,4,5,6,78", false);  // 16 bytes, no terminator
    stream.broadcast = 1;
    stream.runState = 1;
    ActiveSendEntry& events = r.servers[1];
    events.enabled = 1;
    // Type 1 adds the seconds before and after the event to the line. The 40000 set below would
    // read as -25536 if taken as signed.
    events.dataType = 1;
    events.address.set("192.0.2.11");
    events.port = 6001;
    events.secondsBefore = 20;
    events.secondsAfter = 40000;  // u16 on the wire, shown as such
    events.broadcast = 2;         // only 1 means "send"
    events.timeoutSeconds = 60;
    // A type of 7 gets the intensity text, and the line has no seconds before or after.
    r.servers[2].dataType = 7;
    r.servers[3].address.set("一二三四五六七八九十一二三四五六七八九十一二", false);  // 44 bytes
    return r;
}

TEST_F(SerialAndServiceTest, ReceiveServersOneLineEach) {
    const ActiveSendReply r = receiveServers();
    EXPECT_EQ(
        render(r),
        "接收服务器1: 启动发送服务 传送实时数据流  服务器地址: 192.0.2.10 端口: 6000 管理员用户 发送广播帧 "
        "发送运行状态帧 超时控制: 30秒\r\n"
        "接收服务器2: 启动发送服务 传送事件数据  服务器地址: 192.0.2.11 端口: 6001 普通用户 "
        "传送事件前20秒数据 传送事件后40000秒数据 不发送广播帧 不发送运行状态信息 超时控制: 60秒\r\n"
        "接收服务器3: 关闭发送服务 传送烈度数据  服务器地址:  端口: 0 普通用户 不发送广播帧 "
        "不发送运行状态信息 超时控制: 30秒\r\n"
        "接收服务器4: 关闭发送服务 传送实时数据流  服务器地址: "
        "一二三四五六七八九十一二三四五六七八九十一二 端口: 0 普通用户 不发送广播帧 不发送运行状态信息 "
        "超时控制: 30秒\r\n");
    // The lists are stored whole, disabled servers included, so that unchanged settings can be
    // sent back later.
    EXPECT_EQ(cache.activeSend, r.servers);
    EXPECT_EQ(cache.activeSend[0].channelList.text(), "0,1,2,3,4,5,6,78");
}

// Slot 3 keeps the loop's defaults, so it shows what an unset server looks like. Frame length code
// 1 prints 1 second, 0 prints 0.5, and the default 2 prints nothing.
MerixServersReply merixServers() {
    MerixServersReply r;
    for (std::size_t k = 0; k < r.servers.size(); ++k) {
        MerixServerEntry& e = r.servers[k];
        e.serverIndex = static_cast<std::uint16_t>(k);
        e.timeoutSeconds = 30;
        e.frameLengthCode = 2;
    }
    MerixServerEntry& stream = r.servers[0];
    stream.enabled = 1;
    stream.verificationCode.set("secret");
    stream.address.set("192.0.2.20");
    stream.port = 7000;
    stream.locationCode = 0;
    stream.channelCodeZ.set("HNZ");
    stream.channelCodeX.set("HNE");
    stream.channelCodeY.set("HNNN", false);  // 4 bytes, no terminator
    stream.frameLengthCode = 1;
    // Shown in whole minutes, so 3600 seconds become 60. Only the two stream servers print this
    // limit; the event and intensity lines leave it out.
    stream.resumeLimitSeconds = 3600;
    MerixServerEntry& events = r.servers[1];
    events.adminRight = 1;
    events.dataType = 1;
    events.verificationCode.set(std::string(32, 'p'), false);  // 32 bytes, no terminator
    events.secondsBefore = 30;
    events.secondsAfter = 60;
    events.locationCode = 7;
    events.frameLengthCode = 0;
    MerixServerEntry& intensity = r.servers[2];
    intensity.dataType = 2;
    // Two characters but four bytes in GBK, and the text shows two stars: the mask counts
    // characters, not bytes.
    intensity.verificationCode.set("密码");
    intensity.locationCode = 12;
    return r;
}

TEST_F(SerialAndServiceTest, MerixServersShowTheVerificationCodeMasked) {
    const MerixServersReply r = merixServers();
    const std::string text = render(r);
    // The location code is padded to two digits. Its label ends in a plain colon for stream
    // servers and in a full-width one for event and intensity servers, and both forms must be
    // kept.
    EXPECT_EQ(
        text,
        "MERIX服务器1: 启动发送服务 传送实时数据流  服务器地址: 192.0.2.20 端口: 7000 普通用户 密码: ****** "
        "超时控制: 30秒 位置标志: 00 通道标识: HNZ/HNE/HNNN 1秒/帧 断点继传最大长度60分\r\n"
        "MERIX服务器2: 关闭发送服务 传送事件数据  服务器地址:  端口: 0 管理员用户 密码: " +
            std::string(32, '*') +
            " 传送事件前30秒数据 传送事件后60秒数据 超时控制: 30秒 位置标志：07 通道标识: // 0.5秒/帧\r\n"
            "MERIX服务器3: 关闭发送服务 传送触发、烈度信息 服务器地址:  端口: 0 普通用户 密码: ** 超时控制: "
            "30秒 位置标志：12 通道标识: // \r\n"
            "MERIX服务器4: 关闭发送服务 传送实时数据流  服务器地址:  端口: 0 普通用户 密码:  超时控制: 30秒 "
            "位置标志: 00 通道标识: //  断点继传最大长度0分\r\n");
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("pppp"), std::string::npos);
    EXPECT_EQ(cache.merixServers, r.servers);
    // Masking applies to the text alone. The cache must hold the real code, or sending the
    // settings back would overwrite it with stars.
    EXPECT_EQ(cache.merixServers[0].verificationCode.text(), "secret");
    EXPECT_EQ(cache.merixServers[1].verificationCode.gbk().size(), 32U);
    EXPECT_TRUE(effects.problems.empty());
}

TEST_F(SerialAndServiceTest, NetworkAddressIsStored) {
    NetworkAddressReply r;
    r.ipAddress.set("192.0.2.50");
    r.subnetMask.set("255.255.255.0");
    r.gateway.set(std::string(44, '9'), false);  // the whole field, no terminator
    EXPECT_EQ(render(r), "\r\n网络地址：192.0.2.50\r\n子网掩码：255.255.255.0\r\n网关：" +
                             std::string(44, '9') + "\r\n");
    EXPECT_EQ(cache.ipAddress.text(), "192.0.2.50");
    EXPECT_EQ(cache.subnetMask.text(), "255.255.255.0");
    EXPECT_EQ(cache.gateway.text(), std::string(44, '9'));
}

using NtpServersTest = ReplyRenderTest;

TEST_F(NtpServersTest, ListsTheNamesSetAndAsksForARestartOnlyAfterTheSetting) {
    NtpServersReply r;
    // With only the middle name set, the empty ones before and after it must not leave blank lines
    // in the list.
    r.names[1].set("ntp2.example.net");
    EXPECT_EQ(render(r), "网络时间服务器: \r\n  ntp2.example.net\r\n\r\n");
    EXPECT_TRUE(effects.calls.empty());
    EXPECT_EQ(cache.ntpServers, r.names);

    r.names[0].set("abcdefghijklmnopqrst", false);  // 20 bytes: no terminator
    r.names[2].set("pool.ntp.org");
    struct Case {
        RestartFlag flag;
        bool yes;
        std::vector<std::string> calls;
    };
    // The question is asked only for ReplyAsks, and the restart follows only a yes.
    // AskAfterNextReply must stay silent for this reply even though the recorder would answer yes.
    const Case cases[] = {
        {RestartFlag::ReplyAsks, true, {"ask 526", "restart"}},
        {RestartFlag::ReplyAsks, false, {"ask 526"}},
        {RestartFlag::AskAfterNextReply, true, {}},
        {RestartFlag::Nothing, true, {}},
    };
    for (const Case& c : cases) {
        effects.calls.clear();
        effects.answerYes = c.yes;
        fields.restartFlag = c.flag;
        EXPECT_EQ(
            render(r),
            "网络时间服务器: \r\n  abcdefghijklmnopqrst\r\n  ntp2.example.net\r\n  pool.ntp.org\r\n\r\n");
        EXPECT_EQ(effects.calls, c.calls);
        EXPECT_EQ(fields.restartFlag, c.flag);  // the reply pump clears it, not the renderer
    }
    EXPECT_EQ(cache.ntpServers[0].text(), "abcdefghijklmnopqrst");
    EXPECT_EQ(cache.ntpServers[2].text(), "pool.ntp.org");
}

using AlarmNumbersTest = ReplyRenderTest;

TEST_F(AlarmNumbersTest, KindChoosesTheListAndTheCountIsLimitedToTwenty) {
    AlarmNumbersReply r;
    r.kind = 1;
    // An empty list prints the heading alone, with no colon and no blank line after it.
    r.count = 0;
    EXPECT_EQ(render(r), "仪器状态报警\r\n");
    EXPECT_EQ(cache.statusAlarmCount, 0);

    r.count = 2;
    r.numbers[0].set("13800000001");
    r.numbers[1].set("138000000029", false);  // 12 bytes: no terminator
    EXPECT_EQ(render(r), "仪器状态报警:\r\n  13800000001\r\n  138000000029\r\n\r\n");
    EXPECT_EQ(cache.statusAlarmCount, 2);
    EXPECT_EQ(cache.statusAlarmNumbers[1].text(), "138000000029");

    // Kind 1 is the status list; 2, 0 and 7 all go to the earthquake list.
    for (const std::int16_t kind : {2, 0, 7}) {
        AlarmNumbersReply q;
        q.kind = kind;
        q.count = 25;
        for (std::size_t k = 0; k < q.numbers.size(); ++k) q.numbers[k].set(std::to_string(1000 + k));
        const std::string text = render(q);
        EXPECT_EQ(text.substr(0, std::string("地震信息报警:\r\n").size()), "地震信息报警:\r\n");
        // The heading, twenty numbers and the closing blank line make 22 line breaks. Numbers
        // start at 1000, so the twentieth and last shown is 1019.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 20 + 1);
        EXPECT_NE(text.find("  1019\r\n\r\n"), std::string::npos);
        EXPECT_EQ(cache.quakeAlarmCount, 20);  // stored limited, as it is shown
        // Still 2 from the earlier reply, so filling one list does not touch the other.
        EXPECT_EQ(cache.statusAlarmCount, 2);
    }
    AlarmNumbersReply negative;
    negative.kind = 1;
    // A negative count is treated as zero in both text and cache, and replaces the 2 stored
    // before.
    negative.count = -3;
    EXPECT_EQ(render(negative), "仪器状态报警\r\n");
    EXPECT_EQ(cache.statusAlarmCount, 0);
}

// What the setting dialogs send back when the user changes nothing: the cache's values written
// in the setting's layout give the reply's payload byte for byte.
TEST_F(SerialAndServiceTest, ServerAndNumberListsRoundTripThroughTheCache) {
    const ActiveSendReply servers = receiveServers();
    const Bytes serverFrame = monitor::testing::replyBytes(servers);
    render(serverFrame);
    ActiveSendReply back;
    // Only the cached list is copied over, so equal bytes show that the cache lost nothing,
    // unterminated fields and unused slots included.
    back.servers = cache.activeSend;
    EXPECT_EQ(payloadBytes(back), payloadOf(serverFrame));

    const Bytes merixFrame = monitor::testing::replyBytes(merixServers());
    render(merixFrame);
    MerixServersReply merixBack;
    merixBack.servers = cache.merixServers;
    EXPECT_EQ(payloadBytes(merixBack), payloadOf(merixFrame));

    NtpServersReply ntp;
    ntp.names[0].set("abcdefghijklmnopqrst", false);
    ntp.names[2].set("ntp3");
    const Bytes ntpFrame = monitor::testing::replyBytes(ntp);
    render(ntpFrame);
    NtpServersReply ntpBack;
    ntpBack.names = cache.ntpServers;
    EXPECT_EQ(payloadBytes(ntpBack), payloadOf(ntpFrame));

    AlarmNumbersReply alarms;
    alarms.kind = 2;
    alarms.count = 3;
    alarms.numbers[0].set("138000000029", false);
    alarms.numbers[1].set("110");
    alarms.numbers[2].set("13900000003");
    const Bytes alarmFrame = monitor::testing::replyBytes(alarms);
    render(alarmFrame);
    AlarmNumbersReply alarmsBack;
    // The cache keeps two separate lists and no kind, so the kind has to be set by hand to match
    // the list read below.
    alarmsBack.kind = 2;
    alarmsBack.count = static_cast<std::int16_t>(cache.storedAlarmCount(AlarmList::Quake));
    alarmsBack.numbers = cache.alarmNumbers(AlarmList::Quake);
    EXPECT_EQ(payloadBytes(alarmsBack), payloadOf(alarmFrame));
}

}  // namespace
