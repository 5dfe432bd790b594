// One entry point for every message box of a program, and the strings it takes its texts from.
//
// At start-up the program installs its string table and the id of its title string
// (`setAppStrings`); every box then has that title as its caption. The framework's own messages
// (61712 and the other data-exchange texts) are found through the same lookup. Boxes go through
// the installed `MessageService`: a Qt message box in the program, a scripted double in tests
// (scripted_message_service.h), so that no test blocks on a box.
//
// GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/printf_format.h"
#include "platform/text/string_table.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_format.h"

class QMessageBox;
class QPushButton;
class QWidget;

namespace ui {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { Default, None, Information, Warning, Error, Question };

struct MessageRequest {
    int stringId = 0;  // the string the text came from; 0 for a text that is not from the table
    std::string text;  // UTF-8, arguments filled in
    std::string caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Default;  // Default: exclamation for OK boxes, question for Yes/No
};

class MessageService {
  public:
    virtual ~MessageService() = default;
    // Shows the box and returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int show(const MessageRequest& request) = 0;
};

// Modal QMessageBox over the active window, with the original's button texts. The text is shown
// as plain text, never as markup.
class QtMessageService : public MessageService {
  public:
    int show(const MessageRequest& request) override;
};

// The buttons of a box, to tell which one answered.
struct MessageBoxButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
};
// Makes `box` the box QtMessageService shows for `request` (caption, plain text, icon, buttons,
// room for the caption), not yet shown.
MessageBoxButtons buildMessageBox(QMessageBox& box, const MessageRequest& request);

// Room beside the caption's text for the title bar's icon and buttons, in pixels.
inline constexpr int kCaptionChrome = 120;
// Keeps `box` at least as wide as its caption needs (its text plus kCaptionChrome), so that a box
// with a short text shows its caption whole. Call after the box's texts and buttons are set.
void fitCaption(QMessageBox& box);

// The program's string table and the id of its title (the caption of every box). The table must
// outlive every later lookup (string tables are static data).
void setAppStrings(const text::StringTable& table, int captionId);
// The text with this id: the program's table first, then the framework's; empty when neither has it.
std::string_view stringText(int id);
// The caption of every box: the program's title string.
std::string appCaption();

// The service every box goes through. Without an installed one, a QtMessageService.
MessageService& messageService();
// Installs `service` (not owned) and returns the previous one; nullptr restores the default.
MessageService* setMessageService(MessageService* service);

// Replaces the message service for a scope (tests).
class ScopedMessageService {
  public:
    explicit ScopedMessageService(MessageService& service) : previous_(setMessageService(&service)) {}
    ~ScopedMessageService() { setMessageService(previous_); }
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;

  private:
    MessageService* previous_;
};

// A box with this text and the program's caption.
int messageBox(std::string_view text, MessageButtons buttons = MessageButtons::Ok,
               MessageIcon icon = MessageIcon::Default, int stringId = 0);
// A box with string `id` as it stands.
int showString(int id, MessageButtons buttons = MessageButtons::Ok, MessageIcon icon = MessageIcon::Default);
// A box with string `id` used as a printf-style format with these arguments. When the format and
// the arguments do not agree, the text is shown as it stands (never used as a format).
int showFormatted(int id, std::initializer_list<text::FormatArg> args,
                  MessageButtons buttons = MessageButtons::Ok, MessageIcon icon = MessageIcon::Default);
// A framework message with %1, %2 filled in (61714, 61716).
int showFramework(int id, std::initializer_list<std::string_view> args);
// A Yes/No question with string `id`; true for Yes.
bool askYesNo(int id);

}  // namespace ui
