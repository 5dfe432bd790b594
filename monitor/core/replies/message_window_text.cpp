#include "monitor/core/replies/message_window_text.h"

#include <algorithm>

#include "platform/text/gbk_codec.h"

namespace monitor {

void MessageWindowText::appendText(std::string_view utf8) {
    all_ += utf8;
    lines_ += static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '\n'));
    if (all_.size() > kMaxMessageTextBytes || lines_ > kMaxMessageTextLines) dropOldest();
}

void MessageWindowText::clearCurrentText() {
    currentStart_ = all_.size();
    ++revision_;
}

void MessageWindowText::clearAll() {
    std::string().swap(all_);  // the room of a long text goes with it
    currentStart_ = 0;
    lines_ = 0;
    ++revision_;
}

void MessageWindowText::restoreAllText() {
    if (currentStart_ == 0) return;  // the current text is the all text already
    currentStart_ = 0;
    ++revision_;
}

void MessageWindowText::dropOldest() {
    const std::size_t keepBytes = kMaxMessageTextBytes / 4 * 3;
    const std::size_t keepLines = kMaxMessageTextLines / 4 * 3;
    // Whole lines from the start (the old notice first) until what is left fits.
    std::size_t cut = 0;
    std::size_t droppedLines = 0;
    while (all_.size() - cut > keepBytes || lines_ - droppedLines > keepLines) {
        const std::size_t end = all_.find('\n', cut);
        if (end == std::string::npos) {
            // One line longer than the bound: cut inside it, at the start of a character.
            cut = std::max(cut, all_.size() - keepBytes);
            while (cut < all_.size() && (static_cast<unsigned char>(all_[cut]) & 0xC0) == 0x80) ++cut;
            break;
        }
        cut = end + 1;
        ++droppedLines;
    }
    all_.replace(0, cut, kOlderTextDroppedLine);
    lines_ = lines_ - droppedLines + 1;
    if (currentStart_ >= cut) {
        currentStart_ = currentStart_ - cut + kOlderTextDroppedLine.size();  // unchanged text
    } else {
        currentStart_ = 0;  // it lost its oldest lines: it starts with the notice now
        ++revision_;
    }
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

std::string editTailFrom(std::string_view current, std::size_t shown) {
    if (shown >= current.size()) return {};
    std::string_view tail = current.substr(shown);
    // The edit broke the line at the "\r" already.
    if (shown > 0 && current[shown - 1] == '\r' && tail.front() == '\n') tail.remove_prefix(1);
    return textForEdit(tail);
}

std::string messageTextBytes(std::string_view utf8) {
    return text::utf8ToGbk(utf8);
}

}  // namespace monitor
