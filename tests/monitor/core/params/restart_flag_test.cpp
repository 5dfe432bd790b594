// The restart flag: which settings ask for an instrument restart, and when the question is asked
// after the replies are rendered.
#include "monitor/core/params/restart_flag.h"

#include <gtest/gtest.h>

#include "monitor/core/config/monitor_strings.h"

namespace {

using monitor::RestartFlag;

TEST(RestartFlag, SettingsAndRenderedRepliesDriveTheQuestion) {
    struct Sent {
        std::uint16_t code;
        RestartFlag before;
        RestartFlag after;
    };
    // Codes fall into four groups: some set AskAfterNextReply, some set ReplyAsks, some clear the
    // flag, and the last three rows leave it as it was. In the first six rows the flag before
    // differs from the flag after, so a call that did nothing would fail.
    const Sent sent[] = {
        {0xA075, RestartFlag::Nothing, RestartFlag::AskAfterNextReply},
        {0xA030, RestartFlag::ReplyAsks, RestartFlag::AskAfterNextReply},
        {0xA07C, RestartFlag::Nothing, RestartFlag::ReplyAsks},
        {0xA005, RestartFlag::AskAfterNextReply, RestartFlag::ReplyAsks},
        {0xA000, RestartFlag::AskAfterNextReply, RestartFlag::Nothing},
        {0xA041, RestartFlag::ReplyAsks, RestartFlag::Nothing},
        {0xA002, RestartFlag::AskAfterNextReply, RestartFlag::AskAfterNextReply},
        {0xB000, RestartFlag::ReplyAsks, RestartFlag::ReplyAsks},
        {0x1234, RestartFlag::AskAfterNextReply, RestartFlag::AskAfterNextReply},
    };
    for (const Sent& s : sent) {
        EXPECT_EQ(monitor::restartFlagAfterSending(s.code, s.before), s.after) << std::hex << s.code;
    }

    struct Rendered {
        RestartFlag before;
        bool textEmpty;
        monitor::RestartStep step;
    };
    // A reply without text changes nothing, so a waiting question survives it. A reply with text
    // clears the flag in both waiting states, but only AskAfterNextReply makes the caller ask.
    const Rendered rendered[] = {
        {RestartFlag::AskAfterNextReply, true, {RestartFlag::AskAfterNextReply, false}},
        {RestartFlag::AskAfterNextReply, false, {RestartFlag::Nothing, true}},
        {RestartFlag::ReplyAsks, true, {RestartFlag::ReplyAsks, false}},
        {RestartFlag::ReplyAsks, false, {RestartFlag::Nothing, false}},
        {RestartFlag::Nothing, false, {RestartFlag::Nothing, false}},
    };
    for (const Rendered& r : rendered) {
        EXPECT_EQ(monitor::afterRenderedReply(r.before, r.textEmpty), r.step)
            << static_cast<int>(r.before) << " " << r.textEmpty;
    }

    // The time zone is set, a status report without text arrives, then a reply with text: the
    // question is asked once, after the reply with text.
    RestartFlag flag = monitor::restartFlagAfterSending(0xA075, RestartFlag::Nothing);
    int questions = 0;
    // Traced: the empty reply keeps AskAfterNextReply, the first text asks and sets Nothing, and
    // the second text finds Nothing and does not ask again. The flag must be carried from step to
    // step for this to hold.
    for (bool textEmpty : {true, false, false}) {
        const monitor::RestartStep step = monitor::afterRenderedReply(flag, textEmpty);
        flag = step.flag;
        questions += step.askRestart ? 1 : 0;
    }
    EXPECT_EQ(questions, 1);

    EXPECT_EQ(monitor::monitorString(monitor::kSendFailedString), "发送命令失败，请检查网络！");
    EXPECT_FALSE(monitor::monitorString(monitor::kRestartQuestionString).empty());
    EXPECT_FALSE(monitor::monitorString(monitor::kNtpRestartQuestionString).empty());
}

}  // namespace
