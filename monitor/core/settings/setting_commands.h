// The commands of the settings, calibration and system menus: each opens one parameter dialog
// on the cached values, builds the frame(s) of the values its OK took (setting_frames.h) and sends
// them, or builds its frame itself after a question or the prompt dialog. The instrument's answer
// comes back through the reply pump like any other reply.
//
// `kSettingDialogCommands` is the one table from command id to dialog, frame codes and the
// values the dialog is given; what a frame does to the restart flag is the code table's
// (frame_codes.h). `kSettingActionCommands` lists the commands that build their own frame.
//
// Sending: every frame goes through `CPlenvarDoc::SendSetting` with its code; a failed send shows
// string 242 and changes nothing: the restart flag, the zero-adjust notice flag and the document
// fields a dialog sets (status interval, event recording, taken from the values as their frame
// carries them) move only after their frame went out. Values that build two frames send the
// second only after the first went out.
//
// Enabling: a command is offered while the link is connected or listening and its frame may be
// sent in the session (`requiresAdministratorSession`: every setting, the NTP-server and
// alarm-number settings included, needs an administrator session); a dialog command only when
// its dialog exists in the program (`ParamDialogUi::hasParamDialog`).
//
// GUI thread only. The document, the UI and the dialogs must outlive this object.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "monitor/core/settings/param_dialog_ui.h"
#include "monitor/core/settings/setting_values.h"

namespace monitor {

class BlockRing;
class CPlenvarDoc;
class DocumentUi;

// What a dialog command gives its dialog (param_dialog_ui.h has a struct for each kind).
enum class DialogGiven {
    Cache,            // the cache address only
    CacheAndFolder,   // the cache and the application folder
    Accelerometer,    // the cache and the angle switch
    Station,          // the cache, the document's GPS request and answer
    ZeroOffset,       // sensor count, current means and the application folder
    RealtimeService,  // kind 1, caption 405, the real-time service values
    FastService,      // kind 2, caption 406, the fast service values
    SensorCount,      // the cached server entries (through the cache), the sensor count, the model flag
    BaudRate,         // list index and load total
    StatusInterval,   // the cached interval; the document's interval takes the sent value
    NetworkAddress,   // the three address texts
    SystemTime,       // the time of the newest block of the first channel group
    TimeZone,         // the cached zone offset and the application folder (zone.txt)
    IntensityMethod,  // method and peak kind
    EventRecord,      // the three event-record fields; they take the sent values
};

struct SettingDialogCommand {
    int commandId = 0;
    int dialogId = 0;
    std::array<std::uint16_t, 2> codes{};  // the frame(s) its dialog's values make; 0 for none
    DialogGiven given = DialogGiven::Cache;
};

inline constexpr SettingDialogCommand kSettingDialogCommands[] = {
    {32791, 136, {0xA000, 0}, DialogGiven::Station},
    {32870, 137, {0xA001, 0xA007}, DialogGiven::Accelerometer},
    {32894, 171, {0xA002, 0}, DialogGiven::CacheAndFolder},
    {32799, 173, {0xA003, 0}, DialogGiven::Cache},
    {32901, 138, {0xA003, 0}, DialogGiven::Cache},
    {32801, 140, {0xA005, 0}, DialogGiven::Cache},
    {32837, 159, {0xA006, 0}, DialogGiven::ZeroOffset},
    {32802, 142, {0xA020, 0}, DialogGiven::Cache},
    {32803, 143, {0xA021, 0}, DialogGiven::CacheAndFolder},
    {32804, 144, {0xA022, 0}, DialogGiven::Cache},
    {32814, 145, {0xA023, 0}, DialogGiven::Cache},
    {32897, 174, {0xA029, 0}, DialogGiven::Cache},
    {32898, 175, {0xA030, 0}, DialogGiven::RealtimeService},
    {32899, 175, {0xA031, 0}, DialogGiven::FastService},
    {32868, 161, {0xA032, 0}, DialogGiven::SensorCount},
    {32783, 141, {0xA033, 0}, DialogGiven::BaudRate},
    {32873, 163, {0xA034, 0}, DialogGiven::Cache},
    {32917, 191, {0xA037, 0}, DialogGiven::SensorCount},
    {32809, 148, {0xA040, 0}, DialogGiven::CacheAndFolder},
    {32871, 162, {0xA041, 0}, DialogGiven::Cache},
    {32913, 188, {0xA042, 0}, DialogGiven::Cache},
    {32915, 189, {0xA043, 0}, DialogGiven::IntensityMethod},
    {32797, 176, {0xA054, 0}, DialogGiven::CacheAndFolder},
    {32831, 158, {0xA060, 0}, DialogGiven::StatusInterval},
    {32887, 169, {0xA072, 0}, DialogGiven::Cache},
    {32796, 149, {0xA073, 0}, DialogGiven::NetworkAddress},
    {32875, 165, {0xA074, 0}, DialogGiven::SystemTime},
    {32876, 164, {0xA075, 0}, DialogGiven::TimeZone},
    {32908, 185, {0xA07C, 0}, DialogGiven::Cache},
    {32909, 186, {0xA07D, 0}, DialogGiven::Cache},
    {32910, 187, {0xA07E, 0}, DialogGiven::EventRecord},
};

// How an action command asks before it sends.
enum class ActionQuestion {
    None,
    Prompt,          // the prompt dialog (152) with the string; Cancel sends nothing
    ConfirmAndSend,  // the same through CPlenvarDoc::ConfirmAndSend
    YesNo,           // a Yes/No box with the string; No sends nothing
};

// The frame an action command builds.
enum class ActionFrame {
    CalibrationStart,  // i32 0 (the prompt's argument), i32 -1
    U16Zero,           // u16 0
    MassUnlock,        // u16 sensor 0, u16 0
    MassLock,          // u16 sensor 0, u16 1
    ZeroAdjust,        // i32 0 and the current means of sensor 0's components
    Empty,             // no payload
};

struct SettingActionCommand {
    int commandId = 0;
    ActionQuestion question = ActionQuestion::None;
    int stringId = 0;
    std::uint16_t code = 0;
    ActionFrame frame = ActionFrame::Empty;
};

inline constexpr SettingActionCommand kSettingActionCommands[] = {
    {32806, ActionQuestion::Prompt, 208, 0xA024, ActionFrame::CalibrationStart},
    {32807, ActionQuestion::Prompt, 209, 0xA025, ActionFrame::CalibrationStart},
    {32808, ActionQuestion::Prompt, 210, 0xA026, ActionFrame::CalibrationStart},
    {32815, ActionQuestion::Prompt, 211, 0xA027, ActionFrame::CalibrationStart},
    {32914, ActionQuestion::Prompt, 211, 0xA027, ActionFrame::CalibrationStart},
    {32893, ActionQuestion::ConfirmAndSend, 387, 0xA028, ActionFrame::U16Zero},
    {32903, ActionQuestion::ConfirmAndSend, 233, 0xA050, ActionFrame::U16Zero},
    {32902, ActionQuestion::ConfirmAndSend, 411, 0xA051, ActionFrame::U16Zero},
    {32918, ActionQuestion::Prompt, 517, 0xA055, ActionFrame::U16Zero},
    {32834, ActionQuestion::None, 0, 0xA052, ActionFrame::MassUnlock},
    {32835, ActionQuestion::None, 0, 0xA052, ActionFrame::MassLock},
    {32836, ActionQuestion::None, 0, 0xA006, ActionFrame::ZeroAdjust},
    {32830, ActionQuestion::YesNo, 108, 0xA077, ActionFrame::Empty},
    {32824, ActionQuestion::YesNo, 240, 0xA078, ActionFrame::Empty},
};

const SettingDialogCommand* findSettingDialogCommand(int commandId);
const SettingActionCommand* findSettingActionCommand(int commandId);

// The mean of the newest block in the sample ring `ring`; 0 when it holds none.
std::int32_t newestBlockMean(const BlockRing& ring);
// The current means of sensor `sensor`'s first three components (below its component count):
// each the newest block mean of the document's sample ring of channel index (the component's
// channel number - 1), 0 when there is none.
std::array<std::int32_t, 3> currentComponentMeans(const CPlenvarDoc& doc, int sensor);

class SettingCommands {
  public:
    SettingCommands(CPlenvarDoc& doc, DocumentUi& ui, ParamDialogUi& dialogs);

