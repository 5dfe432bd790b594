// Offscreen pictures of dialogs, so that anyone can look at them: PNG files under the build
// folder (dialog-screenshots/dialog_170.png, dialog_151.png, dialog_100.png, dialog_132.png and
// one for each parameter dialog of the registry).
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <filesystem>

#include "monitor/core/replies/message_window_text.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/dialog_registry.h"
#include "monitor/ui/dialogs/display_param_dlg.h"
#include "monitor/ui/dialogs/ftp_login_dlg.h"
#include "monitor/ui/dialogs/monitor_about_dlg.h"
#include "monitor/ui/dialogs/return_info_dlg.h"
#include "support/qt_test_app.h"

namespace {

// Saves the dialog's picture and checks that it shows something: more than one colour.
void grab(ui::Dialog& dlg, const std::string& name) {
    dlg.show();
    const QPixmap picture = dlg.grab();
    const std::filesystem::path folder = std::filesystem::path(PROJECT_BINARY_DIR) / "dialog-screenshots";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".png");
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    const QImage image = picture.toImage();
    EXPECT_EQ(image.size(), dlg.dialogPixelSize());
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 100) << "no text drawn in " << file;
    dlg.hide();
}

TEST(DialogScreenshots, FtpLoginAndMessageWindow) {
    monitor::installDialogLayer();
    CFtpLoginDlg login(FtpLogin{"192.168.1.20", "admin", "secret"});
    login.initDialog();
    grab(login, "dialog_170");

    monitor::MessageWindowText text;
    text.appendText(
        "\r\n台号: 1 台站名: 北京 台名缩写: BJ\r\n台网标志: SC\r\n纬度: 39.9000度 经度: 116.4000度 高程: "
        "43.500米\r\n");
    CReturnInfoDlg messages(text);
    messages.initDialog();
    messages.showCurrentText();
    grab(messages, "dialog_151");
}

TEST(DialogScreenshots, AboutBox) {
    monitor::installDialogLayer();
    CMonitorAboutDlg about;
    about.initDialog();
    grab(about, "dialog_100");
}

TEST(DialogScreenshots, DisplayParameters) {
    monitor::installDialogLayer();
    std::vector<monitor::DisplayParamCopy> copies = {
        {"北京台", "北京台-垂直向", 2.0f, -2.0f, monitor::kUnitGal, 500.0f},
        {"北京台", "北京台-东西向", 1024.0f, -1024.0f, monitor::kUnitCount, 1.0f},
    };
    CDisplayParamDlg dlg(std::move(copies), 30);
    dlg.initDialog();
    grab(dlg, "dialog_132");
}

TEST(DialogScreenshots, ParameterDialogsOnADemoCache) {
    monitor::installDialogLayer();
    monitor::DeviceParamCache cache;
    cache.resetForNewDocument();
    cache.stationName.set("北京台");
    cache.stationCode.set("BJT");
    cache.networkCode.set("BJ");
    cache.latitude = 39.9f;
    cache.longitude = 116.4f;
    cache.elevation = 43.5f;
    cache.storageMaintenance = 30;
    cache.serialAnswerMode = 1;
    monitor::DocumentParamFields fields;
    monitor::ParamDialogInputs inputs;
    inputs.cache = &cache;
    inputs.fields = &fields;
    inputs.appFolder = PROJECT_SOURCE_DIR;
    inputs.timeZoneOffset = -8;
    inputs.statusInterval = 600;
    inputs.baudIndex = 1;
    inputs.addresses = {"192.168.1.10", "255.255.255.0", "192.168.1.1"};
    inputs.newestBlockTime = 1700000000;
    for (const DialogRegistryEntry& entry : dialogRegistry()) {
        if (entry.makeParamDialog == nullptr) continue;
        SCOPED_TRACE(entry.dialogId);
        std::unique_ptr<monitor::ParamDialog> dlg = entry.makeParamDialog(inputs);
        dlg->initDialog();
        grab(*dlg, "dialog_" + std::to_string(entry.dialogId));
    }
}

}  // namespace
