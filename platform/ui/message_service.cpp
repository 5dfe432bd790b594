/*
 * Shows message boxes and returns the answer as an ID code. The show and ask helpers look a text
 * up by id, fill in its arguments where it has some, and end in messageBox, which adds the
 * program's caption and passes a request to the installed service or else to the Qt one. The
 * string table, caption id and service are process-wide plain pointers and values: the table and
 * service must outlive their use, and setAppStrings has to run before the program's own texts can
 * be found.
 */
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

#include "platform/ui/qt_text.h"

namespace ui {
namespace {

const text::StringTable* appTable = nullptr;
int appCaptionId = 0;
MessageService* installed = nullptr;

// Default is resolved from the buttons: a yes/no choice gets the question mark, other boxes the
// warning sign.
MessageIcon effectiveIcon(const MessageRequest& r) {
    if (r.icon != MessageIcon::Default) return r.icon;
    return r.buttons == MessageButtons::YesNo || r.buttons == MessageButtons::YesNoCancel
               ? MessageIcon::Question
               : MessageIcon::Warning;
}

}  // namespace

MessageBoxButtons buildMessageBox(QMessageBox& box, const MessageRequest& request) {
    box.setWindowTitle(qs(request.caption));
    // Texts carry outside words (an FTP server's reply, a remote name, an instrument's field):
    // never let Qt take them for markup with live links.
    box.setTextFormat(Qt::PlainText);
    box.setText(qs(request.text));
    switch (effectiveIcon(request)) {
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::None:
        case MessageIcon::Default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    // Buttons the request does not ask for stay null, and the code below and in show relies on
    // that to tell which ones exist.
    MessageBoxButtons b;
    switch (request.buttons) {
        case MessageButtons::Ok:
            b.ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            break;
        case MessageButtons::OkCancel:
            b.ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            b.cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            break;
        case MessageButtons::YesNoCancel:
        case MessageButtons::YesNo:
            b.yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            b.no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            if (request.buttons == MessageButtons::YesNoCancel) {
                b.cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            }
            break;
    }
    // Each button set has either an OK or a Yes button, so one of the two is there to be the
    // default.
    box.setDefaultButton(b.ok != nullptr ? b.ok : b.yes);
    if (b.cancel != nullptr) box.setEscapeButton(b.cancel);
    // Has to come after the title is set, since the spacer's width is measured from it.
    fitCaption(box);
    return b;
}

int QtMessageService::show(const MessageRequest& request) {
    // An open modal dialog is preferred as parent, so that the box belongs to the dialog the user
    // is working in. With no active window either, the box has no parent.
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr) parent = QApplication::activeWindow();
    QMessageBox box(parent);
    const MessageBoxButtons b = buildMessageBox(box, request);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    // Both the clicked button and an absent button can be null; without the null checks, an OK box
    // closed with no button clicked would answer IDYES.
    if (clicked == b.yes && b.yes != nullptr) return IDYES;
    if (clicked == b.no && b.no != nullptr) return IDNO;
    if (clicked == b.ok && b.ok != nullptr) return IDOK;
    // Closed another way: the escape answer, as the original platform gives it.
    if (b.cancel != nullptr) return IDCANCEL;
    // Reached when no known button was clicked and there is no Cancel: a yes/no box then answers
    // No, an OK box OK.
    return request.buttons == MessageButtons::YesNo ? IDNO : IDOK;
}

void fitCaption(QMessageBox& box) {
    // A box is as wide as its text and buttons, and the title bar shows what fits: a short text
    // cut the caption. A spacer across the box's grid keeps room for the caption, the title
    // bar's icon and its buttons.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    const int width = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + kCaptionChrome;
    // The row after the last one is used, across all columns, so no existing cell is disturbed;
    // the layout takes ownership of the spacer.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void setAppStrings(const text::StringTable& table, int captionId) {
    appTable = &table;
    appCaptionId = captionId;
}

// The program's table goes first, so it can override a framework text of the same id. An empty
// entry counts as missing and falls through to the framework's table.
std::string_view stringText(int id) {
    if (appTable != nullptr) {
        const std::string_view own = appTable->get(id);
        if (!own.empty()) return own;
    }
    return text::frameworkStrings().get(id);
}

std::string appCaption() {
    return std::string(stringText(appCaptionId));
}

MessageService& messageService() {
    static QtMessageService qtService;
    return installed != nullptr ? *installed : qtService;
}

// Does not take ownership; null returns to the Qt service, and the previous pointer lets the
// caller restore it.
MessageService* setMessageService(MessageService* service) {
    MessageService* previous = installed;
    installed = service;
    return previous;
}

int messageBox(std::string_view text, MessageButtons buttons, MessageIcon icon, int stringId) {
    MessageRequest request;
    request.stringId = stringId;
    request.text = std::string(text);
    request.caption = appCaption();
    request.buttons = buttons;
    request.icon = icon;
    return messageService().show(request);
}

int showString(int id, MessageButtons buttons, MessageIcon icon) {
    return messageBox(stringText(id), buttons, icon, id);
}

int showFormatted(int id, std::initializer_list<text::FormatArg> args, MessageButtons buttons,
                  MessageIcon icon) {
    const std::string_view format = stringText(id);
    // If the arguments cannot be formatted, the raw format text is shown, so the user still gets a
    // message. The filled string has to live until messageBox has copied it.
    const std::optional<std::string> filled = text::formatPrintf(format, args);
    return messageBox(filled ? std::string_view(*filled) : format, buttons, icon, id);
}

int showFramework(int id, std::initializer_list<std::string_view> args) {
    return messageBox(insertArgs(stringText(id), args), MessageButtons::Ok, MessageIcon::Default, id);
}

// Anything but an explicit Yes counts as no, including a box closed another way.
bool askYesNo(int id) {
    return showString(id, MessageButtons::YesNo) == IDYES;
}

}  // namespace ui
