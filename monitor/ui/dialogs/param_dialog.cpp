#include "monitor/ui/dialogs/param_dialog.h"

#include <string>

#include "protocol/frame_codes.h"

namespace monitor {

ParamDialog::ParamDialog(const ui::DialogTemplate& tmpl, const DeviceParamCache* cache, QWidget* parent)
    : ui::Dialog(tmpl, parent), cache_(cache) {}

void ParamDialog::onOK() {
    if (!updateData(true)) return;
    if (!checkValues()) return;
    std::vector<std::uint8_t> bytes = buildFrame();
    if (bytes.empty()) return;
    secondFrame_ = buildSecondFrame();
    endWithFrame(std::move(bytes));
}

std::vector<std::uint8_t> ParamDialog::finishFrame(const InstrumentFrame& frame) {
    const FrameCodeInfo* info = findFrameCode(frame.code());
    const std::size_t payload = frame.payload().size();
    if (info == nullptr || info->codeClass != CodeClass::Setting) {
        addBindingProblem("template " + std::to_string(dialogTemplate().id) + ": frame " +
                          std::to_string(frame.code()) + " is no setting of the code table");
        return {};
    }
    if (!settingPayloadFits(frame.code(), payload)) {
        const std::size_t declared = info->length < kFrameCrcSize ? 0 : info->length - kFrameCrcSize;
        addBindingProblem("template " + std::to_string(dialogTemplate().id) + ": frame " +
                          std::to_string(frame.code()) + " has a payload of " + std::to_string(payload) +
                          " bytes, L " + std::to_string(info->length) + " declares " +
                          std::to_string(declared));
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

std::vector<std::vector<std::uint8_t>> runParamDialogFrames(ParamDialog& dialog) {
    std::optional<std::vector<std::uint8_t>> first = runParamDialog(dialog);
    if (!first) return {};
    std::vector<std::vector<std::uint8_t>> frames{std::move(*first)};
    if (!dialog.secondFrame().empty()) frames.push_back(dialog.secondFrame());
    return frames;
}

}  // namespace monitor
