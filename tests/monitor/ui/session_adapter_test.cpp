// The session adapter between a real session document (over a scripted link) and a real view
// (offscreen): what its timers do and when, the view hints, the reply pump with its restart
// question, its boxes and its budget per tick.
#include "monitor/ui/session_adapter.h"

#include <gtest/gtest.h>

#include <QObject>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "monitor/ui/plenvar_view.h"
#include "platform/ui/scripted_message_service.h"
#include "scripted_session.h"
#include "support/qt_test_app.h"
#include "support/trace_pixels.h"

namespace {

using testsupport::replyFrame;
using testsupport::tracePixelsPerRow;

// A reply that renders a text (the calibration wait of sensor `sensor`), and one too short to
// render anything.
std::vector<std::uint8_t> textReply(std::uint8_t sensor = 0, std::uint8_t seconds = 60) {
    return replyFrame(0xC029, {sensor, 0, seconds, 0});
}
const std::vector<std::uint8_t> kNoTextReply = {0x29, 0xC0};

class SessionAdapterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QObject::connect(&session_, &SessionAdapter::levelShown,
                         [this](int, std::int32_t, int) { ++levelsShown_; });
        QObject::connect(&session_, &SessionAdapter::replyText,
                         [this](const std::string& t) { messages_.push_back(t); });
        QObject::connect(&session_, &SessionAdapter::titleChanged, [this](const QString& t) { title_ = t; });
        view_.resize(1091, 348);
        session_.OnInitialUpdate();
    }

    // Restart frames the link was given.
    long restartsSent() {
        const auto& frames = doc_.link().frames;
        return std::count_if(frames.begin(), frames.end(),
                             [](const std::vector<std::uint8_t>& f) { return f[4] == 0x78 && f[5] == 0xA0; });
    }
    monitor::RestartFlag& flag() { return doc_.doc().paramFields().restartFlag; }

    testsupport::QtAppGuard app_;
    ui::ScriptedMessageService boxes_;
    ui::ScopedMessageService installBoxes_{boxes_};
    CPlenvarView view_;
    SessionAdapter session_{view_, &view_};
    testsupport::ScriptedSession doc_{session_};
    int levelsShown_ = 0;
    std::vector<std::string> messages_;
    QString title_;
};

TEST_F(SessionAdapterTest, NothingIsPumpedWithoutASiteOrALink) {
    view_.OnWaveformDisplay();
    doc_.pushBlocks(3);
    doc_.link().state = 0;
    session_.PumpNewData();
    doc_.link().state = 1;
    // The current site leaves the list while the link still works for it: the document forgets it.
    doc_.doc().sites().clear();
    session_.setSiteChooser(
        [](const monitor::ConnectionManagerRequest&) { return monitor::ConnectionChoice{}; });
    doc_.doc().OnConnectionManager();
    ASSERT_EQ(doc_.doc().currentSite(), nullptr);
    session_.PumpNewData();
    EXPECT_EQ(session_.pendingBlocks(0), 3u);
    EXPECT_EQ(levelsShown_, 0);
}

TEST_F(SessionAdapterTest, HintsSwitchTheDisplayAndTheWatchdogTimer) {
    EXPECT_TRUE(session_.timerRunning(2));
    EXPECT_TRUE(session_.timerRunning(3));
    EXPECT_TRUE(session_.timerRunning(4));
    EXPECT_FALSE(session_.timerRunning(5));
    session_.viewHint(monitor::ViewHint::AttemptStarted);
    EXPECT_TRUE(session_.timerRunning(5));
    session_.viewHint(monitor::ViewHint::WatchdogDone);
    EXPECT_FALSE(session_.timerRunning(5));
    view_.OnWaveformDisplay();
    EXPECT_EQ(title_, QString::fromUtf8("演示台 实时波形监视"));
    session_.viewHint(monitor::ViewHint::LinkStopped);
    EXPECT_FALSE(view_.displayOn());
    EXPECT_EQ(title_, QString::fromUtf8("演示台"));  // the title no longer says the display runs
}

