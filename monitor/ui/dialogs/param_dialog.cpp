#include "monitor/ui/dialogs/param_dialog.h"

#include <string>

namespace monitor {

ParamDialog::ParamDialog(const ui::DialogTemplate& tmpl, const DeviceParamCache* cache, QWidget* parent)
    : ui::Dialog(tmpl, parent), cache_(cache) {}

const std::vector<std::uint8_t>& ParamDialog::frame() const {
    static const std::vector<std::uint8_t> none;
    return frames_.empty() ? none : frames_.front();
}

void ParamDialog::onOK() {
    if (!updateData(true)) return;
    if (!checkValues()) return;
    endWithFrames(buildFrames());
}

bool ParamDialog::endWithFrames(setting::Frames built) {
    if (!built.fault.empty()) {
        addBindingProblem("template " + std::to_string(dialogTemplate().id) + ": " + built.fault);
        return false;
    }
    if (built.empty()) return false;
    frames_ = std::move(built.frames);
    endDialog(ui::IDOK);
    return true;
}

std::optional<std::vector<std::uint8_t>> runParamDialog(ParamDialog& dialog) {
    if (ui::runModal(dialog) != ui::IDOK || dialog.frameLength() < 0) return std::nullopt;
    return dialog.frame();
}

std::vector<std::vector<std::uint8_t>> runParamDialogFrames(ParamDialog& dialog) {
    if (ui::runModal(dialog) != ui::IDOK) return {};
    return dialog.frames();
}

}  // namespace monitor
