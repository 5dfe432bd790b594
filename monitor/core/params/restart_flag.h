// The document's restart flag: whether the instrument must be asked to restart after a setting.
//
// A setting handler updates the flag after sending (`restartFlagAfterSending`); the reply pump
// runs `afterRenderedReply` after each rendered reply and asks string 241 when told to; the NTP
// servers reply asks its own question (string 526) while the flag is `ReplyAsks`; the status
// interval reply clears the flag before the pump looks at it. GUI thread only.
#pragma once

#include <cstdint>

#include "protocol/frame_codes.h"

namespace monitor {

inline constexpr int kRestartQuestionString = 241;     // Yes/No: restart the instrument now?
inline constexpr int kSendFailedString = 242;          // OK box: a command could not be sent
inline constexpr int kNtpRestartQuestionString = 526;  // Yes/No of the NTP servers reply

enum class RestartFlag : std::int32_t {
    Nothing = 0,            // nothing pending
    AskAfterNextReply = 1,  // ask string 241 after the next reply that renders text
    ReplyAsks = 2,          // the setting's own reply asks; the next reply with text clears it
};

// The flag after a setting or action with this code has been sent.
constexpr RestartFlag restartFlagAfterSending(std::uint16_t code, RestartFlag current) {
    switch (restartEffectOf(code)) {
        case RestartEffect::Unchanged:
            return current;
        case RestartEffect::Clear:
            return RestartFlag::Nothing;
        case RestartEffect::AskAfterNextReply:
            return RestartFlag::AskAfterNextReply;
        case RestartEffect::ReplyAsks:
            return RestartFlag::ReplyAsks;
    }
    return current;
}

struct RestartStep {
    RestartFlag flag = RestartFlag::Nothing;  // the flag afterwards
    bool askRestart = false;                  // show string 241; Yes sends the restart frame 0xA078

    friend bool operator==(const RestartStep&, const RestartStep&) = default;
};

// What the reply pump does after a reply was rendered: a reply without text changes nothing;
// a reply with text ends a pending `ReplyAsks` silently and turns `AskAfterNextReply` into the
// restart question.
constexpr RestartStep afterRenderedReply(RestartFlag flag, bool textEmpty) {
    if (textEmpty) return {flag, false};
    if (flag == RestartFlag::AskAfterNextReply) return {RestartFlag::Nothing, true};
    return {RestartFlag::Nothing, false};
}

}  // namespace monitor
