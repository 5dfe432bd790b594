// Every frame code that the monitor sends or understands, in one table sorted by code.
//
// Code classes: 0xA0xx settings and actions (monitor to instrument), 0xB0xx queries, 0xC0xx
// replies (a query's code + 0x1000; a setting or action is answered by the 0xC0xx code of the
// same low byte, i.e. its code + 0x2000), 0xD0xx events the instrument sends on its own,
// 0x55xx waveform data, 0x77EE the session code on the data connection, 0xE010 the resend
// request.
//
// Lengths are the frame's length field L (payload bytes + 2). For settings and queries it is the
// L the builder sends; for replies and events it is the least L at which every field the renderer
// reads lies inside the frame (2 when the renderer reads no payload). `lengthPerEntry` > 0 marks
// a variable frame: L = length + lengthPerEntry × entries.
//
// The table is constant data: any thread may read it. The command handlers, the reply renderers,
// the instrument simulator and the tests all work from it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace monitor {

enum class CodeClass : std::uint8_t {
    Setting,        // 0xA0xx: set a parameter or start an action
    Query,          // 0xB0xx
    Reply,          // 0xC0xx
    Event,          // 0xD0xx: sent by the instrument on its own
    Waveform,       // 0x55AF, 0x55DF, 0x55EF, 0x55FF
    SessionCode,    // 0x77EE, after the client login
    ResendRequest,  // 0xE010, never sent
};

enum class Direction : std::uint8_t { ToInstrument, FromInstrument };

// What sending a setting does to the document's restart flag.
enum class RestartEffect : std::uint8_t {
    Unchanged,
    Clear,              // flag := 0
    AskAfterNextReply,  // flag := 1: the next reply with text asks for a restart
    ReplyAsks,          // flag := 2: the setting's own reply asks (or nothing is asked)
};

// The payload of a query frame.
enum class QueryArgument : std::uint8_t {
    NoArgument,  // L 2
    U16Sensor,   // L 4: u16 sensor number
    U16Value,    // L 4: u16 constant or list kind (see the payload note)
    I32Sensor,   // L 6: i32 sensor number
    I32Zero,     // L 6: i32 0
    RateQuery,   // L 8: u16 sensor, u8 filter phase, u8 rate code, u16 0
};

// Which family of reply renderers shows a reply or event.
enum class ReplyRenderer : std::uint8_t {
    NotRendered,    // dropped without text
    StationSensor,  // station, accelerometer, response, sampling rate, zero correction, control signals
    CalibrationAdjustment,  // calibration schedules and actions, zero adjustment, locking, function test
    TriggerMethod,          // triggers, event decision, timed triggers, intensity method, event recording
    CommunicationService,   // serial link, data services, servers, network address, NTP, alarm numbers
    StatusStorageTime,      // status reports, storage, time service, restart and factory reset echoes
    DeviceEvent,            // device errors, trigger and intensity events
};

struct FrameCodeInfo {
    std::uint16_t code = 0;
    CodeClass codeClass = CodeClass::Setting;
    std::uint16_t length = 0;          // L, see above; 0 = varies (waveform data)
    std::uint16_t lengthPerEntry = 0;  // bytes per entry of a variable frame, else 0
    std::uint16_t replyCode = 0;       // the instrument's answer to a setting or query, else 0
    RestartEffect restart = RestartEffect::Unchanged;         // settings only
    QueryArgument queryArgument = QueryArgument::NoArgument;  // queries only
    ReplyRenderer renderer = ReplyRenderer::NotRendered;      // replies and events only
    std::string_view meaning;
    std::string_view sender;   // who builds the frame: dialog, command handler, or the instrument
    std::string_view payload;  // payload layout notes (offsets from the first payload byte)
};

