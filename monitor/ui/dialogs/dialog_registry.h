// Every dialog of the monitor, in one table: its template and how it is made. The program opens
// the parameter dialogs through it (the setting commands name a dialog by its template number,
// see SessionAdapter), and the template check runs every entry; a new dialog is added here
// once and is then both reachable and checked.
// GUI thread only.
#pragma once

#include <memory>
#include <span>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/ui/dialogs/param_dialog.h"
#include "platform/ui/dialog.h"

struct DialogRegistryEntry {
    int dialogId = 0;
    const ui::DialogTemplate& (*dialogTemplate)() = nullptr;
    // A parameter dialog made on what its opener gives it (nullptr when `given` is not the kind
    // the dialog takes); null for the other dialogs.
    std::unique_ptr<monitor::ParamDialog> (*makeParamDialog)(const monitor::ParamDialogGiven& given) =
        nullptr;
    // Any other dialog, made on sample values for the template check; null for parameter dialogs.
    std::unique_ptr<ui::Dialog> (*makeSample)() = nullptr;
};

std::span<const DialogRegistryEntry> dialogRegistry();
// The entry of dialog `dialogId`, or nullptr.
const DialogRegistryEntry* findRegisteredDialog(int dialogId);
// The parameter dialog `dialogId` made on `given`; nullptr when the program has no such dialog or
// the dialog takes another kind of `given`.
std::unique_ptr<monitor::ParamDialog> makeParamDialog(int dialogId, const monitor::ParamDialogGiven& given);
