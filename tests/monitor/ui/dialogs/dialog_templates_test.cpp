// Every dialog template of the monitor: ids unique, controls inside, and every id that a dialog
// binds, handles or touches while it opens, exchanges and closes exists with the kind it needs
// (a run under the scripted runner fails on any binding problem). The dialogs come from the
// program's dialog registry, so a dialog added there is checked here.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "monitor/core/params/device_param_cache.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/dialog_registry.h"
#include "param_dialog_samples.h"
#include "platform/ui/scripted_message_service.h"
#include "support/qt_test_app.h"

namespace {

TEST(DialogTemplates, EveryTemplateIsSoundAndEveryDialogBindsOnlyWhatItHas) {
    monitor::installDialogLayer();
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService install(messages);
    monitor::DeviceParamCache cache;
    cache.resetForNewDocument();
    monitor::DocumentParamFields fields;
    testsupport::ParamDialogSamples samples;
    samples.cache = &cache;
    samples.fields = &fields;
    samples.statusInterval = {60};  // values the dialogs accept as they open
    // Calibration values the calibration dialogs accept as they open.
    monitor::SensorParamRecord& first = cache.sensors[0];
    first.calibrationWaitSeconds = 60;
    first.sineCalibration.pointCount = 1;
    first.pseudoRandomCalibration.amplitude = 1;
    first.pseudoRandomCalibration.repeatCount = 1;
    samples.service.service = {5000, 8000, 30, 4};
    cache.activeSend[0].timeoutSeconds = 30;
    std::set<int> ids;
    for (const DialogRegistryEntry& entry : dialogRegistry()) {
        const ui::DialogTemplate& tmpl = entry.dialogTemplate();
        SCOPED_TRACE("dialog " + std::to_string(tmpl.id));
        EXPECT_EQ(tmpl.id, entry.dialogId);
        EXPECT_TRUE(ids.insert(tmpl.id).second) << "registered twice";
        EXPECT_EQ(ui::templateProblems(tmpl), std::vector<std::string>{});
        // The amplitude popup alone has a caption bar without a text.
        if (tmpl.id != 131) {
            EXPECT_FALSE(tmpl.caption.empty());
        }
        // Open, exchange both ways, and close: the runner reports any binding problem.
        ASSERT_TRUE((entry.makeParamDialog != nullptr) != (entry.makeSample != nullptr));
        std::unique_ptr<ui::Dialog> dlg = entry.makeParamDialog != nullptr
                                              ? testsupport::makeOnSamples(entry, samples)
                                              : entry.makeSample();
        ASSERT_NE(dlg, nullptr) << "no opening of the kind the dialog takes";
        ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
            d.dialog().updateData(true);
            d.dialog().updateData(false);
            d.dialog().endDialog(ui::IDCANCEL);
        });
        runner.run(*dlg);
        EXPECT_TRUE(dlg->bindingProblems().empty());
    }
}

}  // namespace