namespace frame_code_rows {

constexpr FrameCodeInfo setting(std::uint16_t code, std::uint16_t length, RestartEffect restart,
                                std::string_view meaning, std::string_view sender, std::string_view payload,
                                std::uint16_t lengthPerEntry = 0) {
    return {code,
            CodeClass::Setting,
            length,
            lengthPerEntry,
            static_cast<std::uint16_t>(code + 0x2000),
            restart,
            QueryArgument::NoArgument,
            ReplyRenderer::NotRendered,
            meaning,
            sender,
            payload};
}

constexpr FrameCodeInfo query(std::uint16_t code, std::uint16_t length, QueryArgument argument,
                              std::string_view meaning, std::string_view sender,
                              std::string_view payload = {}) {
    return {code,
            CodeClass::Query,
            length,
            0,
            static_cast<std::uint16_t>(code + 0x1000),
            RestartEffect::Unchanged,
            argument,
            ReplyRenderer::NotRendered,
            meaning,
            sender,
            payload};
}

constexpr FrameCodeInfo reply(std::uint16_t code, std::uint16_t length, ReplyRenderer renderer,
                              std::string_view meaning, std::string_view sender, std::string_view payload,
                              std::uint16_t lengthPerEntry = 0) {
    return {code,
            CodeClass::Reply,
            length,
            lengthPerEntry,
            0,
            RestartEffect::Unchanged,
            QueryArgument::NoArgument,
            renderer,
            meaning,
            sender,
            payload};
}

constexpr FrameCodeInfo event(std::uint16_t code, std::uint16_t length, ReplyRenderer renderer,
                              std::string_view meaning, std::string_view payload) {
    return {code,
            CodeClass::Event,
            length,
            0,
            0,
            RestartEffect::Unchanged,
            QueryArgument::NoArgument,
            renderer,
            meaning,
            "instrument, on its own",
            payload};
}

constexpr FrameCodeInfo other(std::uint16_t code, CodeClass codeClass, std::uint16_t length,
                              std::string_view meaning, std::string_view sender, std::string_view payload) {
    return {code,
            codeClass,
            length,
            0,
            0,
            RestartEffect::Unchanged,
            QueryArgument::NoArgument,
            ReplyRenderer::NotRendered,
            meaning,
            sender,
            payload};
}

using enum RestartEffect;
using enum QueryArgument;
using enum ReplyRenderer;

inline constexpr std::string_view kInstrument = "instrument";
inline constexpr std::string_view kUnsolicited = "instrument, on its own (every status interval)";
inline constexpr std::string_view kNotRead = "not read";
inline constexpr std::string_view kAllQuery = "QueryAllParameters (status-interval step)";

// clang-format off
inline constexpr FrameCodeInfo kRows[] = {
    other(0x55AF, CodeClass::Waveform, 0, "waveform data", kInstrument, "packet header and compressed samples"),
    other(0x55DF, CodeClass::Waveform, 0, "waveform data, one whole second", kInstrument, "packet header and compressed samples"),
    other(0x55EF, CodeClass::Waveform, 0, "waveform data", kInstrument, "packet header and compressed samples"),
    other(0x55FF, CodeClass::Waveform, 0, "waveform data", kInstrument, "packet header and compressed samples"),
    other(0x77EE, CodeClass::SessionCode, 42, "session code on the data connection after the client login",
          "client transport", "40-byte session code, zero padded"),

    // Settings and actions.
    setting(0xA000, 130, Clear, "station", "CStationParamDlg, dialog 136 (command 32791)",
            "u32 number; name[32]; abbreviation[8]; i16 1; i16 3; i32 latitude, i32 longitude (1/3600000 degree); "
            "i32 elevation cm; 32 zero bytes; network code[4]; 32 zero bytes (the station reply's layout)"),
    setting(0xA001, 214, Clear, "accelerometer", "CAccelerometerDlg, dialog 137 (command 32870)",
            "the accelerometer reply's layout: component count 3, channels 1, 2, 3, file \"sens_0.cfg\", letter \"A\""),
    setting(0xA002, 450, Unchanged, "sensor response", "CSensorResponseDlg, dialog 171 (command 32894)",
            "the response reply's layout"),
    setting(0xA003, 8, Unchanged, "sampling rate and filter phase",
            "CSystemSampleRateDlg, dialog 173 (command 32799); CSampleRateCtrlDlg, dialog 138 (command 32901)",
            "u16 sensor 0; u8 phase 1 linear / 2 minimum; u8 rate code 1..8; u8 enabled; u8 system-rate flag"),
    setting(0xA005, 6, ReplyAsks, "input range", "CInputRangeDlg, dialog 140 (command 32801)",
            "u16 sensor 0; u16 range code 0 10 V, 1 20 V, 2 5 V, 3 2.5 V"),
    setting(0xA006, 18, Unchanged, "zero correction",
            "CZeroOffsetDlg, dialog 159 (command 32837); zero-adjust command 32836",
            "i32 0; 3 x i32 zero offsets (dialog) or the current means of sensor 0's components (32836)"),
    setting(0xA007, 14, Unchanged, "accelerometer angles",
            "CAccelerometerDlg, dialog 137, with the TV-MODE menu switch (command 32870)",
            "i32 sensor 0; f32 azimuth; f32 vertical angle"),
    setting(0xA020, 26, Unchanged, "pulse calibration schedule", "CPulseCalibDlg, dialog 142 (command 32802)",
            "schedule head (u16 sensor, u16 timed start, i32 first start, u16 mode, 4 x u16); u16 unit; "
            "i16 amplitude; u16 width 0.1 s"),
    setting(0xA021, 26, Unchanged, "sine calibration schedule", "CSineCalibDlg, dialog 143 (command 32803)",
            "schedule head; u16 unit; i32 n (1..50); n x (i16 cycles, i16 frequency x 10, i16 level)", 6),
    setting(0xA022, 30, Unchanged, "pseudo-random calibration schedule",
            "CPseudoRandomCalibDlg, dialog 144 (command 32804)",
            "schedule head; u16 unit; u16 amplitude; u16 code width ms; u16 signal code; u16 repeat count"),
    setting(0xA023, 20, Unchanged, "strong-motion calibration schedule", "CStrongCalibDlg, dialog 145 (command 32814)",
            "schedule head"),
    setting(0xA024, 10, Unchanged, "start pulse calibration", "command 32806 after the prompt, string 208",
            "i32 sensor 0; i32 -1"),
    setting(0xA025, 10, Unchanged, "start sine calibration", "command 32807 after the prompt, string 209",
            "i32 sensor 0; i32 -1"),
    setting(0xA026, 10, Unchanged, "start pseudo-random calibration", "command 32808 after the prompt, string 210",
            "i32 sensor 0; i32 -1"),
    setting(0xA027, 10, Unchanged, "start strong-motion calibration",
            "commands 32815 and 32914 after the prompt, string 211", "i32 sensor 0; i32 -1"),
    setting(0xA028, 4, Unchanged, "stop calibration", "command 32893 (ConfirmAndSend, string 387)", "u16 0"),
    setting(0xA029, 4, Unchanged, "wait before calibration", "CCalibWaitDlg, dialog 174 (command 32897)",
            "u16 wait seconds 40..600 (no sensor number)"),
    setting(0xA030, 14, AskAfterNextReply, "real-time network data service",
            "CNetDataServiceDlg, dialog 175, kind 1 (command 32898)",
            "i32 control port; i32 first data port; u16 time-out s; u16 max connections"),
    setting(0xA031, 14, AskAfterNextReply, "fast network data service",
            "CNetDataServiceDlg, dialog 175, kind 2 (command 32899)",
            "i32 control port; i32 first data port; u16 time-out s; u16 max connections"),
    setting(0xA032, 338, Unchanged, "receive servers for active sending", "CActiveSendDlg, dialog 161 (command 32868)",
            "4 x 84-byte ActiveSendEntry"),
    setting(0xA033, 6, Unchanged, "serial baud rate", "CBaudRateDlg, dialog 141 (command 32783)", "u32 baud"),
    setting(0xA034, 10, Clear, "serial send mode", "CSerialSendModeDlg, dialog 163 (command 32873)",
            "4 x u16 answer mode, send at start, broadcast, run state"),
    setting(0xA035, 14, Unchanged, "third data service variant",
            "CNetDataServiceDlg, dialog 175, kind 3: no command opens it, never sent",
            "i32 control port; i32 first data port; u16 time-out s; u16 max connections"),
    setting(0xA037, 532, Unchanged, "MERIX forwarding servers", "CMerixSendDlg, dialog 191 (command 32917)",
            "4 x 132-byte MerixServerEntry; 2 zero bytes"),
    setting(0xA040, 42, Unchanged, "automatic triggers", "CAutoTriggerDlg, dialog 148 (command 32809)",
            "i32 sensor 0; one 36-byte TriggerEntry whose entry word is the action: 99 add, 1 modify, -1 delete"),
    setting(0xA041, 10, Clear, "event decision", "CEventDecisionDlg, dialog 162 (command 32871)",
            "4 x u16 mode, trigger sensors, window s, end sensors"),
    setting(0xA042, 42, Unchanged, "timed triggers", "CTimedTriggerDlg, dialog 188 (command 32913)",
            "i32 sensor 0; 3 x (i32 enabled, i32 time, i32 seconds)"),
    setting(0xA043, 38, Unchanged, "intensity method", "CIntensityMethodDlg, dialog 189 (command 32915)",
            "i32 method; 7 x i32 0; i32 peak kind"),
    setting(0xA050, 4, Unchanged, "start accelerometer zero adjustment",
            "command 32903 (ConfirmAndSend, string 233)", "u16 0"),
    setting(0xA051, 4, Unchanged, "stop accelerometer zero adjustment",
            "command 32902 (ConfirmAndSend, string 411)", "u16 0"),
    setting(0xA052, 6, Unchanged, "unlock or lock the seismometer mass",
            "commands 32834 (unlock) and 32835 (lock), no question", "u16 sensor 0; u16 action 0 unlock, 1 lock"),
    setting(0xA054, 26, Unchanged, "seismometer control signals", "CControlSignalDlg, dialog 176 (command 32797)",
            "u16 sensor; u16 kind; 5 x u32 control words unlock, lock, zero, calibration, stop calibration"),
    setting(0xA055, 4, Unchanged, "function test", "command 32918 after the prompt, string 517", "u16 0"),
    setting(0xA060, 4, Unchanged, "status transmission interval", "CStatusIntervalDlg, dialog 158 (command 32831)",
            "u16 seconds 60..32767"),
    setting(0xA072, 4, Unchanged, "storage maintenance", "CDataManageDlg, dialog 169 (command 32887)", "i16 policy"),
    setting(0xA073, 134, Unchanged, "network address", "CNetworkAddressDlg, dialog 149 (command 32796)",
            "3 x char[44] address, mask, gateway"),
    setting(0xA074, 6, Unchanged, "system time", "CSystemTimeDlg, dialog 165 (command 32875)", "i32 new time"),
    setting(0xA075, 14, AskAfterNextReply, "time zone", "CTimeZoneDlg, dialog 164 (command 32876)",
            "char[10] zone name; i16 negated hours"),
    setting(0xA077, 2, Unchanged, "factory reset", "command 32830 after the Yes/No box, string 108", ""),
    setting(0xA078, 2, Unchanged, "restart the instrument",
            "command 32824 after the Yes/No box, string 240; SendRestart (reply pump, replies 0xC077 and 0xC07C)", ""),
    setting(0xA07C, 62, ReplyAsks, "NTP servers", "CTimeServerDlg, dialog 185 (command 32908)", "3 x char[20] names"),
    setting(0xA07D, 246, Unchanged, "alarm telephone numbers", "CSmsAlarmDlg, dialog 186 (command 32909)",
            "u16 kind 1 status / 2 quake; u16 count; 20 x char[12] numbers"),
    setting(0xA07E, 8, Unchanged, "event-file recording", "CEventRecordDlg, dialog 187 (command 32910)",
            "u16 on; u16 seconds before; u16 seconds after"),

    // Queries.
    query(0xB000, 2, NoArgument, "station", "command 32790"),
    query(0xB001, 6, I32Sensor, "accelerometer", "command 32795 (also run by 32790), per sensor"),
    query(0xB002, 6, I32Sensor, "sensor response", "command 32895, per sensor"),
    query(0xB003, 8, RateQuery, "sampling rate and filter phase",
          "command 32793, per sensor: phase 1 then 2, rate codes 4, 5, 7, 8"),
    query(0xB006, 6, I32Sensor, "zero correction", "command 32847, per sensor"),
    query(0xB007, 6, I32Sensor, "accelerometer angles", "command 32795, per sensor"),
    query(0xB020, 4, U16Sensor, "pulse calibration schedule", "command 32794 with the calibration-query switch"),
    query(0xB021, 4, U16Sensor, "sine calibration schedule", "command 32794 with the calibration-query switch"),
    query(0xB022, 4, U16Sensor, "pseudo-random calibration schedule",
          "command 32794 with the calibration-query switch", "reply 0xC022 is not rendered"),
    query(0xB023, 4, U16Sensor, "strong-motion calibration schedule", "command 32794"),
    query(0xB029, 4, U16Sensor, "wait before calibration", "command 32794"),
    query(0xB030, 2, NoArgument, "real-time network data service", "command 32869"),
    query(0xB031, 2, NoArgument, "fast network data service", "command 32869"),
    query(0xB032, 2, NoArgument, "receive servers for active sending", "command 32869"),
    query(0xB033, 2, NoArgument, "serial baud rate", "command 32869"),
    query(0xB034, 2, NoArgument, "serial send mode", "command 32869"),
    query(0xB035, 2, NoArgument, "third data service variant", "command 32869"),
    query(0xB037, 2, NoArgument, "MERIX forwarding servers", "command 32869"),
    query(0xB040, 6, I32Sensor, "automatic triggers", "command 32900, per sensor"),
    query(0xB043, 4, U16Value, "intensity method", "command 32916", "u16 1"),
    query(0xB054, 4, U16Sensor, "seismometer control signals", "command 32904, per sensor"),
    query(0xB060, 2, NoArgument, "status transmission interval", kAllQuery),
    query(0xB065, 2, NoArgument, "time-sync state", "commands 32784 and 32847"),
    query(0xB066, 2, NoArgument, "combined status report", "command 32847"),
    query(0xB067, 2, NoArgument, "storage cards", "command 32880", "the instrument answers one 0xC067 per card"),
    query(0xB068, 2, NoArgument, "GPS position", "command 32784; the GPS button of the station dialog"),
    query(0xB069, 6, I32Zero, "accelerometer mechanical zero", "command 32822", "i32 0"),
    query(0xB070, 2, NoArgument, "storage writing state", "command 32880"),
    query(0xB072, 2, NoArgument, "storage maintenance", "command 32888"),
    query(0xB073, 2, NoArgument, "network address", "command 32840"),
    query(0xB075, 2, NoArgument, "time zone", "command 32882"),
    query(0xB076, 2, NoArgument, "time service", "command 32784"),
    query(0xB07C, 4, U16Value, "NTP servers", "command 32906", "u16 0"),
    query(0xB07D, 4, U16Value, "alarm telephone numbers", "command 32907, once per list",
          "u16 list kind 1 status, 2 quake"),
    query(0xB07E, 2, NoArgument, "event-file recording", "command 32888"),
    query(0xB07F, 2, NoArgument, "number of event records", "command 32888"),

    // Replies.
    reply(0xC000, 130, StationSensor, "station", kInstrument,
          "0 i32 number; 4 name[32]; 36 abbreviation[8]; 44 i16 sensors; 46 i16 components; 48 i32 latitude, "
          "52 i32 longitude (1/3600000 degree); 56 i32 elevation cm; 60 start date[32]; 92 network[4]; 96 version[32]"),
    reply(0xC001, 214, StationSensor, "accelerometer", kInstrument,
          "0 i32 sensor; 4.. the 208-byte accelerometer block of SensorParamRecord"),
    reply(0xC002, 450, StationSensor, "sensor response", kInstrument,
          "0 i32 sensor; 4 f32 norm; 8 3 x f32 sensitivity; 20 i16 poles; 22 i16 zeros; 24 25 x (f32, f32) poles; "
          "224 25 x zeros; 424 3 x f32 damping; 436 3 x f32 period"),
    reply(0xC003, 8, StationSensor, "sampling rate and filter phase", kInstrument,
          "0 i16 sensor; 2 i8 phase; 3 i8 rate code 1..8; 4 i8 enabled; 5 i8 current flag"),
    reply(0xC005, 2, NotRendered, "input range", kInstrument, kNotRead),
    reply(0xC006, 18, StationSensor, "zero correction", kInstrument, "0 i32 0; 4, 8, 12 i32 corrections"),
    reply(0xC007, 14, StationSensor, "accelerometer angles", kInstrument,
          "0 i32 sensor; 4 f32 azimuth; 8 f32 vertical angle"),
    reply(0xC020, 26, CalibrationAdjustment, "pulse calibration schedule", kInstrument,
          "0 i16 sensor; 2 i16 timed; 4 i32 first start; 8 i16 mode; 10 4 x i16; 18 i16 unit; 20 i16 amplitude; "
          "22 u16 width 0.1 s"),
    reply(0xC021, 26, CalibrationAdjustment, "sine calibration schedule", kInstrument,
          "head as 0xC020 (0..17); 18 i16 unit; 20 i32 n (at most 50 kept); 24 n x (i16, i16, i16)", 6),
    reply(0xC022, 2, NotRendered, "pseudo-random calibration schedule", kInstrument, kNotRead),
    reply(0xC023, 20, CalibrationAdjustment, "strong-motion calibration schedule", kInstrument, "head only"),
    reply(0xC024, 2, CalibrationAdjustment, "pulse calibration started", kInstrument, kNotRead),
    reply(0xC025, 2, CalibrationAdjustment, "sine calibration started", kInstrument, kNotRead),
    reply(0xC026, 2, CalibrationAdjustment, "pseudo-random calibration started", kInstrument, kNotRead),
    reply(0xC027, 2, CalibrationAdjustment, "strong-motion calibration started", kInstrument, kNotRead),
    reply(0xC028, 2, CalibrationAdjustment, "calibration stopped", kInstrument, kNotRead),
    reply(0xC029, 6, CalibrationAdjustment, "wait before calibration", kInstrument, "0 i16 sensor; 2 i16 seconds"),
    reply(0xC030, 14, CommunicationService, "real-time network data service", kInstrument,
          "0 i32 control port; 4 i32 data port; 8 i16 time-out; 10 i16 max connections"),
    reply(0xC031, 14, CommunicationService, "fast network data service", kInstrument,
          "0 i32 control port; 4 i32 data port; 8 i16 time-out; 10 i16 max connections"),
    reply(0xC032, 338, CommunicationService, "receive servers for active sending", kInstrument,
          "4 x 84-byte ActiveSendEntry"),
    reply(0xC033, 6, CommunicationService, "serial baud rate", kInstrument, "0 i32 baud"),
    reply(0xC034, 10, CommunicationService, "serial send mode", kInstrument, "4 x u16"),
    reply(0xC035, 2, CommunicationService, "third data service variant", kInstrument, kNotRead),
    reply(0xC037, 530, CommunicationService, "MERIX forwarding servers", kInstrument,
          "4 x 132-byte MerixServerEntry (the setting adds 2 bytes)"),
    reply(0xC040, 6, TriggerMethod, "automatic triggers", kInstrument,
          "0 i32 sensor; 4 + 36k TriggerEntry; entries = (L - 4) / 36, at most 6 kept", 36),
    reply(0xC041, 10, TriggerMethod, "event decision", kInstrument,
          "4 x i16 mode, trigger sensors, window s, end sensors"),
    reply(0xC042, 42, TriggerMethod, "timed triggers", kInstrument,
          "0 i32 sensor; 4 + 12k (i32 enabled, i32 time, i32 seconds), k = 0..2"),
    reply(0xC043, 38, TriggerMethod, "intensity method", kInstrument, "0 i32 method; 4 7 x i32; 32 i32 peak kind"),
    reply(0xC050, 2, CalibrationAdjustment, "zero adjustment started", kInstrument, kNotRead),
    reply(0xC051, 2, CalibrationAdjustment, "zero adjustment stopped", kInstrument, kNotRead),
    reply(0xC052, 8, CalibrationAdjustment, "seismometer mass unlocked or locked", kInstrument,
          "0 i16 sensor; 2 i16 action; 4 i16 unused"),
    reply(0xC054, 26, StationSensor, "seismometer control signals", kInstrument,
          "0 i16 sensor; 2 i16 mode; 4, 8, 12, 16, 20 u32 unlock, lock, zero, calibration, stop words"),
    reply(0xC055, 2, CalibrationAdjustment, "function test started", kInstrument, kNotRead),
    reply(0xC060, 4, StatusStorageTime, "status transmission interval", kInstrument, "0 u16 seconds"),
    reply(0xC061, 10, StatusStorageTime, "supply voltages", kUnsolicited,
          "4 x i16 0.1 V external, network, battery, monitor"),
    reply(0xC062, 4, StatusStorageTime, "case temperature", kUnsolicited, "0 i16 0.1 degree C"),
    reply(0xC063, 6, StatusStorageTime, "clock and frequency error", kUnsolicited,
          "0 i16 clock error us; 2 i16 frequency error 0.01 PPB"),
    reply(0xC064, 12, StatusStorageTime, "battery charge record", kUnsolicited,
          "0 i32 time; 4 i32 0.1 V; 8 i16 kind 1 end, else start"),
    reply(0xC065, 4, StatusStorageTime, "time-sync state", kInstrument, "0 i16 state"),
    reply(0xC066, 26, StatusStorageTime, "combined status report",
          "instrument, on query and every status interval",
          "0..6 4 x i16 0.1 V; 8 i16 0.1 degree C; 10 i16 clock us; 12 i16 frequency 0.01 PPB; 16 i32 total KB; "
          "20 i32 free KB"),
    reply(0xC067, 18, StatusStorageTime, "storage cards", kInstrument,
          "0 i16 card; 2 i16 writing; 4 i32 total KB; 8 i32 free KB; 12 i32 failure time"),
    reply(0xC068, 22, StatusStorageTime, "GPS position", kInstrument,
          "0 i32 fix time; 4 i32 latitude; 8 unused; 12 i32 longitude (1/3600000 degree); 16 i32 elevation 0.1 m"),
    reply(0xC069, 18, CalibrationAdjustment, "accelerometer mechanical zero", kInstrument,
          "0 u32 sensor; 4, 8, 12 i32 1/8000 mV"),
    reply(0xC070, 4, StatusStorageTime, "storage writing state", kInstrument, "0 u16 1 allowed, else stopped"),
    reply(0xC071, 4, StatusStorageTime, "storage card cleared", "instrument, on its own", "0 u16 card"),
    reply(0xC072, 4, StatusStorageTime, "storage maintenance", kInstrument, "0 i16 policy"),
    reply(0xC073, 134, CommunicationService, "network address", kInstrument, "3 x char[44] address, mask, gateway"),
    reply(0xC074, 2, StatusStorageTime, "system time set", kInstrument, kNotRead),
    reply(0xC075, 14, StatusStorageTime, "time zone", kInstrument, "0 zone[10]; 10 i16 negated hours"),
    reply(0xC076, 6, StatusStorageTime, "time service", kInstrument,
          "0 i16 interval min (negative continuous); 2 i16 mode 1 GPS, 2 IRIG, 3 NTP"),
    reply(0xC077, 2, StatusStorageTime, "factory reset done", kInstrument, kNotRead),
    reply(0xC078, 2, StatusStorageTime, "instrument restarting", kInstrument, kNotRead),
    reply(0xC079, 2, StatusStorageTime, "battery supply cut", "instrument, on its own", kNotRead),
    reply(0xC07C, 62, CommunicationService, "NTP servers", kInstrument, "3 x char[20]"),
    reply(0xC07D, 246, CommunicationService, "alarm telephone numbers", kInstrument,
          "0 i16 kind; 2 i16 count (at most 20 kept); 4 20 x char[12]"),
    reply(0xC07E, 8, TriggerMethod, "event-file recording", kInstrument, "3 x i16 on, seconds before, seconds after"),
    reply(0xC07F, 4, TriggerMethod, "number of event records", kInstrument, "0 i16 count"),

    // Events.
    event(0xD000, 4, DeviceEvent, "device error", "0 i16 error code"),
    event(0xD003, 8, StationSensor, "sampling rate changed", "as reply 0xC003"),
    event(0xD050, 2, CalibrationAdjustment, "zero adjustment started", kNotRead),
    event(0xD051, 2, CalibrationAdjustment, "zero adjustment ended", kNotRead),
    event(0xD053, 2, CalibrationAdjustment, "zero adjustment already running", kNotRead),
    event(0xD0F0, 12, DeviceEvent, "trigger start", "0 i32 sensor; 4 i32 time; 8 i16 ms"),
    event(0xD0F1, 18, DeviceEvent, "trigger end",
          "0 i32 sensor; 4 i32 trigger time; 8 i32 end time; 12 i16 ms; 14 i16 ms"),
    event(0xD0F2, 74, DeviceEvent, "intensity report",
          "12 i32 time; 16 i32 ms; 20 f32 intensity; 28, 32 f32 PGA; 36..48 4 x f32 spectrum; 52 f32 frequency; "
          "56 f32 duration; 60, 64 f32 PGV"),
    event(0xD0F3, 46, DeviceEvent, "tau-c and peak displacement",
          "4 code[8]; 12 i32 time; 16 i32 ms; 20..40 6 x f32 (tau-c, PGD for Z, X, Y)"),
    event(0xD0F4, 62, DeviceEvent, "amplitude report",
          "4 code[8]; 12 i32 window start; 16..48 9 x f32 PGA, PGV, PGD (Z, E, N); 52 i32 kind; 56 f32 intensity"),
    event(0xD0F5, 28, DeviceEvent, "first motion",
          "4 code[8]; 12 i32 time (negative invalid); 16 i32 ms; 24 i16 direction"),
    event(0xD0F6, 142, DeviceEvent, "intensity detail",
          "12 i32 time; 16 i32 ms; 20 f32 intensity; 24..56 9 x f32 PGA, PGV, PGD; 60 i32 peak kind; 64 f32 peak; "
          "68..136 18 x f32 PSA, PSV"),

    other(0xE010, CodeClass::ResendRequest, 10, "resend request", "server transport (no caller)",
          "u16, u16, u32"),
};
// clang-format on

}  // namespace frame_code_rows

