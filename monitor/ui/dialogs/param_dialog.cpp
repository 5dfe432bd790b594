#include "monitor/ui/dialogs/param_dialog.h"

#include <string>

namespace monitor {

ParamDialog::ParamDialog(const ui::DialogTemplate& tmpl, const DeviceParamCache* cache, QWidget* parent)
    : ui::Dialog(tmpl, parent), cache_(cache) {}

void ParamDialog::onOK() {
    if (!updateData(true)) return;
    if (!checkValues()) return;
    std::vector<std::uint8_t> bytes = buildFrame();
    if (bytes.empty()) return;
    endWithFrame(std::move(bytes));
}

std::vector<std::uint8_t> ParamDialog::finishFrame(const InstrumentFrame& frame, std::uint16_t length) {
    if (length < kMinFrameLength ||
        frame.payload().size() != static_cast<std::size_t>(length) - kFrameCrcSize) {
        addBindingProblem("template " + std::to_string(dialogTemplate().id) + ": frame " +
                          std::to_string(frame.code()) + " has a payload of " +
                          std::to_string(frame.payload().size()) + " bytes, L " + std::to_string(length) +
                          " declares " + std::to_string(length < kFrameCrcSize ? 0 : length - kFrameCrcSize));
        return {};
    }
    return frame.bytes();
}

void ParamDialog::endWithFrame(std::vector<std::uint8_t> frame) {
    frame_ = std::move(frame);
    endDialog(ui::IDOK);
}

std::optional<std::vector<std::uint8_t>> runParamDialog(ParamDialog& dialog) {
    if (ui::runModal(dialog) != ui::IDOK || dialog.frameLength() < 0) return std::nullopt;
    return dialog.frame();
}

}  // namespace monitor
