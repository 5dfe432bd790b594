/*
 * Carries out the OK sequence shared by the parameter dialogs, where each step can stop the next,
 * and runs such a dialog modally.
 */
#include "monitor/ui/dialogs/param_dialog.h"

#include <utility>

#include "monitor/core/settings/setting_frames.h"

namespace monitor {

ParamDialog::ParamDialog(const ui::DialogTemplate& tmpl, const DeviceParamCache* cache, QWidget* parent)
    : ui::Dialog(tmpl, parent), cache_(cache) {}

void ParamDialog::onOK() {
    if (!updateData(true)) return;
    if (!checkValues()) return;
    endWithValues();
}

bool ParamDialog::endWithValues() {
    setting::Values values = dialogValues();
    if (setting::refused(values)) return false;
    // Stored before endDialog, so the values are already in place when runParamDialog sees IDOK.
    values_ = std::move(values);
    endDialog(ui::IDOK);
    return true;
}

std::optional<setting::Values> runParamDialog(ParamDialog& dialog) {
    if (ui::runModal(dialog) != ui::IDOK) return std::nullopt;
    return dialog.values();
}

}  // namespace monitor
