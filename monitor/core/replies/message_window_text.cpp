#include "monitor/core/replies/message_window_text.h"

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
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::optional<std::string_view> appendedTail(std::string_view shown, std::string_view current) {
    if (current.size() < shown.size() || current.substr(0, shown.size()) != shown) return std::nullopt;
    const std::string_view tail = current.substr(shown.size());
    if (!shown.empty() && shown.back() == '\r' && !tail.empty() && tail.front() == '\n') return std::nullopt;
    return tail;
}

std::string messageTextBytes(std::string_view utf8) {
    return text::utf8ToGbk(utf8);
}

}  // namespace monitor
