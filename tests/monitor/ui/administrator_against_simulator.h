// A fixture for tests that drive the monitor's settings against the instrument simulator: a
// temporary application folder with an empty "cfg" below it, scripted message boxes, and
// connect(), which builds the monitor listening on a free port with the setting commands bound
// and lets the simulator (with the instrument's own settings) connect as an active-send
// (administrator) site. A test copies what it needs into "cfg" before it connects.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/settings/setting_commands.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/setting_menu_commands.h"
#include "monitor_session.h"
#include "platform/ui/scripted_message_service.h"
#include "support/loopback.h"
#include "support/sim_options.h"
#include "tools/instrument-sim/instrument_simulator.h"

namespace testsupport {

class AdministratorAgainstSimulator : public ::testing::Test {
  protected:
    void SetUp() override {
        monitor::installDialogLayer();
        ASSERT_TRUE(folder.isValid());
        root = std::filesystem::path(folder.path().toStdString());
        std::filesystem::create_directories(root / "cfg");
    }
    void TearDown() override {
        if (!session) return;
        session->detach();
        commands.reset();
        session->document.reset();
        if (simulator) simulator->Stop();
        session.reset();
    }

    // The monitor on `settings` listening as the site `siteName`, the simulator connected to it
    // as an administrator. Call under ASSERT_NO_FATAL_FAILURE.
    void connect(const monitor::DocumentSettings& settings, const std::string& siteName) {
        const int port = freePort();
        // Connect, active send: an administrator session.
        session = std::make_unique<MonitorSession>(settings, threeChannelServerSite(siteName, port),
                                                   monitor::ConnectionChoice{2, 0, true});
        frame = session->frame.get();
        document = session->document.get();
        commands =
            std::make_unique<monitor::SettingCommands>(*document, session->adapter(), session->adapter());
        bindSettingCommands(*frame, *commands);
        session->attach();
        QObject::connect(&session->adapter(), &SessionAdapter::replyText,
                         [this](const std::string& t) { messages.push_back(t); });

        ASSERT_TRUE(frame->executeCommand(monitor::kCmdConnectionManager));
        simulator = std::make_unique<sim::InstrumentSimulator>(settableSimulatorOptions(port), &simLog);
        ASSERT_TRUE(simulator->Start()) << simulator->error();
        ASSERT_TRUE(QTest::qWaitFor([&] { return document->GetLinkState() == 1; }, 10000)) << simLog.str();
        ASSERT_TRUE(document->administratorSession());
    }

    // Whether the message window has shown a line holding `text`.
    bool shown(const std::string& text) const {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& m) { return m.find(text) != std::string::npos; });
    }
    // How many frames with `code` the simulator has received.
    long received(std::uint16_t code) const {
        const std::vector<std::uint16_t> codes = simulator->receivedCodes();
        return std::count(codes.begin(), codes.end(), code);
    }

    QTemporaryDir folder;
    std::filesystem::path root;
    ui::ScriptedMessageService boxes;
    ui::ScopedMessageService scope{boxes};
    std::unique_ptr<MonitorSession> session;
    CMainFrame* frame = nullptr;
    monitor::CPlenvarDoc* document = nullptr;
    std::unique_ptr<monitor::SettingCommands> commands;
    std::vector<std::string> messages;
    std::ostringstream simLog;
    std::unique_ptr<sim::InstrumentSimulator> simulator;
};

}  // namespace testsupport
