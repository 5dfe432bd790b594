/*
 * Maps each dialog id to its template and to a function that builds the dialog. Parameter dialogs
 * get a factory that takes the values they open with; the other dialogs get one that builds a
 * sample from fixed inputs, and each entry leaves the factory of the other kind null. Ids and
 * templates come from the dialog classes themselves, so the table repeats neither.
 * makeParamDialog() finds the entry by id and calls the first kind of factory.
 */
#include "monitor/ui/dialogs/dialog_registry.h"

#include "monitor/core/config/site_link_record.h"
#include "monitor/core/replies/message_window_text.h"
#include "monitor/ui/dialogs/accelerometer_dlg.h"
#include "monitor/ui/dialogs/active_send_dlg.h"
#include "monitor/ui/dialogs/auto_trigger_dlg.h"
#include "monitor/ui/dialogs/baud_rate_dlg.h"
#include "monitor/ui/dialogs/calib_wait_dlg.h"
#include "monitor/ui/dialogs/channel_scale_dlg.h"
#include "monitor/ui/dialogs/connection_dlg.h"
#include "monitor/ui/dialogs/control_signal_dlg.h"
#include "monitor/ui/dialogs/data_manage_dlg.h"
#include "monitor/ui/dialogs/display_param_dlg.h"
#include "monitor/ui/dialogs/event_decision_dlg.h"
#include "monitor/ui/dialogs/event_record_dlg.h"
#include "monitor/ui/dialogs/ftp_login_dlg.h"
#include "monitor/ui/dialogs/input_range_dlg.h"
#include "monitor/ui/dialogs/intensity_method_dlg.h"
#include "monitor/ui/dialogs/merix_send_dlg.h"
#include "monitor/ui/dialogs/monitor_about_dlg.h"
#include "monitor/ui/dialogs/net_data_service_dlg.h"
#include "monitor/ui/dialogs/network_address_dlg.h"
#include "monitor/ui/dialogs/password_prompt_dlg.h"
#include "monitor/ui/dialogs/prompt_dlg.h"
#include "monitor/ui/dialogs/pseudo_random_calib_dlg.h"
#include "monitor/ui/dialogs/pulse_calib_dlg.h"
#include "monitor/ui/dialogs/return_info_dlg.h"
#include "monitor/ui/dialogs/sample_rate_ctrl_dlg.h"
#include "monitor/ui/dialogs/save_mode_dlg.h"
#include "monitor/ui/dialogs/sensor_response_dlg.h"
#include "monitor/ui/dialogs/serial_send_mode_dlg.h"
#include "monitor/ui/dialogs/sine_calib_dlg.h"
#include "monitor/ui/dialogs/sms_alarm_dlg.h"
#include "monitor/ui/dialogs/station_param_dlg.h"
#include "monitor/ui/dialogs/status_interval_dlg.h"
#include "monitor/ui/dialogs/strong_calib_dlg.h"
#include "monitor/ui/dialogs/system_sample_rate_dlg.h"
#include "monitor/ui/dialogs/system_time_dlg.h"
#include "monitor/ui/dialogs/time_server_dlg.h"
#include "monitor/ui/dialogs/time_zone_dlg.h"
#include "monitor/ui/dialogs/timed_trigger_dlg.h"
#include "monitor/ui/dialogs/zero_offset_dlg.h"

