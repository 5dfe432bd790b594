// Every window of the monitor fits what it holds: each dialog of the dialog registry (on a demo
// cache, or on the sample values the registry gives), the richer samples of a few dialogs, and
// the main window (as it opens and made as small as 1024 × 600) pass the layout check
// (support/window_layout_check.h), at the scale the test runs with (the test runs once as it is,
// once with QT_SCALE_FACTOR=1.25 and once with a larger font). Pictures of the windows are kept
// for anyone to look at: PNG files under the build folder
// (dialog-screenshots/scale-<factor>/dialog_<id>.png, main_window.png, main_window_1024x600.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "dialogs/param_dialog_samples.h"
#include "grid_layout_checks.h"
#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/replies/message_window_text.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/connection_dlg.h"
#include "monitor/ui/dialogs/dialog_registry.h"
#include "monitor/ui/dialogs/display_param_dlg.h"
#include "monitor/ui/dialogs/ftp_login_dlg.h"
#include "monitor/ui/dialogs/return_info_dlg.h"
#include "monitor/ui/main_frame.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "protocol/wire_layout.h"
#include "scripted_session.h"
#include "support/qt_test_app.h"
#include "support/site_records.h"
#include "support/window_layout_test.h"

namespace {

// Every rule of the check, none left out.
void checkWindow(QWidget& window, const std::string& name) {
    testsupport::expectWholeLayout(window, name, {testsupport::gridLayoutInspector()});
}

void checkDialog(ui::Dialog& dlg, const std::string& name) {
    EXPECT_EQ(dlg.size(), dlg.dialogPixelSize()) << name;
    checkWindow(dlg, name);
}

void checkEveryChoice(ui::Dialog& dlg, const std::string& name) {
    testsupport::expectWholeLayoutInEveryChoice(dlg, name, {testsupport::gridLayoutInspector()});
}

class WindowLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        monitor::installDialogLayer();
        // The scale asked for is the scale the windows are built at.
        const double factor = std::stod(testsupport::screenScaleName());
        ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), factor);
        fillDemoCache();
    }

    void fillDemoCache() {
        cache.resetForNewDocument();
        cache.stationName.set("北京台");
        cache.stationCode.set("BJT");
        cache.networkCode.set("BJ");
        cache.latitude = 39.9f;
        cache.longitude = 116.4f;
        cache.elevation = 43.5f;
        cache.storageMaintenance = 30;
        cache.serialAnswerMode = 1;
        monitor::SensorParamRecord& first = cache.sensors[0];
        first.calibrationWaitSeconds = 60;
        first.sineCalibration.pointCount = 1;
        first.pseudoRandomCalibration.amplitude = 1;
        first.pseudoRandomCalibration.repeatCount = 1;
        cache.activeSend[0].timeoutSeconds = 30;
        // A response whose poles and zeros need all the digits a float has.
        monitor::ResponseReply response;
        response.normalisation = 98696.0469F;
        response.sensitivity = {1234.567F, 987.654F, 1000.001F};
        response.poleCount = 5;
        response.zeroCount = 3;
        response.poles[0] = {-0.037018428F, 0.037016427F};
        response.poles[1] = {-0.037018428F, -0.037016427F};
        response.poles[2] = {-222.11238F, 222.11238F};
        response.poles[3] = {-3.7018428F, 0.0F};
        response.poles[4] = {-1.2345678e-05F, 1.5e-07F};
        response.zeros[2] = {-1234.5678F, 0.0F};
        response.damping = {0.707F, 0.7071234F, 0.69F};
        response.naturalPeriod = {1.0F, 0.0166667F, 50.0F};
        const std::vector<std::uint8_t> reply = monitor::replyFrame(response, 0xC002);
        first.setResponseFrame(std::span<const std::uint8_t>(reply).subspan(4));
        samples.cache = &cache;
        samples.fields = &fields;
        samples.appFolder = PROJECT_SOURCE_DIR;
        samples.timeZoneOffset = -8;
        samples.statusInterval = {600};
        samples.baudRate = {1, 0};
        samples.service.service = {5000, 8000, 30, 4};
        samples.addresses = {{"192.168.1.10", "255.255.255.0", "192.168.1.1"}};
        samples.systemTime = {1700000000};
    }

    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
    monitor::DeviceParamCache cache;
    monitor::DocumentParamFields fields;
    testsupport::ParamDialogSamples samples;
};

TEST_F(WindowLayout, EveryParameterDialogOnADemoCache) {
    for (const DialogRegistryEntry& entry : dialogRegistry()) {
        if (entry.makeParamDialog == nullptr) continue;
        std::unique_ptr<monitor::ParamDialog> dlg = testsupport::makeOnSamples(entry, samples);
        ASSERT_NE(dlg, nullptr) << entry.dialogId;
        dlg->initDialog();
        checkDialog(*dlg, "dialog_" + std::to_string(entry.dialogId));
    }
}

