/*
 * Turns each message into one time-stamped, escaped CR LF line and appends it to the file of the
 * local day, opening and closing that file for every line. The free functions do the writing.
 * DayLog puts a mutex and a per-key rate limit in front of them, and its lines reach the file
 * through WriteDayLog and WriteDayLogAt. A write that fails leaves its reason in a process-wide
 * map keyed by folder, where it waits to be collected. The write path escapes control characters
 * but masks nothing, so callers apply the masking helpers first.
 */
#include "monitor/core/link/day_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/file/descriptor_io.h"
#include "platform/text/control_escape.h"
#include "platform/text/printf_format.h"

namespace monitor {

namespace {

// The failures kept for takeDayLogFailure, by log folder.
struct DayLogFailure {
    std::string text;
    bool taken = false;
};

std::mutex& failureMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold failureMutex() while using the returned map, its iterators or its entries.
std::map<std::string, DayLogFailure>& failures() {
    static std::map<std::string, DayLogFailure> kept;
    return kept;
}

// Why a day log could not be opened, in the user's words where the system's would mislead.
std::string failureReason(int error) {
    if (error == ELOOP) return "它是一个符号链接";
    // A FIFO without a reader refuses a writer that will not wait (ENXIO); anything else that is
    // not a regular file is refused once it is open.
    if (error == ENXIO || error == EINVAL) return "它不是普通文件";
    return std::strerror(error);
}

void keepFailure(const std::filesystem::path& directory, const std::filesystem::path& file, int error) {
    const std::string why = failureReason(error);
    std::lock_guard lock(failureMutex());
    // try_emplace leaves an existing entry alone, so the first failure of a folder wins. A taken
    // entry stays in the map and keeps later failures quiet.
    auto [it, first] = failures().try_emplace(directory.string());
    if (!first) return;  // told (or to be told) already
    it->second.text =
        text::formatPrintf(kDayLogFailedText, {file.string(), why}).value_or(std::string(kDayLogFailedText));
}

}  // namespace

std::optional<std::string> takeDayLogFailure(const std::filesystem::path& directory) {
    std::lock_guard lock(failureMutex());
    const auto it = failures().find(directory.string());
    if (it == failures().end() || it->second.taken) return std::nullopt;
    it->second.taken = true;
    return it->second.text;
}

// tm_year counts from 1900 and tm_mon from 0, hence the additions: tm_mon 2 with tm_mday 5 gives
// "0305".
std::filesystem::path dayLogPath(const std::filesystem::path& directory, std::string_view extension,
                                 std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char name[64];
    const std::string ext = extension.empty() ? std::string("log") : std::string(extension);
    std::snprintf(name, sizeof name, "%04d%02d%02d.", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return directory / (std::string(name) + ext);
}

// The stamp and the file name both derive from `when`, so a line made just before midnight lands
// in the file of its own day even if it is written after it.
int WriteDayLogAt(const std::filesystem::path& directory, std::string_view text, std::string_view extension,
                  std::time_t when) {
    if (directory.empty()) return 0;
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%d:%d:%d: ", local.tm_hour, local.tm_min, local.tm_sec);
    std::string line = stamp;
    line += text::escapeControls(text);
    line += "\r\n";

    const std::filesystem::path path = dayLogPath(directory, extension, when);
    // Opened without waiting: a FIFO or a device in the file's place must never hold the link
    // thread or the window; only a regular file is written.
    int fd = -1;
    do {
        fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        keepFailure(directory, path, errno);
        return 0;
    }
    struct stat st {};
    // The check is made on the open descriptor, not the path, so the object tested is the one
    // written to. EINVAL is passed on because failureReason words it as "not a regular file".
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        keepFailure(directory, path, EINVAL);
        return 0;
    }
    const bool ok = file::writeAll(fd, line);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!ok) keepFailure(directory, path, error);
    return ok ? 1 : 0;
}

int WriteDayLog(const std::filesystem::path& directory, std::string_view text, std::string_view extension) {
    return WriteDayLogAt(directory, text, extension, std::time(nullptr));
}

