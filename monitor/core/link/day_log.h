// The link's day log: one text file per local day in the monitor's log folder, to which the link
// appends its errors ("Data interrupt!", "check data error", login failures...).
//
//   file  <directory>/YYYYMMDD.<extension>  (".log" when the extension is empty)
//   line  "%d:%d:%d: %s" + CR LF            (local hour, minute, second without leading zeros)
//
// The file is opened for appending (created when missing, never truncated), close-on-exec, and
// each line goes out in one write, so lines of two writers never mix. A symbolic link in the
// file's place is not followed (the line is not written): a link planted in a shared log folder
// cannot make the monitor append to another file. The file is opened without waiting and written
// only when it is a regular file: a FIFO or a device in its place never holds the caller. A file error does
// not stop the caller: the result says whether the line was written, and the first failure in a folder is
// kept to be told to the user once (takeDayLogFailure); later lines are still tried. Control and other
// invisible characters inside a text are written escaped (control_escape.h) so that one call
// always gives exactly one line.
//
// Text that comes from the instrument goes through escapePeerText (control and non-ASCII bytes
// escaped, length cut) and maskSessionCode before it reaches the log; the password is never
// written (maskSecret).
#pragma once

#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// The extension every caller in the link uses.
inline constexpr std::string_view kDayLogExtension = "err";

// Appends one line stamped with the local time of `when` (seconds since 1970 UTC). 1 written,
// 0 not (folder missing, no permission, disk full...). Any thread.
int WriteDayLogAt(const std::filesystem::path& directory, std::string_view text, std::string_view extension,
                  std::time_t when);
// The same, stamped with the current time.
int WriteDayLog(const std::filesystem::path& directory, std::string_view text,
                std::string_view extension = kDayLogExtension);

// The first write that failed in `directory` (since the program started), in the user's words
// (kDayLogFailedText: the file and why), handed out once: nullopt before a failure and after it
// was taken. The windows show it so that a log that cannot be written is never silent. Any
// thread.
std::optional<std::string> takeDayLogFailure(const std::filesystem::path& directory);
inline constexpr std::string_view kDayLogFailedText = "日志文件%s不能写入（%s），日志将不完整。";

// The day log's file for the local date of `when`.
std::filesystem::path dayLogPath(const std::filesystem::path& directory, std::string_view extension,
                                 std::time_t when);

// Raw instrument text made safe for one log line: CR, LF and TAB as \r \n \t, any other control
// byte and any byte above 0x7E as \xHH; at most `maxBytes` input bytes are kept, a longer text
// ends in "...".
inline constexpr std::size_t kPeerTextMaxBytes = 200;
std::string escapePeerText(std::string_view text, std::size_t maxBytes = kPeerTextMaxBytes);

// Hides the session code of a login reply: the text between the first '<' and the last '>'
// after it becomes "***" ("201 The data port is 5002 <abc>" -> "... <***>"); a '<' without a
// closing '>' hides everything behind it. Text without '<' is returned as it is.
std::string maskSessionCode(std::string_view text);

// Every occurrence of `secret` (when not empty) replaced by "***".
std::string maskSecret(std::string_view text, std::string_view secret);

// A day log with a rate limit for lines that can repeat at frame rate (bad length, bad checksum,
// dropped packets): writeLimited writes a given key at most once per interval and counts what
// it holds back; the next line written for that key says how many were held back,
// "check data error (57 similar lines suppressed)", and flush writes what is still pending,
// "Suppressed 12 similar lines: check data error".
//
// Thread-safe (a mutex); the link thread is its main user. The clock is the steady clock unless
// a test injects one; the line's time stamp is always the local wall time.
class DayLog {
  public:
    using Clock = std::chrono::steady_clock;
    using ClockFunction = std::function<Clock::time_point()>;

    explicit DayLog(std::filesystem::path directory = {},
                    std::string extension = std::string(kDayLogExtension), ClockFunction clock = {},
                    std::chrono::milliseconds interval = std::chrono::seconds(1));
    ~DayLog();
    DayLog(const DayLog&) = delete;
    DayLog& operator=(const DayLog&) = delete;

    void setDirectory(std::filesystem::path directory);
    std::filesystem::path directory() const;

    // Writes the line now: 1 written, 0 not.
    int write(std::string_view text);
    // Writes the line unless a line of the same key was written less than the interval ago;
    // returns 1 written, 0 held back or failed. The key defaults to the text itself.
    int writeLimited(std::string_view text);
    int writeLimited(std::string_view key, std::string_view text);
    // Writes the held-back counts that are still pending (a connection ends, the log closes).
    void flush();

  private:
    struct Limited {
        Clock::time_point lastWritten{};
        std::string lastText;
        long long heldBack = 0;
    };

    Clock::time_point now() const;
    int writeLocked(std::string_view text);
    void flushLocked();

    mutable std::mutex mutex_;
    std::filesystem::path directory_;
    std::string extension_;
    ClockFunction clock_;
    std::chrono::milliseconds interval_;
    std::map<std::string, Limited, std::less<>> limited_;
};

}  // namespace monitor
