// What rendering a reply does besides returning its text: message boxes, Yes/No questions, the
// restart frame, the status panel, the channel names, local time and the day log.
//
// `RenderReply` (reply_renderer.h) calls these on the GUI thread, from inside the session
// adapter's reply pump. The session adapter implements them (monitor/ui/session_adapter.h: Qt
// message boxes with the application title as caption, `SendRestart` through the document, the
// status panel's values as signals, `ReadChannelNames` from the start-up folder, `WriteDayLog`);
// tests replace them with a recording double. The
// defaults do nothing, answer No, give the default channel names and use the C library's local
// time, so an implementation overrides only what it shows.
//
// A box or a question is modal in the program: the call returns when the user has closed it.
// The adapter's timer may fire while it is open; the pump must not render further replies then
// (its own re-entry guard), so these calls are never nested.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

// A moment broken into its local calendar parts (month 1..12, day 1..31).
struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The local time of `secondsSince1970` (UTC) with the C library's time zone, or nullopt when
// the C library cannot convert it.
std::optional<LocalDateTime> localDateTimeOf(std::int64_t secondsSince1970);

// Why a reply rendered nothing although it has a renderer. The document writes these to the
// day log; nothing is shown to the user.
enum class ReplyProblemKind {
    ShortFrame,      // fewer bytes than the frame head (code and length)
    ShortPayload,    // the payload is shorter than the reply's layout: nothing shown or stored
    FormatMismatch,  // a string-table format did not fit its arguments (a program fault)
    BadTime,         // a time the C library could not convert to local time
};

struct ReplyProblem {
    ReplyProblemKind kind = ReplyProblemKind::ShortPayload;
    std::uint16_t code = 0;    // the frame's code
    std::uint16_t length = 0;  // the frame's length field L
    std::string detail;        // one line of plain text for the log

    friend bool operator==(const ReplyProblem&, const ReplyProblem&) = default;
};

class ReplyEffects {
  public:
    virtual ~ReplyEffects() = default;

    // A plain OK box with the text of string `stringId`, already filled in (UTF-8).
    virtual void showMessage(int stringId, std::string_view text) {
        (void)stringId;
        (void)text;
    }
    // A Yes/No box with the text of string `stringId`; true for Yes.
    virtual bool askYesNo(int stringId, std::string_view text) {
        (void)stringId;
        (void)text;
        return false;
    }
    // Sends the restart frame 0xA078 without asking (`SendRestart`); a failed send shows its
    // own box (string 242).
    virtual void sendRestart() {}

    // The status panel (`CStatusPanelBar`). Voltages in V, temperature in degrees Celsius,
    // clock error in microseconds, frequency error in PPB, storage in MB. `showStorage` may be
    // given a total of 0 (the instrument reported no memory size): the panel then shows no
    // used part and must not divide by the total.
    virtual void showVoltages(float external, float network, float battery, float monitor) {
        (void)external;
        (void)network;
        (void)battery;
        (void)monitor;
    }
    virtual void showTemperature(float celsius) { (void)celsius; }
    virtual void showTimeErrors(float clockErrorUs, float frequencyErrorPpb, bool clockErrorValid) {
        (void)clockErrorUs;
        (void)frequencyErrorPpb;
        (void)clockErrorValid;
    }
    virtual void showStorage(float totalMb, float freeMb) {
        (void)totalMb;
        (void)freeMb;
    }

    // The names of the first `count` channels (`ReadChannelNames` of channel.cfg, UTF-8).
    // Default: "CH1", "CH2", ...
    virtual std::vector<std::string> channelNames(std::size_t count);

    // Local calendar time of a wire time. Default: `localDateTimeOf`.
    virtual std::optional<LocalDateTime> localTime(std::int64_t secondsSince1970) {
        return localDateTimeOf(secondsSince1970);
    }

    // A reply that rendered nothing for a reason worth a log line.
    virtual void replyProblem(const ReplyProblem& problem) { (void)problem; }
};

}  // namespace monitor