std::string escapePeerText(std::string_view text, std::size_t maxBytes) {
    // The limit counts input bytes; the result can be longer, since one byte may become an escape
    // of several characters.
    const bool cut = text.size() > maxBytes;
    if (cut) text = text.substr(0, maxBytes);
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        // Plain char may be signed; without the cast byte 0xE9 would be -23 instead of 233 in the
        // comparisons and the hex escape.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c > 0x7E) {
            text::appendHexEscape(out, c);
        } else {
            out += ch;
        }
    }
    if (cut) out += "...";
    return out;
}

std::string maskSessionCode(std::string_view text) {
    const std::size_t open = text.find('<');
    if (open == std::string_view::npos) return std::string(text);
    // Searching from the end keeps a '>' inside the code hidden: "a <b>c> d" becomes "a <***> d".
    // A '>' that stands before the '<' closes nothing, so "a> <b" becomes "a> <***".
    const std::size_t close = text.rfind('>');
    std::string out(text.substr(0, open + 1));
    out += "***";
    if (close != std::string_view::npos && close > open) out += text.substr(close);
    return out;
}

std::string maskSecret(std::string_view text, std::string_view secret) {
    // An empty secret would be found at every position without moving `from` forward, and the loop
    // below would never end.
    if (secret.empty()) return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(secret, from);
        if (at == std::string_view::npos) break;
        out += text.substr(from, at - from);
        out += "***";
        // The search resumes behind the match, so matches do not overlap: "aaa" with the secret
        // "aa" gives "***a".
        from = at + secret.size();
    }
    out += text.substr(from);
    return out;
}

DayLog::DayLog(std::filesystem::path directory, std::string extension, ClockFunction clock,
               std::chrono::milliseconds interval)
    : directory_(std::move(directory)),
      extension_(std::move(extension)),
      clock_(std::move(clock)),
      interval_(interval) {}

DayLog::~DayLog() {
    flush();
}

void DayLog::setDirectory(std::filesystem::path directory) {
    std::lock_guard lock(mutex_);
    // Pending counts belong to the old folder, so they are written before the directory changes.
    flushLocked();
    directory_ = std::move(directory);
}

std::filesystem::path DayLog::directory() const {
    std::lock_guard lock(mutex_);
    return directory_;
}

DayLog::Clock::time_point DayLog::now() const {
    return clock_ ? clock_() : Clock::now();
}

// Call with mutex_ held, as it reads directory_.
int DayLog::writeLocked(std::string_view text) {
    return WriteDayLog(directory_, text, extension_);
}

int DayLog::write(std::string_view text) {
    std::lock_guard lock(mutex_);
    return writeLocked(text);
}

int DayLog::writeLimited(std::string_view text) {
    return writeLimited(text, text);
}

// The first line of a key goes out at once. With an interval of one second, 57 more calls inside
// that second only raise heldBack and return 0; the next call after it writes its text with "(57
// similar lines suppressed)" and starts a new interval.
int DayLog::writeLimited(std::string_view key, std::string_view text) {
    std::lock_guard lock(mutex_);
    const Clock::time_point t = now();
    auto it = limited_.find(key);
    if (it == limited_.end()) {
        // A handful of keys is normal; far more would mean varying keys: start afresh.
        if (limited_.size() >= 64) flushLocked();
        // flushLocked may just have emptied the map, which invalidates iterators, so `it` is taken
        // anew from the insertion.
        it = limited_.emplace(std::string(key), Limited{}).first;
    } else if (t - it->second.lastWritten < interval_) {
        ++it->second.heldBack;
        it->second.lastText = text;
        return 0;
    }
    Limited& entry = it->second;
    std::string line(text);
    if (entry.heldBack > 0) {
        line += " (" + std::to_string(entry.heldBack) + " similar lines suppressed)";
    }
    entry.heldBack = 0;
    entry.lastWritten = t;
    entry.lastText = text;
    return writeLocked(line);
}

// Call with mutex_ held. Clearing the map also forgets the times of the last writes, so the next
// line of every key is written immediately.
void DayLog::flushLocked() {
    for (auto& [key, entry] : limited_) {
        if (entry.heldBack > 0) {
            writeLocked("Suppressed " + std::to_string(entry.heldBack) + " similar lines: " + entry.lastText);
        }
    }
    limited_.clear();
}

void DayLog::flush() {
    std::lock_guard lock(mutex_);
    flushLocked();
}

}  // namespace monitor
