// The file-list view's remote calls off the interface thread, against a pyftpdlib server that
// stops answering a listing: the window keeps painting under the wait cursor, the view takes no
// input, the wait box's 取消 ends the call, and the stall limit ends it at its real value on the
// client's injected clock.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <chrono>

#include "ftp_mag_view_fixture.h"
#include "support/qt_test_app.h"

namespace {

using ftptest::FtpMagViewTest;

class StalledListing : public FtpMagViewTest {
  protected:
    void SetUp() override {
        FtpMagViewTest::SetUp();
        // A clock that moves only when the test moves it.
        session.client().setClock([this] { return base + skipped.load(); });
        makeView();
        connect({"--stall-list", "/cal"});
        logs.clear();
    }
    static QProgressDialog* waitBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "waitBox" && w->isVisible()) return qobject_cast<QProgressDialog*>(w);
        return nullptr;
    }
    // Runs `tick` every 20 ms inside the call's event loop.
    void everyTick(std::function<void()> tick) {
        QObject::connect(&timer, &QTimer::timeout, &timer, std::move(tick));
        timer.start(20);
    }

    const std::chrono::steady_clock::time_point base = std::chrono::steady_clock::now();
    std::atomic<std::chrono::steady_clock::duration> skipped{std::chrono::steady_clock::duration::zero()};
    QTimer timer;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(StalledListing, TheWindowKeepsPaintingAndTheWaitBoxCancelsTheCall) {
    PaintCounter counter;
    view->remoteList()->viewport()->installEventFilter(&counter);
    int ticks = 0;
    bool pressed = false;
    bool sawWaitCursor = false;
    bool sawDisabled = false;
    everyTick([&] {
        ++ticks;
        view->remoteList()->viewport()->update();
        if (QApplication::overrideCursor() != nullptr &&
            QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            sawWaitCursor = true;
        if (!view->isEnabled()) sawDisabled = true;
        // 59 s without a byte are not yet too long.
        skipped = std::chrono::seconds(59);
        QProgressDialog* box = waitBox();
        if (box == nullptr || pressed || ticks < 30) return;
        EXPECT_EQ(box->labelText(), QString::fromUtf8("正在读取目录/cal，请稍候..."));
        pressed = true;
        const auto buttons = box->findChildren<QAbstractButton*>();
        ASSERT_EQ(buttons.size(), 1);
        buttons.front()->click();
    });
    enterRemote("/cal");
    timer.stop();

    EXPECT_TRUE(pressed);
    EXPECT_GE(ticks, 30);
    EXPECT_GT(counter.paints, 10);  // the list kept painting during the call
    EXPECT_TRUE(sawWaitCursor);
    EXPECT_TRUE(sawDisabled);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_EQ(logs, std::vector<std::string>{"读取目录/cal已取消！！！"});
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(view->remoteList()->rowCount(), 0);

    // The session goes on: the next listing works.
    enterRemote("/log");
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(lastCommand("LIST"), "LIST /log");
}

TEST_F(StalledListing, TheStallLimitEndsTheCallAtSixtySecondsOfTheClock) {
    int ticks = 0;
    everyTick([&] {
        // The clock moves a second per tick: the call must still run at 59 s, end at 60 s.
        if (++ticks <= 60) skipped = std::chrono::seconds(ticks);
        if (ticks == 59) {
            EXPECT_TRUE(view->clientRunner().busy());
        }
    });
    messages.expect(ftptool::kConnectionLostString);  // no saved site to log in with again
    enterRemote("/cal");
    timer.stop();
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_GE(ticks, 60);
    EXPECT_LE(ticks, 63);  // it ended at the limit, not later
    EXPECT_FALSE(session.IsConnected());
    EXPECT_FALSE(view->clientRunner().busy());
    EXPECT_TRUE(view->isEnabled());
}

}  // namespace
