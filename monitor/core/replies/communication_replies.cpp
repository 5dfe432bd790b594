// Renderers of the serial link, the network data services, the receive and MERIX forwarding
// servers, the network address, the NTP servers and the alarm telephone numbers.
//
// The MERIX verification code is a password: the text shows one '*' per character of it and
// nothing else of it leaves the cache (no log line, no problem report carries a payload).
#include <algorithm>
#include <string>
#include <string_view>

#include "monitor/core/replies/reply_render_context.h"

namespace monitor {
namespace {

int enabledString(std::uint16_t enabled) {
    return enabled != 0 ? 305 : 306;
}

int userString(std::uint16_t adminRight) {
    return adminRight != 0 ? 308 : 307;
}

int broadcastString(std::uint16_t word) {
    return word == 1 ? 417 : 355;
}

int runStateString(std::uint16_t word) {
    return word == 1 ? 418 : 356;
}

// One '*' per character of `password` (UTF-8 text).
std::string masked(std::string_view password) {
    const auto characters = std::count_if(password.begin(), password.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return std::string(static_cast<std::size_t>(characters), '*');
}

// 0xC030 and 0xC031; 0xC035 shows and stores nothing.
void renderDataService(ReplyRenderContext& ctx) {
    if (ctx.frame.code == DataServiceReply::kThirdCode) return;
    const auto r = ctx.read<DataServiceReply>();
    if (!r) return;
    const bool realtime = ctx.frame.code == DataServiceReply::kCode;
    (realtime ? ctx.cache.realtimeService : ctx.cache.fastService) = {r->controlPort, r->firstDataPort,
                                                                      r->timeoutSeconds, r->maxConnections};
    ctx.append(realtime ? 415 : 416,
               {r->controlPort, r->firstDataPort, r->maxConnections, r->timeoutSeconds});
}

// 0xC033.
void renderBaudRate(ReplyRenderContext& ctx) {
    const auto r = ctx.read<BaudRateReply>();
    if (!r) return;
    ctx.cache.baudRate = r->baud;
    ctx.append(167, {r->baud});
}

// 0xC034: four phrases joined by blanks.
void renderSerialSendMode(ReplyRenderContext& ctx) {
    const auto r = ctx.read<SerialSendModeReply>();
    if (!r) return;
    DeviceParamCache& c = ctx.cache;
    c.serialAnswerMode = r->answerMode;
    c.serialSendAtStart = r->sendAtStart;
    c.serialBroadcast = r->broadcast;
    c.serialRunState = r->runState;
    ctx.appendString(r->answerMode != 0 ? 339 : 340);
    ctx.appendText(" ");
    ctx.appendString(r->sendAtStart != 0 ? 341 : 342);
    ctx.appendText(" ");
    ctx.appendString(r->broadcast != 0 ? 417 : 355);
    ctx.appendText(" ");
    ctx.appendString(r->runState != 0 ? 418 : 356);
    ctx.appendText("\r\n");
}

// 0xC032: one line per receive server.
void renderActiveSend(ReplyRenderContext& ctx) {
    const auto r = ctx.read<ActiveSendReply>();
    if (!r) return;
    ctx.cache.activeSend = r->servers;
    for (std::size_t k = 0; k < r->servers.size(); ++k) {
        const ActiveSendEntry& e = r->servers[k];
        const int number = static_cast<int>(k) + 1;
        const std::string address = e.address.shownText();
        const std::string_view enabled = monitorString(enabledString(e.enabled));
        const std::string_view user = monitorString(userString(e.adminRight));
        const std::string_view broadcast = monitorString(broadcastString(e.broadcast));
        const std::string_view runState = monitorString(runStateString(e.runState));
        if (e.dataType == 1) {
            ctx.append(304, {number, enabled, address, e.port, user, e.secondsBefore, e.secondsAfter,
                             broadcast, runState, e.timeoutSeconds});
        } else {
            ctx.append(e.dataType == 0 ? 303 : 403,
                       {number, enabled, address, e.port, user, broadcast, runState, e.timeoutSeconds});
        }
    }
}

std::string_view frameLengthText(std::uint16_t code) {
    if (code == 0) return monitorString(521);
    if (code == 1) return monitorString(522);
    return {};
}

// 0xC037: one line per MERIX server, the verification code masked.
void renderMerixServers(ReplyRenderContext& ctx) {
    const auto r = ctx.read<MerixServersReply>();
    if (!r) return;
    ctx.cache.merixServers = r->servers;
    for (std::size_t k = 0; k < r->servers.size(); ++k) {
        const MerixServerEntry& e = r->servers[k];
        const int number = static_cast<int>(k) + 1;
        const std::string address = e.address.shownText();
        const std::string password = masked(e.verificationCode.text());
        const std::string z = e.channelCodeZ.shownText();
        const std::string x = e.channelCodeX.shownText();
        const std::string y = e.channelCodeY.shownText();
        const std::string_view enabled = monitorString(enabledString(e.enabled));
        const std::string_view user = monitorString(userString(e.adminRight));
        const std::string_view frameLength = frameLengthText(e.frameLengthCode);
        switch (e.dataType) {
            case 0:
                ctx.append(507, {number, enabled, address, e.port, user, password, e.timeoutSeconds,
                                 e.locationCode, z, x, y, frameLength, e.resumeLimitSeconds / 60});
                break;
            case 1:
                ctx.append(508, {number, enabled, address, e.port, user, password, e.secondsBefore,
                                 e.secondsAfter, e.timeoutSeconds, e.locationCode, z, x, y, frameLength});
                break;
            default:
                ctx.append(509, {number, enabled, address, e.port, user, password, e.timeoutSeconds,
                                 e.locationCode, z, x, y, frameLength});
                break;
        }
    }
}

// 0xC073.
void renderNetworkAddress(ReplyRenderContext& ctx) {
    const auto r = ctx.read<NetworkAddressReply>();
    if (!r) return;
    DeviceParamCache& c = ctx.cache;
    c.ipAddress.setGbk(r->ipAddress.gbk());
    c.subnetMask.setGbk(r->subnetMask.gbk());
    c.gateway.setGbk(r->gateway.gbk());
    ctx.append(180, {r->ipAddress.shownText(), r->subnetMask.shownText(), r->gateway.shownText()});
}

// 0xC07C. Right after the NTP setting (restart flag `ReplyAsks`) the reply asks whether to
// restart the instrument now; the reply pump clears the flag afterwards.
void renderNtpServers(ReplyRenderContext& ctx) {
    const auto r = ctx.read<NtpServersReply>();
    if (!r) return;
    ctx.appendString(465);
    ctx.appendText("\r\n");
    for (const FixedText<20>& name : r->names) {
        if (name.empty()) continue;
        ctx.appendText("  ");
        ctx.appendText(name.shownText());
        ctx.appendText("\r\n");
    }
    ctx.appendText("\r\n");
    ctx.cache.ntpServers = r->names;
    if (ctx.doc.restartFlag == RestartFlag::ReplyAsks && ctx.ask(kNtpRestartQuestionString)) {
        ctx.effects.sendRestart();
    }
}

// 0xC07D. Kind 1 is the instrument-status list, any other kind the earthquake list; the count
// is kept and shown limited to the twenty numbers a list holds.
void renderAlarmNumbers(ReplyRenderContext& ctx) {
    const auto r = ctx.read<AlarmNumbersReply>();
    if (!r) return;
    const bool status = r->kind == AlarmNumbersReply::kStatusKind;
    const AlarmList list = status ? AlarmList::Status : AlarmList::Quake;
    ctx.cache.storeAlarmNumbers(list, r->count, ctx.frame.payload.subspan(4, kAlarmNumberCount * 12));
    ctx.appendString(status ? 463 : 464);
    const int count = ctx.cache.storedAlarmCount(list);
    if (count > 0) {
        ctx.appendText(":\r\n");
        for (int k = 0; k < count; ++k) {
            ctx.appendText("  ");
            ctx.appendText(r->numbers[static_cast<std::size_t>(k)].shownText());
            ctx.appendText("\r\n");
        }
    }
    ctx.appendText("\r\n");
}

}  // namespace

void renderCommunicationReply(ReplyRenderContext& ctx) {
    switch (ctx.frame.code) {
        case 0xC030:
        case 0xC031:
        case 0xC035:
            renderDataService(ctx);
            break;
        case 0xC032:
            renderActiveSend(ctx);
            break;
        case 0xC033:
            renderBaudRate(ctx);
            break;
        case 0xC034:
            renderSerialSendMode(ctx);
            break;
        case 0xC037:
            renderMerixServers(ctx);
            break;
        case 0xC073:
            renderNetworkAddress(ctx);
            break;
        case 0xC07C:
            renderNtpServers(ctx);
            break;
        case 0xC07D:
            renderAlarmNumbers(ctx);
            break;
        default:
            break;
    }
}

}  // namespace monitor
