// Helpers of the setting dialog tests: a dialog run under a scripted user (the values it hands
// over, and the frames the settings build from them), the entry a drop-down list shows, and a fixture holding
// the cache and the document fields (with the openings on them), with the dialog layer and scripted message
// boxes installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/core/settings/setting_frames.h"
#include "monitor/core/settings/setting_values.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/param_dialog.h"
#include "platform/ui/dialog_runner.h"
#include "platform/ui/scripted_message_service.h"

namespace testsupport {

// Runs `dlg` under a runner playing `script`; the values it handed over, if any.
inline std::optional<monitor::setting::Values> runScripted(monitor::ParamDialog& dlg,
                                                           std::function<void(ui::DialogDriver&)> script) {
    ui::ScriptedDialogRunner runner(std::move(script));
    ui::ScopedDialogRunner install(runner);
    return monitor::runParamDialog(dlg);
}

// The frames the settings build from the values a dialog handed over, in sending order (none
// without values).
inline std::vector<std::vector<std::uint8_t>> framesOf(
    const std::optional<monitor::setting::Values>& values) {
    std::vector<std::vector<std::uint8_t>> out;
    if (!values) return out;
    const monitor::setting::Frames built = monitor::setting::frames(*values);
    EXPECT_TRUE(built.fault.empty()) << built.fault;
    for (const monitor::setting::SettingFrame& frame : built.frames) out.push_back(frame.bytes);
    return out;
}

// The one frame of those values; nothing without values or frames.
inline std::optional<std::vector<std::uint8_t>> frameOf(
    const std::optional<monitor::setting::Values>& values) {
    const std::vector<std::vector<std::uint8_t>> frames = framesOf(values);
    if (frames.empty()) return std::nullopt;
    EXPECT_EQ(frames.size(), 1u);
    return frames.front();
}

// The entry shown in a drop-down list.
inline std::string listText(ui::DialogDriver& d, int id) {
    const int sel = d.selection(id);
    return sel < 0 ? std::string() : d.dialog().itemString(id, sel);
}

// A setting dialog on a new document's cache and fields.
class SettingDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        monitor::installDialogLayer();
        cache.resetForNewDocument();
    }

    // The openings on the fixture's cache.
    monitor::CacheGiven onCache() const { return {&cache}; }
    monitor::CacheAndFolderGiven onCacheAnd(const std::filesystem::path& appFolder) const {
        return {&cache, appFolder};
    }

    std::optional<monitor::setting::Values> run(monitor::ParamDialog& dlg,
                                                std::function<void(ui::DialogDriver&)> script) {
        return runScripted(dlg, std::move(script));
    }
    // The reply rendered into the cache as the reply pump does.
    template <typename T>
    void report(const T& reply) {
        monitor::testing::RecordingEffects effects;
        monitor::RenderReply(cache, fields, monitor::testing::replyBytes(reply), effects);
    }

    monitor::DeviceParamCache cache;
    monitor::DocumentParamFields fields;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
};

}  // namespace testsupport
