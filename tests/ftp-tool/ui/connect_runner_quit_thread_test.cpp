// A connect to a server that never greets: the interface keeps running its events meanwhile, and
// the program's end stops the attempt at once, as a cancelled connect (no error box, message 158).
// Its own program: ending the application's event loops would end those of later tests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "ftp-tool/engine/transfer_test_support.h"
#include "ftp-tool/ui/connect_runner.h"
#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "platform/ui/scripted_message_service.h"
#include "support/qt_test_app.h"

namespace {

TEST(ConnectRunner, TheWindowKeepsRunningAndTheProgramsEndStopsTheConnect) {
    ftptool::installDialogLayer();
    testsupport::Listener silent;
    ASSERT_TRUE(silent.ok);
    ui::ScriptedMessageService messages;  // an error box would be unexpected: a failure
    ui::ScopedMessageService install(messages);
    ftptest::ScriptedTransferUi gui;
    ftptool::FtpTransferState state;
    ftptool::CFtpSession session(state, gui);
    ftptool::ConnectRunner runner(session);

    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        EXPECT_TRUE(runner.busy());
        if (++ticks == 5) QCoreApplication::exit(0);
    });
    timer.start();
    EXPECT_FALSE(runner.connect({"127.0.0.1", silent.port, "user", "pw"}));
    EXPECT_GE(ticks, 5);  // the interface thread ran its events during the attempt
    EXPECT_FALSE(runner.busy());
    EXPECT_FALSE(session.IsConnected());
    EXPECT_TRUE(gui.messageIds().empty());  // cancelled, not timed out: no error box
    EXPECT_EQ(gui.logs(), std::vector<std::string>{"连接127.0.0.1站点失败！！！"});
}

}  // namespace