    static bool isSettingCommand(int commandId);
    // Runs command `commandId`; false when it is none of these commands.
    bool OnSettingCommand(int commandId);
    // Whether command `commandId` is offered now.
    bool isEnabled(int commandId) const;
    // The frame the action command builds (its question is asked by OnSettingCommand).
    std::vector<std::uint8_t> actionFrame(const SettingActionCommand& action) const;
    // What `command`'s dialog is given now.
    ParamDialogGiven givenFor(const SettingDialogCommand& command) const;

    // The one way a parameter dialog is run: opens dialog `dialogId` on `given` and sends the
    // values OK took (sendValues). The number of frames sent.
    int runDialogAndSend(int dialogId, const ParamDialogGiven& given);
    // Builds the frames of `values` and sends them in order, the next only after the previous
    // went out; once all went out, the document's copies take the values. Refused values send
    // nothing, and so do values whose frames cannot be built (a programming error). The number
    // of frames sent.
    int sendValues(const setting::Values& values);

    // The angle switch of the menu configuration (keyword "TV-MODE"): the accelerometer dialog
    // then also builds the angle frame.
    void setAngleSwitch(std::int32_t value) { angleSwitch_ = value; }
    std::int32_t angleSwitch() const { return angleSwitch_; }
    // The model flag of model.cfg: the active send dialog then offers the intensity data type.
    void setModelFlag(std::int32_t value) { modelFlag_ = value; }

  private:
    void runAction(const SettingActionCommand& action);
    void afterSent(const setting::Values& values);

    CPlenvarDoc& doc_;
    DocumentUi& ui_;
    ParamDialogUi& dialogs_;
    std::int32_t angleSwitch_ = 0;
    std::int32_t modelFlag_ = 0;
};

}  // namespace monitor
