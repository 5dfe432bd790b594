// What every parameter dialog shares: the head (the parameter cache it reads, the frame it
// leaves, the frame's length) and the OK sequence.
//
// OK runs one data exchange with the framework's checks (a failure has shown its message, put
// the focus on the field and keeps the dialog open), then the dialog's own checks
// (`checkValues`, false keeps the dialog open), then `buildFrame`, which returns the whole frame;
// the dialog then closes with IDOK. Cancel, Esc and the close box end it with IDCANCEL and leave
// no frame. The dialog never sends anything and never writes the cache: the opener sends
// `frame()` after IDOK.
//
// Frames come from the code table and the payload layouts: `layoutFrame(value, code)` writes a
// layout struct (reply_payloads.h) under a setting code, `finishFrame(frame)` finishes a frame
// whose payload was written field by field. Either checks the payload against the L that the
// code table gives the code (a variable frame: its fixed part plus whole entries); another size,
// or a code that is no setting, is a programming error, recorded as a binding problem (the
// dialog's tests fail on it) and nothing is built.
// GUI thread only; one object per command.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_runner.h"
#include "protocol/instrument_frame.h"
#include "protocol/wire_layout.h"

namespace monitor {

struct DeviceParamCache;

class ParamDialog : public ui::Dialog {
    Q_OBJECT
  public:
    explicit ParamDialog(const ui::DialogTemplate& tmpl, const DeviceParamCache* cache = nullptr,
                         QWidget* parent = nullptr);

    const DeviceParamCache* cache() const { return cache_; }
    void setCache(const DeviceParamCache* cache) { cache_ = cache; }

    // The frame that OK built; empty before.
    const std::vector<std::uint8_t>& frame() const { return frame_; }
    // Its length (L + 8), -1 until OK built it.
    int frameLength() const { return frame_.empty() ? -1 : static_cast<int>(frame_.size()); }
    // The frame OK built after the first one (a dialog that sets two things); empty when none.
    const std::vector<std::uint8_t>& secondFrame() const { return secondFrame_; }

  protected:
    void onOK() override;
    // The dialog's own checks after the exchange; false keeps the dialog open.
    virtual bool checkValues() { return true; }
    // The frame of OK (use layoutFrame or finishFrame); empty keeps the dialog open.
    virtual std::vector<std::uint8_t> buildFrame() = 0;
    // A frame to send after the first one, built right after it; empty for none (the default).
    virtual std::vector<std::uint8_t> buildSecondFrame() { return {}; }

    // The frame's bytes when its code is a setting of the code table and its payload has the
    // size the table gives; else empty.
    std::vector<std::uint8_t> finishFrame(const InstrumentFrame& frame);
    // The frame carrying `value` under the setting `code`, checked as finishFrame does.
    template <reply_wire::Layout T>
    std::vector<std::uint8_t> layoutFrame(const T& value, std::uint16_t code) {
        InstrumentFrame frame(code);
        writeReply(value, frame.payload());
        return finishFrame(frame);
    }
    // For further buttons that build a frame and close the dialog as OK does.
    void endWithFrame(std::vector<std::uint8_t> frame);

  private:
    const DeviceParamCache* cache_;
    std::vector<std::uint8_t> frame_;
    std::vector<std::uint8_t> secondFrame_;
};

// Runs a parameter dialog modally; the frame to send when it ended with IDOK and built one.
std::optional<std::vector<std::uint8_t>> runParamDialog(ParamDialog& dialog);
// Runs a parameter dialog modally; every frame to send, in sending order (none unless it ended
// with IDOK and built its frame).
std::vector<std::vector<std::uint8_t>> runParamDialogFrames(ParamDialog& dialog);

}  // namespace monitor
