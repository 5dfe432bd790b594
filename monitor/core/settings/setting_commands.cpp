/*
 * Turns a menu command id into frames sent to the instrument. For a dialog command, givenFor
 * collects what the dialog shows, the dialog returns values or nothing, and sendValues builds and
 * sends their frames. An action command asks its question, if it has one, and then sends a frame
 * built here or leaves the asking and sending to the document. A result of 1 from SendSetting
 * counts as sent, and the document's own copies are changed here only after that.
 */
#include "monitor/core/settings/setting_commands.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/display/block_mean_peak.h"
#include "monitor/core/link/block_ring.h"
#include "monitor/core/session/document_ui.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/core/settings/communication_rules.h"
#include "monitor/core/settings/event_rules.h"
#include "monitor/core/settings/setting_frames.h"
#include "protocol/frame_codes.h"
#include "protocol/reply_payloads.h"

namespace monitor {

namespace {

constexpr int kRealtimeServiceCaption = 405;  // "设置实时网络数据服务参数"
constexpr int kFastServiceCaption = 406;      // "设置快速数据服务参数"
// The zero offset dialog takes at most 40 sensors (it works on the first twelve records).
constexpr int kMaxZeroOffsetSensors = 40;

// The newest node of the sample ring `ring`, when it has one.
bool newestNode(const BlockRing& ring, BlockRingNode& node) {
    // The newest block has the index published - 1: with 5 published, block 4 is read. Zero is
    // tested first because 0 - 1 would wrap to the largest unsigned number. A failed peek also
    // gives false, and then node must not be used.
    const std::uint64_t published = ring.published();
    return published > 0 && ring.peek(published - 1, node, true);
}

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run; null means that
// the id is no dialog command.
const SettingDialogCommand* findSettingDialogCommand(int commandId) {
    for (const SettingDialogCommand& c : kSettingDialogCommands) {
        if (c.commandId == commandId) return &c;
    }
    return nullptr;
}

const SettingActionCommand* findSettingActionCommand(int commandId) {
    for (const SettingActionCommand& c : kSettingActionCommands) {
        if (c.commandId == commandId) return &c;
    }
    return nullptr;
}

// A ring without a readable block gives 0, which a caller cannot tell from a signal whose mean
// really is 0.
std::int32_t newestBlockMean(const BlockRing& ring) {
    BlockRingNode node;
    if (!newestNode(ring, node)) return 0;
    return GetBlockMeanAndPeak(node.samples()).mean;
}

// Starts from three zeros and fills in what it finds, so an unknown sensor, a component beyond the
// count or a missing ring leaves 0 in its place. The write to means relies on
// clampedComponentCount() being at most 3.
std::array<std::int32_t, 3> currentComponentMeans(const CPlenvarDoc& doc, int sensor) {
    std::array<std::int32_t, 3> means{};
    const SensorParamRecord* record = doc.paramCache().sensor(sensor);
    if (record == nullptr) return means;
    const int components = record->clampedComponentCount();
    for (int k = 0; k < components; ++k) {
        // Channel numbers count from 1 and ring indexes from 0, so channel 4 reads ring 3.
        const std::int32_t channel = record->accelerometerChannel(k);
        if (const BlockRing* ring = doc.sampleRing(channel - 1)) {
            means[static_cast<std::size_t>(k)] = newestBlockMean(*ring);
        }
    }
    return means;
}

SettingCommands::SettingCommands(CPlenvarDoc& doc, DocumentUi& ui, ParamDialogUi& dialogs)
    : doc_(doc), ui_(ui), dialogs_(dialogs) {}

bool SettingCommands::isSettingCommand(int commandId) {
    return findSettingDialogCommand(commandId) != nullptr || findSettingActionCommand(commandId) != nullptr;
}

// The first code decides for the whole command: 32870 can send 0xA001 and 0xA007, and the session
// is checked for 0xA001. An id found in neither table is disabled.
bool SettingCommands::isEnabled(int commandId) const {
    const auto allowed = [this](std::uint16_t code) {
        return requiresAdministratorSession(code) ? doc_.OnUpdateAdminCommand() : doc_.OnUpdateQueryCommand();
    };
    if (const SettingDialogCommand* c = findSettingDialogCommand(commandId)) {
        return allowed(c->codes[0]) && dialogs_.hasParamDialog(c->dialogId);
    }
    const SettingActionCommand* a = findSettingActionCommand(commandId);
    return a != nullptr && allowed(a->code);
}

// True means that the id belongs to this class, not that something was sent: a cancelled dialog, a
// declined question and a failed send return true as well.
bool SettingCommands::OnSettingCommand(int commandId) {
    if (const SettingDialogCommand* c = findSettingDialogCommand(commandId)) {
        // A command whose dialog this program lacks stays disabled; it never pretends to work.
        if (dialogs_.hasParamDialog(c->dialogId)) runDialogAndSend(c->dialogId, givenFor(*c));
        return true;
    }
    if (const SettingActionCommand* a = findSettingActionCommand(commandId)) {
        runAction(*a);
        return true;
    }
    return false;
}

// Several of these structs hold the address of the document's cache rather than a copy, so such a
// dialog reads the live cache; the others carry values taken at this moment.
ParamDialogGiven SettingCommands::givenFor(const SettingDialogCommand& command) const {
    const DeviceParamCache& cache = doc_.paramCache();
    const DocumentParamFields& fields = doc_.paramFields();
    switch (command.given) {
        case DialogGiven::Cache:
            return CacheGiven{&cache};
        case DialogGiven::CacheAndFolder:
            return CacheAndFolderGiven{&cache, doc_.settings().appFolder};
        case DialogGiven::Accelerometer:
            return AccelerometerGiven{&cache, angleSwitch_};
        case DialogGiven::Station:
            // The callback captures this object, so the dialog must not call it after the object
            // is gone.
            return StationGiven{&cache, &fields, [this] { doc_.RequestGpsPosition(); }};
        case DialogGiven::ZeroOffset: {
            ZeroOffsetGiven given;
            // The count shown may go up to 40, while the loop below gathers means just for the
            // sensors that clampedSensorCount() admits.
            given.sensorCount = std::clamp<int>(cache.sensorCount, 0, kMaxZeroOffsetSensors);
            const int sensors = cache.clampedSensorCount();
            for (int s = 0; s < sensors; ++s) {
                const std::array<std::int32_t, 3> means = currentComponentMeans(doc_, s);
                // The means lie three to a sensor in one flat array: those of sensor 2 go to
                // places 6 to 8.
                std::copy(means.begin(), means.end(), given.currentMeans.begin() + 3 * s);
            }
            given.appFolder = doc_.settings().appFolder;
            return given;
        }
        case DialogGiven::RealtimeService:
            // Both service commands open dialog 175; the kind and the caption tell it which
            // service it edits.
            return DataServiceGiven{1, kRealtimeServiceCaption, cache.realtimeService};
        case DialogGiven::FastService:
            return DataServiceGiven{2, kFastServiceCaption, cache.fastService};
        case DialogGiven::SensorCount:
            return ServerRecordsGiven{&cache, cache.sensorCount, modelFlag_};
        case DialogGiven::BaudRate:
            // The dialog works with a position in the rate list, not with the rate; frames() for
            // BaudRate turns the chosen position back into a rate through kBaudRates.
            return BaudRateGiven{baudRateIndex(cache.baudRate), sensorLoadTotal(cache)};
        case DialogGiven::StatusInterval:
            return StatusIntervalGiven{statusIntervalShown(cache.statusInterval)};
        case DialogGiven::NetworkAddress:
            return NetworkAddressGiven{
                {cache.ipAddress.text(), cache.subnetMask.text(), cache.gateway.text()}};
        case DialogGiven::SystemTime: {
            // The block time keeps its default unless a channel is shown, its ring has a block and
            // that block carries a time above 0. Here channelIndex is already a ring index, so
            // nothing is subtracted as it is in currentComponentMeans.
            SystemTimeGiven given;
            BlockRingNode node;
            // The newest block of the first channel shown.
            const BlockRing* ring =
                doc_.channels().empty() ? nullptr : doc_.sampleRing(doc_.channels().front().channelIndex);
            if (ring != nullptr && newestNode(*ring, node) && node.time > 0)
                given.newestBlockTime = node.time;
            return given;
        }
        case DialogGiven::TimeZone:
            return TimeZoneGiven{cache.timeZoneOffset, doc_.settings().appFolder};
        case DialogGiven::IntensityMethod:
            return IntensityMethodGiven{cache.intensityMethod, cache.intensityPeakKind};
        case DialogGiven::EventRecord:
            return EventRecordGiven{fields.eventPreSeconds, fields.eventPostSeconds,
                                    fields.eventRecordEnabled};
    }
    // Each enumerator returns inside the switch; this line serves a value outside the enumeration.
    return CacheGiven{&cache};
}

// A result of 0 covers a cancelled dialog, refused values and a failed first send alike.
int SettingCommands::runDialogAndSend(int dialogId, const ParamDialogGiven& given) {
    std::optional<setting::Values> values = dialogs_.runParamDialog(dialogId, given);
    if (!values) return 0;
    const int sent = sendValues(*values);
    // The wipe has to come after sendValues, which reads the values both to build the frames and
    // to update the document, and it happens whether or not the send worked.
    setting::wipeSecrets(*values);
    return sent;
}

// Refused values arrive here as an empty frame list without a fault, so the loop does nothing and
// 0 is returned.
int SettingCommands::sendValues(const setting::Values& values) {
    const setting::Frames built = setting::frames(values);
    if (!built.fault.empty()) return 0;
    int sent = 0;
    for (const setting::SettingFrame& frame : built.frames) {
        // Leaving here skips afterSent. If 0xA001 goes out and 0xA007 fails, the result is 1 and
        // no document copy is changed.
        if (doc_.SendSetting(frame.code, frame.bytes) != 1) return sent;
        ++sent;
    }
    if (sent > 0) afterSent(values);
    return sent;
}

void SettingCommands::afterSent(const setting::Values& values) {
    // The document's own copies of what the instrument now holds, as the frame carried them (the
    // restart flag moved in SendSetting).
    if (const auto* interval = std::get_if<setting::StatusInterval>(&values)) {
        // The same narrowing as in frames() for StatusInterval, so the cache holds exactly the
        // number that was sent.
        doc_.paramCache().statusInterval = static_cast<std::uint16_t>(interval->seconds);
    } else if (const auto* record = std::get_if<setting::EventRecord>(&values)) {
        // Runs the conversion that also built the frame, so the fields take its results and not
        // the raw dialog values.
        const EventRecordReply sent = eventRecordSetting(*record);
        DocumentParamFields& fields = doc_.paramFields();
        fields.eventRecordEnabled = sent.enabled;
        fields.eventPreSeconds = sent.secondsBefore;
        fields.eventPostSeconds = sent.secondsAfter;
    }
}

// Only builds the bytes and sends nothing. A frame kind outside the enumeration gives an empty
// vector.
std::vector<std::uint8_t> SettingCommands::actionFrame(const SettingActionCommand& action) const {
    switch (action.frame) {
        case ActionFrame::CalibrationStart:
            return replyFrame(CalibrationStartSetting{}, action.code);
        case ActionFrame::U16Zero:
            return buildU16Query(action.code, 0);
        case ActionFrame::MassUnlock:
        case ActionFrame::MassLock: {
            // Locking and unlocking share one code and differ in the action word alone: 1 locks, 0
            // unlocks. The sensor field keeps its default.
            MassLockSetting lock;
            lock.action = action.frame == ActionFrame::MassLock ? 1 : 0;
            return replyFrame(lock, action.code);
        }
        case ActionFrame::ZeroAdjust: {
            ZeroCorrectionReply zero;
            // The means are read when the frame is built, so the adjustment uses the newest blocks
            // of that moment.
            zero.corrections = currentComponentMeans(doc_, 0);
            return replyFrame(zero, action.code);
        }
        case ActionFrame::Empty:
            return buildPlainQuery(action.code);
    }
    return {};
}

void SettingCommands::runAction(const SettingActionCommand& action) {
    const std::string_view question = monitorString(action.stringId);
    switch (action.question) {
        case ActionQuestion::None:
            break;
        case ActionQuestion::Prompt:
            if (!ui_.confirmPrompt(question)) return;
            break;
        case ActionQuestion::ConfirmAndSend:
            // The document both asks and sends here, so this path returns at once; going on would
            // send the command a second time. The row's frame kind is not consulted.
            doc_.ConfirmAndSend(action.code, question);
            return;
        case ActionQuestion::YesNo:
            if (ui_.messageBox(action.stringId, question, BoxButtons::YesNo) != BoxAnswer::Yes) return;
            break;
    }
    if (doc_.SendSetting(action.code, actionFrame(action)) != 1) return;
    // The instrument's next zero correction reply is the adjustment's notice, not values.
    if (action.frame == ActionFrame::ZeroAdjust) doc_.paramFields().zeroAdjustPending = true;
}

}  // namespace monitor