namespace {

// Makes the entry of a parameter dialog, whose class must offer kDialogId, dialogTemplateData, a
// Given type and a constructor from it. The lambda captures nothing and so converts to the entry's
// plain function pointer. It builds the dialog just when the variant holds the class's own Given:
// CControlSignalDlg, for example, takes a CacheAndFolderGiven, and any other alternative gives
// null.
template <typename Dlg>
constexpr DialogRegistryEntry paramDialog() {
    return {Dlg::kDialogId, &Dlg::dialogTemplateData,
            [](const monitor::ParamDialogGiven& given) -> std::unique_ptr<monitor::ParamDialog> {
                const auto* mine = std::get_if<typename Dlg::Given>(&given);
                if (mine == nullptr) return nullptr;
                return std::make_unique<Dlg>(*mine);
            },
            nullptr};
}

// Makes the entry of a dialog that is not opened from a ParamDialogGiven. Its parameter factory is
// null, which is how makeParamDialog() recognizes and refuses it.
template <typename Dlg>
constexpr DialogRegistryEntry otherDialog(std::unique_ptr<ui::Dialog> (*makeSample)()) {
    return {Dlg::kDialogId, &Dlg::dialogTemplateData, nullptr, makeSample};
}

// The lookup returns the first entry with a matching id, so ids must be unique; apart from that
// the order has no effect on it. A parameter dialog without a line here cannot be built by
// makeParamDialog().
const DialogRegistryEntry kDialogs[] = {
    // Parameter dialogs.
    paramDialog<CStationParamDlg>(),
    paramDialog<CBaudRateDlg>(),
    paramDialog<CNetworkAddressDlg>(),
    paramDialog<CStatusIntervalDlg>(),
    paramDialog<CSerialSendModeDlg>(),
    paramDialog<CTimeZoneDlg>(),
    paramDialog<CSystemTimeDlg>(),
    paramDialog<CDataManageDlg>(),
    // Event and trigger dialogs.
    paramDialog<CEventDecisionDlg>(),
    paramDialog<CEventRecordDlg>(),
    paramDialog<CTimedTriggerDlg>(),
    paramDialog<CAutoTriggerDlg>(),
    // Calibration.
    paramDialog<CCalibWaitDlg>(),
    paramDialog<CPulseCalibDlg>(),
    paramDialog<CSineCalibDlg>(),
    paramDialog<CPseudoRandomCalibDlg>(),
    paramDialog<CStrongCalibDlg>(),
    // Data forwarding and service dialogs, sensor response.
    paramDialog<CActiveSendDlg>(),
    paramDialog<CMerixSendDlg>(),
    paramDialog<CNetDataServiceDlg>(),
    paramDialog<CTimeServerDlg>(),
    paramDialog<CSmsAlarmDlg>(),
    paramDialog<CSensorResponseDlg>(),
    // Accelerometer, input range, zero offset, intensity method, control signals, sample rates.
    paramDialog<CAccelerometerDlg>(),
    paramDialog<CInputRangeDlg>(),
    paramDialog<CZeroOffsetDlg>(),
    paramDialog<CIntensityMethodDlg>(),
    paramDialog<CControlSignalDlg>(),
    paramDialog<CSystemSampleRateDlg>(),
    paramDialog<CSampleRateCtrlDlg>(),
    // The other dialogs.
    otherDialog<CMonitorAboutDlg>(
        []() -> std::unique_ptr<ui::Dialog> { return std::make_unique<CMonitorAboutDlg>(); }),
    otherDialog<CConnectionDlg>([]() -> std::unique_ptr<ui::Dialog> {
        // The dialog keeps a reference to the site list, so the list has to outlive this function
        // and is static. All samples share it: a site added in one is still there in the next. The
        // null site file means that nothing is written to disk, and the model flag 1 makes the
        // active-send check box and its note visible.
        static monitor::SiteList noSites;
        monitor::ConnectionManagerRequest request;
        request.sites = &noSites;
        return std::make_unique<CConnectionDlg>(request, nullptr, 1);
    }),
    otherDialog<CSaveModeDlg>(
        []() -> std::unique_ptr<ui::Dialog> { return std::make_unique<CSaveModeDlg>(); }),
    otherDialog<CReturnInfoDlg>([]() -> std::unique_ptr<ui::Dialog> {
        // Static, so that the text outlives this function and stays valid for as long as the
        // returned dialog may refer to it.
        static monitor::MessageWindowText sampleText;
        return std::make_unique<CReturnInfoDlg>(sampleText);
    }),
    otherDialog<CPromptDlg>(
        []() -> std::unique_ptr<ui::Dialog> { return std::make_unique<CPromptDlg>("?"); }),
    otherDialog<CFtpLoginDlg>([]() -> std::unique_ptr<ui::Dialog> {
        return std::make_unique<CFtpLoginDlg>(FtpLogin{"h", "u", "p"});
    }),
    otherDialog<CPasswordPromptDlg>(
        []() -> std::unique_ptr<ui::Dialog> { return std::make_unique<CPasswordPromptDlg>("?"); }),
    otherDialog<CChannelScaleDlg>(
        []() -> std::unique_ptr<ui::Dialog> { return std::make_unique<CChannelScaleDlg>(nullptr, nullptr); }),
    otherDialog<CDisplayParamDlg>([]() -> std::unique_ptr<ui::Dialog> {
        // Two channels that differ: the first keeps the default unit and factor, the second has
        // its own, so the sample covers both cases.
        std::vector<monitor::DisplayParamCopy> copies(2);
        copies[0].displayName = "CH1";
        copies[1].displayName = "CH2";
        copies[1].unitKind = monitor::kUnitGal;
        copies[1].factor = 500.0f;
        return std::make_unique<CDisplayParamDlg>(std::move(copies), 30);
    }),
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const DialogRegistryEntry> dialogRegistry() {
    return kDialogs;
}

// Searches the table from the start and returns null for an unknown id. The pointer refers to the
// static table: it may be kept and must not be deleted.
const DialogRegistryEntry* findRegisteredDialog(int dialogId) {
    for (const DialogRegistryEntry& entry : kDialogs) {
        if (entry.dialogId == dialogId) return &entry;
    }
    return nullptr;
}

// Null has three causes: the id is unknown, the dialog is not a parameter dialog (130, for
// example), or `given` holds another type than the dialog's Given. The caller has to test for it,
// and owns the dialog otherwise. The dialog is created without a parent widget.
std::unique_ptr<monitor::ParamDialog> makeParamDialog(int dialogId, const monitor::ParamDialogGiven& given) {
    const DialogRegistryEntry* entry = findRegisteredDialog(dialogId);
    if (entry == nullptr || entry->makeParamDialog == nullptr) return nullptr;
    return entry->makeParamDialog(given);
}
