// The text buffers of the message window and the rules for showing and saving them.
//
// The current text is what the window shows when it is next shown; the all text keeps every
// reply appended since the program started or since the user last cleared the window. Both are
// UTF-8 with the renderers' line ends ("\r\n") as they came, and the current text is always the
// end of the all text, so the text is held once. A saved text is the GBK bytes of what the window
// shows: no byte-order mark, line ends as rendered, zero bytes for an empty text.
//
// Bounded: when the all text passes kMaxMessageTextBytes or kMaxMessageTextLines (a long watch,
// or an instrument that floods replies), its oldest lines go, down to three quarters of both
// bounds, and the text then starts with the line kOlderTextDroppedLine. The current text loses
// them too when it held them, and then starts with that line as well. So the window, which holds
// no more than the current text, keeps its memory in proportion to a bounded text.
// GUI thread only (the reply pump, the query commands and the window's buttons).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace monitor {

inline constexpr std::size_t kMaxMessageTextBytes = 16 << 20;
inline constexpr std::size_t kMaxMessageTextLines = 100000;
inline constexpr std::string_view kOlderTextDroppedLine = "……较早的返回信息已删除……\r\n";

class MessageWindowText {
  public:
    // Appends to the current text and to the all text (dropping the oldest lines beyond the
    // bounds).
    void appendText(std::string_view utf8);
    // Empties the current text; the all text stays (a query's answers then stand alone).
    void clearCurrentText();
    // Empties both (the window's clear button).
    void clearAll();
    // The current text becomes the all text (command 32829).
    void restoreAllText();

    std::string_view currentText() const { return std::string_view(all_).substr(currentStart_); }
    std::string_view allText() const { return all_; }
    // Line ends ("\n") in the all text.
    std::size_t lineCount() const { return lines_; }
    // Changes whenever the current text changes other than by text appended at its end (it was
    // cleared, restored, or its oldest lines went): a window showing it must then be refilled.
    std::uint64_t revision() const { return revision_; }

  private:
    // Drops the oldest lines down to three quarters of the bounds.
    void dropOldest();

    std::string all_;
    std::size_t currentStart_ = 0;  // where the current text starts in all_
    std::size_t lines_ = 0;
    std::uint64_t revision_ = 0;
};

// The text as a plain-text edit holds it: "\r\n" and a lone "\r" become "\n".
std::string textForEdit(std::string_view utf8);
// An edit's text as it is saved after the user changed it: "\n" becomes "\r\n" again.
std::string editTextForSave(std::string_view editText);
// What an edit that shows the first `shown` bytes of `current` (as textForEdit makes them) must
// have appended to show all of it: textForEdit of the rest, without a second line break where a
// "\r\n" is split between the two.
std::string editTailFrom(std::string_view current, std::size_t shown);

// The bytes of a saved message text: the text in GBK, nothing added or changed.
std::string messageTextBytes(std::string_view utf8);

}  // namespace monitor