TEST(SessionAdapterTimers, TimersActOnlyWhileTheDocumentIsReady) {
    testsupport::QtAppGuard app;
    CPlenvarView view;
    SessionAdapter session(view, &view);
    testsupport::ScriptedSession doc(session, 100, 5, 3, /*newDocument=*/false);
    session.OnInitialUpdate();
    int recorderTicks = 0;
    int paneTexts = 0;
    QObject::connect(&session, &SessionAdapter::recorderTick, [&] { ++recorderTicks; });
    QObject::connect(&session, &SessionAdapter::statusPaneChanged, [&](int pane, const QString&) {
        if (pane == monitor::kConnectionPane) ++paneTexts;
    });
    // A new attempt that fails for a reason the link names: every tick of timers 4 and 5 says so.
    doc.doc().OnConnectDisconnect();
    doc.doc().OnConnectDisconnect();
    doc.link().problem = "Connection refused";
    paneTexts = 0;
    // What the timers run in 450 ms: timers 3 and 4 once, timer 5 four times.
    const auto tick450ms = [&] {
        for (int timer : {3, 4, 5, 5, 5, 5}) EXPECT_TRUE(session.fireTimer(timer)) << timer;
    };
    tick450ms();
    EXPECT_EQ(recorderTicks + paneTexts, 0);
    doc.doc().OnNewDocument();
    tick450ms();
    EXPECT_GE(recorderTicks, 1);
    EXPECT_GE(paneTexts, 3);  // timer 4 once, timer 5 at least twice
}

TEST_F(SessionAdapterTest, ReplyPumpShowsTextAndAsksForTheRestartOnce) {
    struct Case {
        const char* what;
        monitor::RestartFlag flag;
        bool textReply;
        bool yes;
        int messages, questions, restarts;
        monitor::RestartFlag after;
    } cases[] = {
        {"no text: nothing, even with flag 1", monitor::RestartFlag::AskAfterNextReply, false, true, 0, 0, 0,
         monitor::RestartFlag::AskAfterNextReply},
        {"flag 2 ends silently", monitor::RestartFlag::ReplyAsks, true, true, 1, 0, 0,
         monitor::RestartFlag::Nothing},
        {"flag 1, answered No", monitor::RestartFlag::AskAfterNextReply, true, false, 1, 1, 0,
         monitor::RestartFlag::Nothing},
        {"flag 1, answered Yes", monitor::RestartFlag::AskAfterNextReply, true, true, 1, 1, 1,
         monitor::RestartFlag::Nothing},
        {"flag 0", monitor::RestartFlag::Nothing, true, true, 1, 0, 0, monitor::RestartFlag::Nothing},
    };
    std::uint8_t seconds = 10;
    for (const Case& c : cases) {
        messages_.clear();
        boxes_.reset();
        const long restartsBefore = restartsSent();
        flag() = c.flag;
        if (c.questions > 0) boxes_.expect(241, c.yes ? ui::IDYES : ui::IDNO);
        doc_.pushReply(c.textReply ? textReply(1, ++seconds) : kNoTextReply);
        session_.PumpNewData();
        EXPECT_EQ(static_cast<int>(messages_.size()), c.messages) << c.what;
        EXPECT_EQ(static_cast<int>(boxes_.shown().size()), c.questions) << c.what;
        EXPECT_EQ(restartsSent() - restartsBefore, c.restarts) << c.what;
        EXPECT_EQ(flag(), c.after) << c.what;
        // The frame reached the renderer whole: the cache holds its value.
        if (c.textReply) {
            EXPECT_EQ(doc_.doc().paramCache().sensors[1].calibrationWaitSeconds, seconds) << c.what;
        }
    }
    EXPECT_EQ(session_.pendingReplies(), 0u);
}

