#include "platform/ftp/ftp_reply.h"

#include "platform/ftp/ftp_result.h"
#include "platform/ftp/remote_name.h"

namespace ftp {
namespace {

// The three-digit code at the start of the line, or 0.
int leadingCode(std::string_view line) {
    if (line.size() < 3) return 0;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

// A reply keeps at most this many characters of its text.
constexpr std::size_t kMaxReplyChars = 1024;

void appendLine(std::string& text, std::string_view line) {
    if (!text.empty()) text += '\n';
    text += displayName(line);
}

// The lines of a multi-line reply are joined only while they can still reach the text kept: a
// server that never ends its reply grows nothing. Past 4 bytes a character, the text holds more
// characters than are kept.
void appendOpenLine(std::string& text, std::string_view line) {
    if (text.size() < 4 * kMaxReplyChars) appendLine(text, line);
}

}  // namespace

std::string limitChars(std::string text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Count lead bytes only; continuation bytes belong to the character before.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == maxChars) {
            text.resize(i);
            break;
        }
        ++chars;
    }
    return text;
}

bool ReplyCollector::addLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    const int code = leadingCode(line);
    const char mark = line.size() > 3 ? line[3] : ' ';
    if (openCode_ != 0) {
        if (code == openCode_ && mark == ' ') {
            appendOpenLine(openText_, line.substr(std::min<std::size_t>(4, line.size())));
            last_ = {openCode_, limitChars(std::move(openText_), kMaxReplyChars)};
            openCode_ = 0;
            openText_.clear();
            return true;
        }
        appendOpenLine(openText_, line);
        return false;
    }
    if (code == 0) return false;  // not a reply line
    if (mark == '-') {
        openCode_ = code;
        openText_.clear();
        appendLine(openText_, line.substr(4));
        return false;
    }
    std::string text;
    appendLine(text, line.substr(std::min<std::size_t>(4, line.size())));
    last_ = {code, limitChars(std::move(text), kMaxReplyChars)};
    return true;
}

void ReplyCollector::reset() {
    last_ = {};
    openCode_ = 0;
    openText_.clear();
}

}  // namespace ftp
