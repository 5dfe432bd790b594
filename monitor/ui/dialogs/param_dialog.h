// What every parameter dialog shares: the head (the parameter cache it reads, the frames it
// leaves) and the OK sequence.
//
// OK runs one data exchange with the framework's checks (a failure has shown its message, put
// the focus on the field and keeps the dialog open), then the dialog's own checks
// (`checkValues`, false keeps the dialog open), then `buildFrames`, which hands the dialog's
// values to the settings (`monitor::setting::frames`, setting_frames.h): they check them and
// build the frames. No frames keeps the dialog open; else it closes with IDOK. A fault of the
// settings (a layout that does not match the code table) is a programming error, recorded as a
// binding problem (the dialog's tests fail on it). Cancel, Esc and the close box end it with
// IDCANCEL and leave no frame. The dialog never sends anything and never writes the cache: the
// opener sends `frames()` after IDOK.
// GUI thread only; one object per command.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "monitor/core/settings/setting_frames.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_runner.h"

namespace monitor {

struct DeviceParamCache;

class ParamDialog : public ui::Dialog {
    Q_OBJECT
  public:
    explicit ParamDialog(const ui::DialogTemplate& tmpl, const DeviceParamCache* cache = nullptr,
                         QWidget* parent = nullptr);

    const DeviceParamCache* cache() const { return cache_; }
    void setCache(const DeviceParamCache* cache) { cache_ = cache; }

    // The frames that OK built, in sending order; empty before.
    const std::vector<std::vector<std::uint8_t>>& frames() const { return frames_; }
    // The first of them; empty before.
    const std::vector<std::uint8_t>& frame() const;
    // Its length (L + 8), -1 until OK built it.
    int frameLength() const { return frames_.empty() ? -1 : static_cast<int>(frames_.front().size()); }

  protected:
    void onOK() override;
    // The dialog's own checks after the exchange; false keeps the dialog open.
    virtual bool checkValues() { return true; }
    // The frames of the values OK read: `monitor::setting::frames(settingValues())`.
    virtual setting::Frames buildFrames() = 0;

    // Closes the dialog as OK does when `built` holds frames (for further buttons that build
    // frames); records a fault as a binding problem. False when nothing was built.
    bool endWithFrames(setting::Frames built);

  private:
    const DeviceParamCache* cache_;
    std::vector<std::vector<std::uint8_t>> frames_;
};

// Runs a parameter dialog modally; the frame to send when it ended with IDOK and built one.
std::optional<std::vector<std::uint8_t>> runParamDialog(ParamDialog& dialog);
// Runs a parameter dialog modally; every frame to send, in sending order (none unless it ended
// with IDOK and built its frame).
std::vector<std::vector<std::uint8_t>> runParamDialogFrames(ParamDialog& dialog);

}  // namespace monitor
