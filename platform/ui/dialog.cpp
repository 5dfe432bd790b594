#include "platform/ui/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/qt_text.h"

namespace ui {

Dialog::Dialog(const DialogTemplate& tmpl, QWidget* parent) : QDialog(parent), ControlSet(this, tmpl) {
    setWindowTitle(qs(tmpl.caption));
    setFixedSize(dialogPixelSize());
    setNotifyHandler([this](int id, Notify code) { dispatch(id, code); });
}

Dialog::~Dialog() = default;

void Dialog::initDialog() {
    ended_ = false;
    endCode_ = 0;
    if (initialized_) return;
    initialized_ = true;
    onInitDialog();
}

void Dialog::endDialog(int code) {
    ended_ = true;
    endCode_ = code;
    QDialog::done(code);  // ends exec(), or hides a modeless dialog
}

void Dialog::showModeless() {
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    initDialog();
    // Not every window system honours the attribute (some activate every window they map): the
    // window the user was working in gets the keyboard back, with the same control focused.
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focused = QApplication::focusWidget();
    show();
    if (active != nullptr && active != this && active->isVisible()) {
        active->activateWindow();
        if (focused != nullptr && focused->window() == active) focused->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool Dialog::updateData(bool save) {
    DataExchange dx(*this, save);
    doDataExchange(dx);
    return !dx.failed();
}

bool Dialog::exchangeForSelection(int listId, int& previous) {
    if (!updateData(true)) {
        setCurSel(listId, previous);
        return false;
    }
    previous = curSel(listId);
    return true;
}

void Dialog::onCommand(int id, std::function<void()> handler) {
    const std::optional<ControlKind> kind = itemKind(id);
    const bool button =
        kind == ControlKind::PushButton || kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
    if (!button && id != IDOK && id != IDCANCEL) {
        addBindingProblem(
            "template " + std::to_string(dialogTemplate().id) + ", onCommand(" + std::to_string(id) + "): " +
            (kind ? "the control is a " + std::string(controlKindName(*kind)) : "no control with this id"));
    }
    commands_[id] = std::move(handler);
}

void Dialog::onNotify(int id, Notify code, std::function<void()> handler) {
    const std::optional<ControlKind> kind = itemKind(id);
    bool fits = false;
    if (kind) {
        switch (code) {
            case Notify::Clicked:
                fits = *kind == ControlKind::PushButton || *kind == ControlKind::CheckBox ||
                       *kind == ControlKind::RadioButton;
                break;
            case Notify::EditChange:
                fits = *kind == ControlKind::Edit || *kind == ControlKind::IpAddress;
                break;
            case Notify::SelChange:
                fits = *kind == ControlKind::DropList || *kind == ControlKind::ListBox;
                break;
            case Notify::DoubleClicked:
                fits = *kind == ControlKind::ListBox;
                break;
            case Notify::DateTimeChange:
                fits = *kind == ControlKind::DatePicker || *kind == ControlKind::TimePicker;
                break;
        }
    }
    if (!fits) {
        addBindingProblem("template " + std::to_string(dialogTemplate().id) + ", onNotify(" +
                          std::to_string(id) + "): " +
                          (kind ? "the notification does not fit a " + std::string(controlKindName(*kind))
                                : "no control with this id"));
    }
    if (code == Notify::Clicked) {
        commands_[id] = std::move(handler);
    } else {
        notifications_[{id, code}] = std::move(handler);
    }
}

void Dialog::command(int id) {
    const auto it = commands_.find(id);
    if (it != commands_.end()) {
        // Copy: the handler may rebind the map entry.
        const std::function<void()> handler = it->second;
        handler();
        return;
    }
    if (id == IDOK) onOK();
    if (id == IDCANCEL) onCancel();
}

void Dialog::dispatch(int id, Notify code) {
    if (code == Notify::Clicked) {
        command(id);
        return;
    }
    const auto it = notifications_.find({id, code});
    if (it != notifications_.end()) {
        const std::function<void()> handler = it->second;
        handler();
    }
}

void Dialog::setTimer(int id, int milliseconds) {
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { fireTimer(id); });
    }
    timer->start(milliseconds);
}

void Dialog::stopTimer(int id) {
    const auto it = timers_.find(id);
    if (it != timers_.end()) it->second->stop();
}

bool Dialog::isTimerActive(int id) const {
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

bool Dialog::fireTimer(int id) {
    if (!isTimerActive(id)) return false;
    onTimer(id);
    return true;
}

bool Dialog::onInitDialog() {
    updateData(false);
    return true;
}

void Dialog::doDataExchange(DataExchange&) {}

void Dialog::onOK() {
    if (!updateData(true)) return;
    endDialog(IDOK);
}

void Dialog::onCancel() {
    endDialog(IDCANCEL);
}

void Dialog::onClose() {
    command(IDCANCEL);
}

void Dialog::onTimer(int) {}

void Dialog::accept() {
    command(IDOK);
}

void Dialog::reject() {
    command(IDCANCEL);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (enter && (mods == Qt::NoModifier || (mods == Qt::KeypadModifier && event->key() == Qt::Key_Enter))) {
        pressEnter();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dialog::pressEnter() {
    // A push button with the focus is the default one while it has it.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
        focused != nullptr && isAncestorOf(focused) && focused->isEnabled() && focused->isVisible()) {
        focused->click();
        return;
    }
    if (const int id = defaultButtonId(); id != 0) {
        if (isItemEnabled(id) && isItemVisible(id)) static_cast<QPushButton*>(item(id))->click();
        return;
    }
    // No default button: the original platform sends command 1, unless its button is unusable.
    if (!hasItem(IDOK) || (isItemEnabled(IDOK) && isItemVisible(IDOK))) command(IDOK);
}

void Dialog::closeEvent(QCloseEvent* event) {
    // The close box is a command like any other; the window closes only through endDialog.
    event->ignore();
    onClose();
}

}  // namespace ui