// The whole table, sorted by code without duplicates.
inline constexpr std::span<const FrameCodeInfo> kFrameCodes{frame_code_rows::kRows};

// True when `table` is sorted by code without duplicates (the lookups rely on it).
constexpr bool frameCodesSortedAndUnique(std::span<const FrameCodeInfo> table) {
    return std::adjacent_find(table.begin(), table.end(), [](const FrameCodeInfo& a, const FrameCodeInfo& b) {
               return a.code >= b.code;
           }) == table.end();
}
static_assert(frameCodesSortedAndUnique(kFrameCodes), "the frame code table must be sorted and unique");

// The position of `code` in `table`, or table.size() when it is not there.
constexpr std::size_t frameCodeIndex(std::uint16_t code, std::span<const FrameCodeInfo> table = kFrameCodes) {
    std::size_t low = 0;
    std::size_t high = table.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (table[mid].code < code) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low < table.size() && table[low].code == code ? low : table.size();
}

constexpr bool isKnownFrameCode(std::uint16_t code) {
    return frameCodeIndex(code) < kFrameCodes.size();
}

// The entry of `code`, or nullptr for a code the monitor neither sends nor understands.
constexpr const FrameCodeInfo* findFrameCode(std::uint16_t code,
                                             std::span<const FrameCodeInfo> table = kFrameCodes) {
    const std::size_t index = frameCodeIndex(code, table);
    return index < table.size() ? &table[index] : nullptr;
}

