/*
 * Starts the monitor application in a temporary folder and checks what start-up leaves behind:
 * number locale, folders, configuration flags, style, translation and main window. The fixture
 * prepares the surroundings first, since InitInstance reads the current folder, the cfg files and
 * the profile; a test therefore writes its files before it creates the application. Locale, style
 * and current folder belong to the whole process, so the fixture sets them anew for each of its
 * tests. The profile is also tested alone, by writing through one object and reading through a
 * second one on the same file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_profile.h"
#include "monitor/ui/plenvar_app.h"
#include "support/config_home.h"
#include "support/qt_app.h"

namespace {

namespace fs = std::filesystem;

using testsupport::qtApp;  // one QApplication for the whole program, as in the monitor

// Each test starts the monitor in its own start folder with its own profile folder, under a
// locale whose numbers differ from "C" as far as this machine has one (Qt's start-up takes
// the environment's locale).
class AppStartup : public ::testing::Test {
  protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(startFolder_.isValid());
        ASSERT_TRUE(fs::is_directory(configHome_.path()));
        oldFolder_ = fs::current_path();
        fs::current_path(start());
        // A locale the machine lacks makes setlocale return null and change nothing, so the loop
        // goes on to the next. C.UTF-8 comes last because it writes numbers as "C" does.
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "C.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
        }
        // The style outlives a test because the QApplication is shared. Without this reset, the
        // fusion style set with a skin could still be there when the test without a skin expects
        // "windows".
        QApplication::setStyle(QStringLiteral("Windows"));
    }
    // Leaves the start folder before the fixture's members are destroyed, as QTemporaryDir then
    // removes it.
    void TearDown() override { fs::current_path(oldFolder_); }

    fs::path start() const { return fs::path(startFolder_.path().toStdString()); }
    // Creates the cfg folder on first use, so a test that writes nothing starts without one.
    // Binary mode keeps the \r\n line ends as given, and the temporary stream is closed before the
    // function returns.
    void writeCfg(const std::string& name, const std::string& bytes) const {
        fs::create_directories(start() / "cfg");
        std::ofstream(start() / "cfg" / name, std::ios::binary) << bytes;
    }

    QTemporaryDir startFolder_;
    testsupport::ScopedConfigHome configHome_;
    fs::path oldFolder_;
};

// snprintf takes its decimal sign from LC_NUMERIC: under a German locale this gives "1,5", under
// "C" it gives "1.5".
std::string formatOneAndAHalf() {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    return buffer;
}

TEST_F(AppStartup, StartsInItsFolderWithSkinAndConfiguration) {
    writeCfg("PixOS.ssk", "");
    writeCfg("model.cfg", "DUVADARID 1\r\n");
    writeCfg("menu.cfg", "CALIBRATION 1\r\nTV-MODE 1\r\n");

    CPlenvarApp app;
    EXPECT_EQ(CPlenvarApp::instance(), &app);
    ASSERT_TRUE(app.InitInstance());

    // A null name only asks for the current locale. SetUp has chosen another one where it could,
    // so "C" here is the work of InitInstance.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(formatOneAndAHalf(), "1.5");

    EXPECT_EQ(app.appFolder(), start());
    EXPECT_EQ(app.logFolder(), start() / "log");
    EXPECT_EQ(app.dataFolder(), start() / "data");
    EXPECT_TRUE(fs::is_directory(start() / "log"));
    EXPECT_TRUE(fs::is_directory(start() / "data"));

    // These flags come from the cfg files written above; the test without those files finds all
    // three at 0.
    EXPECT_EQ(app.modelFlag(), 1);
    EXPECT_EQ(app.calibrationFlag(), 1);
    EXPECT_EQ(app.angleSwitch(), 1);

    EXPECT_TRUE(app.skinLoaded());
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    // Qt's own dialogs speak Chinese (Debian's qt6-translations-l10n).
    EXPECT_TRUE(app.qtTranslated());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QString::fromUtf8("另存为"));

    ASSERT_NE(app.mainFrame(), nullptr);
    EXPECT_TRUE(app.mainFrame()->isVisible());
    EXPECT_EQ(app.mainFrame()->windowTitle(), QString::fromUtf8("快速数据服务"));
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(AppStartup, WithoutSkinOrConfigurationFilesKeepsStyleAndZeroFlags) {
    CPlenvarApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(app.skinLoaded());
    EXPECT_EQ(QApplication::style()->name(), "windows");
    EXPECT_EQ(app.modelFlag(), 0);
    EXPECT_EQ(app.calibrationFlag(), 0);
    EXPECT_EQ(app.angleSwitch(), 0);
    EXPECT_TRUE(fs::is_directory(start() / "log"));
    EXPECT_TRUE(fs::is_directory(start() / "data"));
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(AppStartup, DataFolderComesFromTheProfileInTheConfigHome) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const fs::path data = fs::path(elsewhere.path().toStdString()) / "records";
    {
        // The inner scope ends this profile before the application opens its own, so the values
        // reach it through the ini file.
        MonitorProfile profile;
        EXPECT_EQ(profile.filePath(),
                  QString::fromStdString((configHome_.path() / "PLENVAR" / "SOVEK-RZ-MON.ini").string()));
        ASSERT_TRUE(profile.writeProfileString("CFG", "DATA_PATH", data.string()));
        ASSERT_TRUE(profile.writeProfileInt("CFG", "SAVE_MODE", 1));
    }
    CPlenvarApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.dataFolder(), data);
    EXPECT_TRUE(fs::is_directory(data));
    // The profile's path replaces the default folder: "records" is created at start-up, and no
    // data folder appears beside log.
    EXPECT_FALSE(fs::exists(start() / "data"));
    EXPECT_EQ(app.profile().getProfileInt("CFG", "SAVE_MODE", 0), 1);
    // This key was never written, so the caller's default comes back; 7 cannot be mistaken for a
    // plain zero.
    EXPECT_EQ(app.profile().getProfileInt("CFG", "SAVE_TXT_FILE", 7), 7);
    EXPECT_EQ(app.profile().getProfileString("Config", "CAL_EXE", "none"), "none");
}

TEST(MonitorProfile, TextsAndNumbersRoundTripThroughTheIniFile) {
    qtApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.path() + "/p.ini";
    {
        MonitorProfile profile(file);
        ASSERT_TRUE(profile.writeProfileString("Config", "CAL_EXE", "/opt/标定 工具"));
        ASSERT_TRUE(profile.writeProfileString("CFG", "SAVE_TXT_FILE", "not a number"));
    }
    MonitorProfile profile(file);
    EXPECT_EQ(profile.getProfileString("Config", "CAL_EXE"), "/opt/标定 工具");
    EXPECT_EQ(profile.getProfileInt("CFG", "SAVE_TXT_FILE", 0), 0);
}

TEST_F(AppStartup, AboutBoxShowsItsTextsModally) {
    CPlenvarApp app;
    ASSERT_TRUE(app.InitInstance());
    QString title;
    QString programLine;
    // Queued before the box opens, because OnAppAbout blocks in the dialog's own event loop, and
    // that loop runs this callback. The texts are read while the dialog still exists; accept()
    // then ends the loop and lets OnAppAbout return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        title = dialog->windowTitle();
        if (auto* label = dialog->findChild<QLabel*>("programLine")) programLine = label->text();
        dialog->accept();
    });
    app.OnAppAbout();
    EXPECT_EQ(title, QString::fromUtf8("关于SOVEK-RZ-MON"));
    EXPECT_EQ(programLine, QString::fromUtf8("地震烈度仪参数设置与监控软件 1.0版"));
}

}  // namespace