TEST_F(WindowLayout, EveryChoiceInEveryRegisteredDialog) {
    for (const DialogRegistryEntry& entry : dialogRegistry()) {
        std::unique_ptr<ui::Dialog> dlg = entry.makeParamDialog != nullptr
                                              ? testsupport::makeOnSamples(entry, samples)
                                              : entry.makeSample();
        ASSERT_NE(dlg, nullptr) << entry.dialogId;
        dlg->initDialog();
        checkEveryChoice(*dlg, "dialog_" + std::to_string(entry.dialogId));
    }
}

TEST_F(WindowLayout, EveryOtherRegisteredDialogOnItsSample) {
    for (const DialogRegistryEntry& entry : dialogRegistry()) {
        if (entry.makeSample == nullptr) continue;
        std::unique_ptr<ui::Dialog> dlg = entry.makeSample();
        dlg->initDialog();
        checkDialog(*dlg, "dialog_" + std::to_string(entry.dialogId));
    }
}

TEST_F(WindowLayout, DialogsWithTheirOwnTexts) {
    CFtpLoginDlg login(FtpLogin{"192.168.1.20", "admin", "secret"});
    login.initDialog();
    checkDialog(login, "dialog_170_filled");

    monitor::MessageWindowText text;
    text.appendText(
        "\r\n台号: 1 台站名: 北京 台名缩写: BJ\r\n台网标志: SC\r\n纬度: 39.9000度 经度: 116.4000度 高程: "
        "43.500米\r\n");
    CReturnInfoDlg messageWindow(text);
    messageWindow.initDialog();
    messageWindow.showCurrentText();
    checkDialog(messageWindow, "dialog_151_filled");

    std::vector<monitor::DisplayParamCopy> copies = {
        {"北京台", "北京台-垂直向", 2.0f, -2.0f, monitor::kUnitGal, 500.0f},
        {"北京台", "北京台-东西向", 1024.0f, -1024.0f, monitor::kUnitCount, 1.0f},
    };
    CDisplayParamDlg display(std::move(copies), 30);
    display.initDialog();
    checkDialog(display, "dialog_132_filled");

    // The connection manager over a client site and a server site with long names and addresses.
    monitor::SiteList sites = testsupport::siteListOf({
        testsupport::withFormats(
            testsupport::clientSiteRecord("北京国家地震台网中心强震台", "192.168.100.200", 50001,
                                          "administrator", "secret"),
            {testsupport::formatEntry(1, 200, 1, 40), testsupport::formatEntry(2, 200, 2, 40),
             testsupport::formatEntry(3, 200, 2, 40)}),
        testsupport::serverSiteRecord("演示仪器", 5001, "127.0.0.1"),
    });
    monitor::ConnectionManagerRequest request;
    request.sites = &sites;
    CConnectionDlg manager(request, nullptr, 1);
    manager.initDialog();
    checkDialog(manager, "dialog_130_sites");
    checkEveryChoice(manager, "dialog_130_sites");
}

TEST_F(WindowLayout, MessageBoxes) {
    testsupport::expectMessageBoxesWhole(monitor::monitorStrings(), "message_box");
}

// The connection manager's grid with its cell editors open: the sample rate and phase lists
// (their entries whole) and the frame length edit, each inside the grid and the window.
TEST_F(WindowLayout, TheGridsCellEditors) {
    monitor::SiteList sites = testsupport::siteListOf({testsupport::withFormats(
        testsupport::clientSiteRecord("演示仪器", "192.168.1.10", 5001, "admin", "pw"),
        {testsupport::formatEntry(1, 200, 1, 40), testsupport::formatEntry(2, 200, 2, 40)})});
    monitor::ConnectionManagerRequest request;
    request.sites = &sites;
    CConnectionDlg manager(request, nullptr, 0);
    manager.initDialog();
    manager.show();
    CGridCtrl& grid = manager.formatGrid();
    for (int col = 1; col < grid.ColCount(); ++col) {
        grid.SetFocusCell(1, col);
        grid.OnCellEditStart(1, col, GridFirstKey::fromKey(GridKey::Enter));
        QApplication::processEvents();
        checkWindow(manager, "dialog_130_editor_" + std::to_string(col));
        grid.EndEditing();
    }
}

// The main window as it opens (maximized), then restored and made as small as 1024 × 600: the
// view and the status panel shrink with it, nothing cut.
void checkMainWindow(CMainFrame& frame, const std::string& name) {
    checkWindow(frame, name);
    frame.showNormal();
    frame.resize(1024, 600);
    QApplication::processEvents();
    EXPECT_EQ(frame.size(), QSize(1024, 600)) << name;
    checkWindow(frame, name + "_1024x600");
}

TEST_F(WindowLayout, MainWindow) {
    CMainFrame frame;
    checkMainWindow(frame, "main_window");
}

TEST_F(WindowLayout, MainWindowWithASiteOfThreeChannels) {
    CMainFrame frame;
    testsupport::ScriptedSession doc(*frame.session());
    frame.session()->OnInitialUpdate();
    frame.setDocumentTitle("演示台");
    checkMainWindow(frame, "main_window_site");
}

}  // namespace