// The entry of `code`, or a blank entry (code 0, no reply, not rendered) for an unknown code.
constexpr FrameCodeInfo frameCodeInfo(std::uint16_t code) {
    const std::size_t index = frameCodeIndex(code);
    return index < kFrameCodes.size() ? kFrameCodes[index] : FrameCodeInfo{};
}

constexpr Direction directionOf(CodeClass codeClass) {
    switch (codeClass) {
        case CodeClass::Setting:
        case CodeClass::Query:
        case CodeClass::SessionCode:
        case CodeClass::ResendRequest:
            return Direction::ToInstrument;
        case CodeClass::Reply:
        case CodeClass::Event:
        case CodeClass::Waveform:
            return Direction::FromInstrument;
    }
    return Direction::FromInstrument;
}

// The code the instrument answers `code` with (a setting's or query's), or 0.
constexpr std::uint16_t replyCodeOf(std::uint16_t code) {
    return frameCodeInfo(code).replyCode;
}

// True when a reply or event of this code has a renderer; other codes are dropped silently.
constexpr bool hasRenderer(std::uint16_t code) {
    return frameCodeInfo(code).renderer != ReplyRenderer::NotRendered;
}

// What sending this code does to the restart flag (Unchanged for anything but those settings).
constexpr RestartEffect restartEffectOf(std::uint16_t code) {
    return frameCodeInfo(code).restart;
}

