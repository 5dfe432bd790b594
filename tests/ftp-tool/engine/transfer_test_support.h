// Doubles and a fixture for the FTP tool's engine tests: a scripted user interface, a view that
// records what it is given, a converter that records its calls, and a session connected to a
// pyftpdlib server on loopback with a local folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ftp-tool/engine/download_converter.h"
#include "ftp-tool/engine/file_view.h"
#include "ftp-tool/engine/ftp_session.h"
#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/transfer_operations.h"
#include "ftp-tool/engine/transfer_ui.h"
#include "support/file_bytes.h"
#include "support/ftp_test_server.h"
#include "support/loopback.h"
#include "support/temp_folder.h"

namespace ftptest {

namespace fs = std::filesystem;

struct UiEvent {
    enum class Kind { Question, Message, Log };
    Kind kind;
    int stringId;
    std::string text;
};

// Answers questions from a script written beforehand; a question the script did not expect is
// a test failure answered No. Records every question, box and pane line. One thread.
class ScriptedTransferUi : public ftptool::TransferUi {
  public:
    ~ScriptedTransferUi() override {
        for (const auto& step : script_)
            ADD_FAILURE() << "scripted question " << step.first << " was never asked";
    }

    // The next question must be string `stringId`; it is answered `yes`.
    void expectQuestion(int stringId, bool yes) { script_.emplace_back(stringId, yes); }
    // Runs while a question is open (before it is answered).
    std::function<void(const UiEvent&)> whileAsking;

    bool askYesNo(int stringId, const std::string& text) override {
        events.push_back({UiEvent::Kind::Question, stringId, text});
        if (whileAsking) whileAsking(events.back());
        if (script_.empty()) {
            ADD_FAILURE() << "unexpected question " << stringId << ": " << text;
            return false;
        }
        const auto [id, yes] = script_.front();
        script_.pop_front();
        EXPECT_EQ(id, stringId) << text;
        return yes;
    }
    void showMessage(int stringId, const std::string& text) override {
        events.push_back({UiEvent::Kind::Message, stringId, text});
    }
    void showLogMessage(const std::string& text) override { events.push_back({UiEvent::Kind::Log, 0, text}); }

    std::vector<UiEvent> of(UiEvent::Kind kind) const {
        std::vector<UiEvent> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const auto& e : of(UiEvent::Kind::Log)) out.push_back(e.text);
        return out;
    }
    std::vector<int> messageIds() const {
        std::vector<int> out;
        for (const auto& e : of(UiEvent::Kind::Message)) out.push_back(e.stringId);
        return out;
    }
    std::vector<UiEvent> messages() const { return of(UiEvent::Kind::Message); }
    std::vector<UiEvent> questions() const { return of(UiEvent::Kind::Question); }
    void clear() { events.clear(); }

    std::vector<UiEvent> events;

  private:
    std::deque<std::pair<int, bool>> script_;
};

class RecordingFileView : public ftptool::FileView {
  public:
    void setEnabled(bool enabled) override { enabledCalls.push_back(enabled); }
    void listAgainAfterRun(ftptool::TransferDirection direction) override {
        listedAgain.push_back(direction);
    }
    void refreshRemote() override { ++refreshes; }
    void commandLineLogin() override { ++logins; }

    std::vector<bool> enabledCalls;
    std::vector<ftptool::TransferDirection> listedAgain;
    int refreshes = 0;
    int logins = 0;
};

// Records its calls and the options of each run; fails the conversion of the files named in
// `failing`, with a line for the pane.
class RecordingConverter : public ftptool::DownloadConverter {
  public:
    void beginRun(const ftptool::ConvertOptions& options) override { runs.push_back(options); }
    ftptool::ConversionReport ConvertDownloadedFile(const std::string& remotePath, const fs::path& localPath,
                                                    const std::string& name) override {
        calls.push_back({remotePath, localPath, name, testsupport::readFileBytes(localPath)});
        if (std::find(failing.begin(), failing.end(), name) == failing.end()) return {};
        return {false, {"conversion of " + remotePath + " failed"}};
    }
    struct Call {
        std::string remotePath;
        fs::path localPath;
        std::string name;
        std::string bytes;  // what the file held when it was converted
    };
    std::vector<Call> calls;
    std::vector<ftptool::ConvertOptions> runs;
    std::vector<std::string> failing;
};

// A session on a fresh server root and a fresh local folder. Start the server (with faults)
// first, then connect.
class EngineFixture : public ::testing::Test {
  protected:
    EngineFixture() {
        fs::create_directory(root());
        fs::create_directory(local());
        session.SetFileView(&view);
        session.setConverter(&converter);
    }

    fs::path root() const { return temp_.path() / "root"; }
    fs::path local() const { return temp_.path() / "local"; }
    std::string localText() const { return local().string(); }

    void startServer(std::vector<std::string> options = {}) {
        server = std::make_unique<testsupport::FtpTestServer>(root(), std::move(options));
    }
    void connect() {
        ASSERT_TRUE(session.ConnectSite("127.0.0.1", testsupport::kFtpUser, testsupport::kFtpPassword,
                                        server->port()));
        ui.clear();
    }
    // The phase of a run as the driver sets it, for calling the operations directly.
    void beginRun() { state.phase = ftptool::RunPhase::Running; }
    // The run's context as the download worker makes it, with the job's conversion options.
    ftptool::TransferContext context() {
        return {session, ui, ftptool::beginConversion(session, state.job().convert)};
    }
    // The names in a folder, sorted (no temporary file may stay behind).
    static std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    void writeRemote(const std::string& relative, const std::string& bytes) {
        fs::create_directories((root() / relative).parent_path());
        testsupport::writeFileBytes(root() / relative, bytes);
    }

    testsupport::TempFolder temp_;
    std::unique_ptr<testsupport::FtpTestServer> server;
    ftptool::FtpTransferState state;
    ScriptedTransferUi ui;
    RecordingFileView view;
    RecordingConverter converter;
    ftptool::CFtpSession session{state, ui};
};

}  // namespace ftptest
