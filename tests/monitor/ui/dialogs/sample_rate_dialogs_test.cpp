// The system sample rate and rate control dialogs end to end: the cached rate and phase shown,
// the phase sent being the one shown, the rate control's state per rate and phase, and OK
// refused without a rate.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/core/settings/sample_rate_rules.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/sample_rate_ctrl_dlg.h"
#include "monitor/ui/dialogs/system_sample_rate_dlg.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/qt_test_app.h"

namespace {

using Sys = CSystemSampleRateDlg;
using Ctrl = CSampleRateCtrlDlg;

using testsupport::listText;

class SampleRateDialogs : public testsupport::SettingDialogTest {};

TEST_F(SampleRateDialogs, SystemRateFromTheReportedRate) {
    report(monitor::RateReply{0, 2, 5, 1, 1});  // 100 sps, minimum phase, the system rate
    Sys dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(listText(d, Sys::kRateListId), "100Hz");
        EXPECT_EQ(d.checked(Sys::kMinimumId), ui::kChecked);
        EXPECT_EQ(d.checked(Sys::kLinearId), ui::kUnchecked);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::SystemSampleRate{1, monitor::kMinimumPhase}));
}

TEST_F(SampleRateDialogs, SystemRatePhaseShownIsPhaseHanded) {
    const struct {
        std::int16_t rate;
        std::int16_t phase;
        int select;                                 // -1: keep
        int click;                                  // 0: none
        monitor::setting::SystemSampleRate values;  // list position, phase
    } cases[] = {
        {50, 1, -1, 0, {0, 1}},
        {200, 0, -1, 0, {2, 2}},  // no phase reported yet: minimum shown and sent
        {200, 2, -1, 1038, {2, 1}},
        {500, 1, 0, 1039, {0, 2}},  // a rate the list lacks: chosen by hand
    };
    for (const auto& c : cases) {
        cache.sensors[0].currentRate = c.rate;
        cache.sensors[0].currentPhase = c.phase;
        Sys dlg(onCache());
        const auto frame = run(dlg, [&](ui::DialogDriver& d) {
            if (c.select >= 0) d.select(Sys::kRateListId, c.select);
            if (c.click != 0) d.press(c.click);
            d.press(ui::IDOK);
        });
        ASSERT_TRUE(frame);
        EXPECT_EQ(dlg.settingValues(), c.values) << c.rate << "/" << c.phase;
    }
    // No rate chosen: OK does nothing; Cancel hands nothing over.
    cache.sensors[0].currentRate = 125;
    Sys none(onCache());
    EXPECT_FALSE(run(none, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(Sys::kRateListId), -1);
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.press(ui::IDCANCEL);
    }));
    EXPECT_FALSE(none.values());
}

TEST_F(SampleRateDialogs, RateControlStateFollowsRateAndPhase) {
    report(monitor::RateReply{0, 2, 5, 1, 1});  // system rate 100 sps minimum phase
    report(monitor::RateReply{0, 1, 7, 1, 0});  // 200 sps linear on
    Ctrl dlg(onCache());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(Ctrl::kRateListId), -1);
        EXPECT_EQ(d.checked(Ctrl::kLinearId), ui::kChecked);
        EXPECT_EQ(d.text(Ctrl::kNoteId), "");
        EXPECT_TRUE(d.enabled(ui::IDOK));
        d.press(ui::IDOK);  // no rate: nothing
        EXPECT_FALSE(d.ended());

        d.select(Ctrl::kRateListId, 1);
        EXPECT_EQ(d.checked(Ctrl::kEnabledId), ui::kUnchecked);
        d.press(Ctrl::kMinimumId);  // the system rate and phase
        EXPECT_EQ(d.text(Ctrl::kNoteId), "当前系统采样率");
        EXPECT_EQ(d.checked(Ctrl::kEnabledId), ui::kChecked);
        EXPECT_FALSE(d.enabled(Ctrl::kEnabledId));
        EXPECT_FALSE(d.enabled(ui::IDOK));
        d.press(Ctrl::kLinearId);  // the other phase: allowed again
        EXPECT_EQ(d.text(Ctrl::kNoteId), "");
        EXPECT_TRUE(d.enabled(Ctrl::kEnabledId));
        EXPECT_TRUE(d.enabled(ui::IDOK));

        d.select(Ctrl::kRateListId, 2);  // 200 sps linear is on
        EXPECT_EQ(d.checked(Ctrl::kEnabledId), ui::kChecked);
        d.press(Ctrl::kEnabledId);  // switch it off
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::SampleRateControl{2, 0, monitor::kLinearPhase}));

    Ctrl on(onCache());
    const auto second = run(on, [](ui::DialogDriver& d) {
        d.select(Ctrl::kRateListId, 3);
        d.press(Ctrl::kMinimumId);
        d.press(Ctrl::kEnabledId);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(second);
    EXPECT_EQ(on.settingValues(), (monitor::setting::SampleRateControl{3, 1, monitor::kMinimumPhase}));

    // Enter on the current system rate sends nothing either.
    Ctrl current(onCache());
    EXPECT_FALSE(run(current, [](ui::DialogDriver& d) {
        d.select(Ctrl::kRateListId, 1);
        d.press(Ctrl::kMinimumId);
        d.pressEnter();
        EXPECT_FALSE(d.ended());
        d.press(ui::IDCANCEL);
    }));
}

}  // namespace