TEST_F(SessionAdapterTest, ATickUnderTheRestartQuestionDrawsButDoesNotPumpAgain) {
    flag() = monitor::RestartFlag::AskAfterNextReply;
    view_.OnWaveformDisplay();
    doc_.pushReply(textReply(0, 60));
    doc_.pushReply(textReply(1, 30));
    std::size_t renderedUnderQuestion = 0;
    boxes_.expect(241, ui::IDNO);
    boxes_.whileOpen = [&](const ui::MessageRequest&) {
        doc_.pushBlocks(2);
        session_.PumpNewData();  // the timer firing under the modal question
        renderedUnderQuestion = messages_.size();
    };
    session_.PumpNewData();
    EXPECT_EQ(renderedUnderQuestion, 1u);  // the second reply waited
    EXPECT_EQ(messages_.size(), 2u);       // and came after the question
    EXPECT_EQ(boxes_.shown().size(), 1u);
    EXPECT_GT(tracePixelsPerRow(view_.canvas(), view_.plotRect(), 3)[0], 0);  // drawing went on
}

// The real renderers of the calibration, mass-lock and NTP replies open their boxes from inside
// the pump; the timer firing under each box neither renders the next reply early nor nests.
TEST_F(SessionAdapterTest, BoxesOfTheRenderersDoNotLetThePumpReenter) {
    flag() = monitor::RestartFlag::ReplyAsks;  // an NTP setting went out: its reply asks 526
    boxes_.expect(323);
    boxes_.expect(290);
    boxes_.expect(526, ui::IDNO);
    std::vector<std::uint64_t> takenUnderBox;
    boxes_.whileOpen = [&](const ui::MessageRequest&) {
        session_.PumpNewData();
        takenUnderBox.push_back(4 - session_.pendingReplies());
    };
    doc_.pushReply(replyFrame(0xC024, {}));
    doc_.pushReply(replyFrame(0xC052, {1, 0, 1, 0, 0, 0}));
    doc_.pushReply(replyFrame(0xC07C, std::vector<std::uint8_t>(60, 0)));
    doc_.pushReply(replyFrame(0xC029, {0, 0, 60, 0}));
    session_.PumpNewData();

    std::vector<int> shown;
    for (const ui::MessageRequest& box : boxes_.shown()) shown.push_back(box.stringId);
    EXPECT_EQ(shown, (std::vector<int>{323, 290, 526}));
    EXPECT_EQ(takenUnderBox, (std::vector<std::uint64_t>{1, 2, 3}));  // each box: nothing more taken
    EXPECT_EQ(session_.pendingReplies(), 0u);
    EXPECT_EQ(messages_, (std::vector<std::string>{"网络时间服务器: \r\n\r\n", "标定等待时间：60秒\r\n"}));
}

// A tick renders at most its budget of replies; the rest wait in the ring for the next ticks,
// and only what the ring overwrote before the pump came is lost.
TEST_F(SessionAdapterTest, EachTickRendersAtMostTheBudgetAndTheRestWaitInTheRing) {
    constexpr int B = SessionAdapter::kReplyBudget;
    // The ring keeps all but one of its nodes intact for a reader that fell behind.
    const int ring = static_cast<int>(monitor::ReplyRingOf(doc_.groups())->nodeCount());
    const int intact = ring - 1;
    ASSERT_GT(intact, 2 * B);
    struct Case {
        int pushed;
        std::vector<int> renderedPerTick;  // until nothing is left
        std::uint64_t lost;
    } cases[] = {
        {0, {0}, 0},
        {1, {1, 0}, 0},
        {B - 1, {B - 1, 0}, 0},
        {B, {B, 0}, 0},
        {B + 1, {B, 1, 0}, 0},
        {intact, {B, B, intact - 2 * B, 0}, 0},
        {ring + 7, {B, B, intact - 2 * B, 0}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushed);
        const std::uint64_t lostBefore = session_.repliesLost();
        for (int i = 0; i < c.pushed; ++i) doc_.pushReply(textReply(0, static_cast<std::uint8_t>(i)));
        std::vector<int> rendered;
        do {
            messages_.clear();
            session_.PumpNewData();
            rendered.push_back(static_cast<int>(messages_.size()));
        } while (rendered.back() != 0);
        EXPECT_EQ(rendered, c.renderedPerTick);
        EXPECT_EQ(session_.repliesLost() - lostBefore, c.lost);
    }
}

}  // namespace
