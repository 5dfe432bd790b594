// The session document as the session adapter and the reply renderers see it:
// `monitor::SessionDocument` over a `CPlenvarDoc`, and the `monitor::ReplyEffects` of rendering
// (boxes and questions through the main frame, the status panel's setters, the restart frame
// through the document, the channel names from the start-up folder, problems into the day log).
//
// Both the document and the frame must outlive the adapter. GUI thread only.
#pragma once

#include <filesystem>
#include <functional>

#include "monitor/core/replies/reply_effects.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/settings/setting_commands.h"
#include "monitor/ui/session_document.h"

class CMainFrame;

class DocumentViewAdapter : public monitor::SessionDocument, public monitor::ReplyEffects {
  public:
    DocumentViewAdapter(monitor::CPlenvarDoc& document, CMainFrame& frame, std::filesystem::path appFolder,
                        std::filesystem::path logFolder);

    // The recorder's timer work (timer 3), once the recorder exists.
    void setRecorderTick(std::function<void()> tick) { recorderTick_ = std::move(tick); }

    // ---- monitor::SessionDocument ----
    bool ready() const override;
    bool hasCurrentSite() const override;
    std::string siteName() const override;
    int linkState() const override;
    monitor::ChannelDisplayList& channels() override;
    monitor::BlockRing* sampleRing(std::int32_t channelIndex) override;
    monitor::BlockRing* replyRing() override;
    std::int32_t sampleRate(std::int32_t channelIndex) const override;
    void onRecorderTimer() override;
    void onStatusTimer() override;
    void onConnectTimer() override;
    std::string renderReply(std::span<const std::uint8_t> frame) override;
    monitor::RestartFlag restartFlag() const override;
    void setRestartFlag(monitor::RestartFlag flag) override;
    void sendRestart() override;  // also ReplyEffects::sendRestart
    void setTitle(std::string_view title) override;
    bool blockMeanAndPeak(std::span<const std::int32_t> samples, std::int32_t& mean,
                          std::int32_t& peak) const override;

    // ---- monitor::ReplyEffects ----
    void showMessage(int stringId, std::string_view text) override;
    bool askYesNo(int stringId, std::string_view text) override;
    void showVoltages(float external, float network, float battery, float monitorSupply) override;
    void showTemperature(float celsius) override;
    void showTimeErrors(float clockErrorUs, float frequencyErrorPpb, bool clockErrorValid) override;
    void showStorage(float totalMb, float freeMb) override;
    std::vector<std::string> channelNames(std::size_t count) override;
    void replyProblem(const monitor::ReplyProblem& problem) override;

  private:
    monitor::CPlenvarDoc& document_;
    CMainFrame& frame_;
    std::filesystem::path appFolder_;
    std::filesystem::path logFolder_;
    std::function<void()> recorderTick_;
};

// Binds the document's own commands to the frame's menu and toolbar: connection manager
// (32779), connect/disconnect (32781, with its text and check mark), status display (32832),
// save mode (32780) and every query command (enabled while the link is connected or listening).
void bindDocumentCommands(CMainFrame& frame, monitor::CPlenvarDoc& document);

// Binds every command of the settings, calibration and system menus (setting_commands.h),
// enabled as `SettingCommands::isEnabled` says.
void bindSettingCommands(CMainFrame& frame, monitor::SettingCommands& commands);
