/*
 * Collects message text, converts its line ends, and writes bytes to a file. The append and clear
 * methods change both buffers together. `textForEdit` folds CR LF and lone CR to LF, and
 * `editTextForSave` expands each LF to CR LF. `appendedTail` tells whether newer text merely
 * extends what is shown, so that only the addition is needed.
 */
#include "monitor/core/message_window_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/text/gbk_codec.h"

namespace monitor {

void MessageWindowText::appendText(std::string_view utf8) {
    current_ += utf8;
    all_ += utf8;
}

void MessageWindowText::clearAll() {
    current_.clear();
    all_.clear();
}

std::string textForEdit(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            out += '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

std::string editTextForSave(std::string_view editText) {
    std::string out;
    out.reserve(editText.size() + editText.size() / 16);
    for (const char c : editText) {
        // Expects input without CR LF pairs: an existing "\r\n" would come out as "\r\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::optional<std::string_view> appendedTail(std::string_view shown, std::string_view current) {
    // An empty view means nothing was added; nullopt means the shown text is no longer a prefix.
    // The returned tail points into `current`'s storage.
    if (current.size() < shown.size() || current.substr(0, shown.size()) != shown) return std::nullopt;
    const std::string_view tail = current.substr(shown.size());
    // A CR LF pair split by the boundary counts as one line end. With shown "a\r" and current
    // "a\r\n", converting the tail alone would add a second line break.
    if (!shown.empty() && shown.back() == '\r' && !tail.empty() && tail.front() == '\n') return std::nullopt;
    return tail;
}

std::string messageTextBytes(std::string_view utf8) {
    return text::utf8ToGbk(utf8);
}

FileWriteResult writeFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    FileWriteResult result;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        result.error = errno;
        result.detail = "cannot create " + path.string() + ": " + std::strerror(result.error);
        return result;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // An interrupted write moved nothing, so the same range is tried again with `done`
            // unchanged.
            if (errno == EINTR) continue;
            result.error = errno;
            result.detail = "cannot write " + path.string() + ": " + std::strerror(result.error);
            ::close(fd);
            return result;
        }
        done += static_cast<std::size_t>(n);
    }
    // Closing can report a delayed write error, so `ok` is set only after it succeeds. The file
    // was truncated at opening, so a failure can leave it partial.
    if (::close(fd) != 0) {
        result.error = errno;
        result.detail = "cannot close " + path.string() + ": " + std::strerror(result.error);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace monitor
