// The text buffers of the message window and the rules for showing and saving them.
//
// The current text is what the window shows when it is next shown; the all text keeps every
// reply appended since the program started or since the user last cleared the window. Both are
// UTF-8 with the renderers' line ends ("\r\n") as they came. A saved text is the GBK bytes of
// what the window shows: no byte-order mark, line ends as rendered, zero bytes for an empty text.
// Both texts grow for the whole session; only the user's clear empties the all text.
// GUI thread only (the reply pump, the query commands and the window's buttons).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace monitor {

class MessageWindowText {
  public:
    // Appends to the current text and to the all text.
    void appendText(std::string_view utf8);
    // Empties the current text; the all text stays (a query's answers then stand alone).
    void clearCurrentText() { current_.clear(); }
    // Empties both (the window's clear button).
    void clearAll();
    // The current text becomes the all text (command 32829).
    void restoreAllText() { current_ = all_; }

    const std::string& currentText() const { return current_; }
    const std::string& allText() const { return all_; }

  private:
    std::string current_;
    std::string all_;
};

// The text as a plain-text edit holds it: "\r\n" and a lone "\r" become "\n".
std::string textForEdit(std::string_view utf8);
// An edit's text as it is saved after the user changed it: "\n" becomes "\r\n" again.
std::string editTextForSave(std::string_view editText);
// What must be appended to an edit that shows `shown` (as it came, see textForEdit) so that it
// shows `current`; nullopt when the edit must be refilled (the current text does not continue
// the shown one, or a "\r\n" would be split between the two).
std::optional<std::string_view> appendedTail(std::string_view shown, std::string_view current);

// The bytes of a saved message text: the text in GBK, nothing added or changed.
std::string messageTextBytes(std::string_view utf8);

}  // namespace monitor