// True for every setting and action: its command is offered only in an administrator session.
// (The NTP-server and alarm-number settings included.) This only decides which menu items are
// enabled; the instrument checks the login and its rights itself.
constexpr bool requiresAdministratorSession(std::uint16_t code) {
    return isKnownFrameCode(code) && frameCodeInfo(code).codeClass == CodeClass::Setting;
}

// True when `code` is a setting of the table and a payload of `payloadBytes` has the length the
// table gives it: L − 2, or for a variable frame its fixed part and a whole number of entries.
constexpr bool settingPayloadFits(std::uint16_t code, std::size_t payloadBytes) {
    const FrameCodeInfo info = frameCodeInfo(code);
    if (info.codeClass != CodeClass::Setting || info.code != code || info.length < 2) return false;
    const std::size_t fixed = info.length - 2u;
    if (info.lengthPerEntry == 0) return payloadBytes == fixed;
    return payloadBytes >= fixed && (payloadBytes - fixed) % info.lengthPerEntry == 0;
}

// The L of a query frame with this argument form.
constexpr std::uint16_t queryLength(QueryArgument argument) {
    switch (argument) {
        case QueryArgument::NoArgument:
            return 2;
        case QueryArgument::U16Sensor:
        case QueryArgument::U16Value:
            return 4;
        case QueryArgument::I32Sensor:
        case QueryArgument::I32Zero:
            return 6;
        case QueryArgument::RateQuery:
            return 8;
    }
    return 0;
}

}  // namespace monitor
