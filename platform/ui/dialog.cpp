/*
 * Runs a template's controls as a Qt dialog: it fills and reads them, routes the user's actions to
 * handlers and fits the window to the screen. Button clicks, accept(), reject() and the close box
 * all end in command(), which runs the registered handler or, for IDOK and IDCANCEL without one,
 * onOK() or onCancel(). Those defaults finish through endDialog(), which stores the result.
 * initDialog() loads the controls once, and the first showing may move the form into a scroll area
 * while the strip's buttons stay outside it.
 */
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "platform/ui/dialog_units.h"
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
    // The result is reset on each call, but onInitDialog() runs once, so a dialog shown again
    // keeps its control contents. The flag is set before the call so that a nested initDialog()
    // does not start it again.
    if (initialized_) return;
    initialized_ = true;
    onInitDialog();
}

void Dialog::endDialog(int code) {
    // The result is stored first because done() emits finished(), and a slot may read it.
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
    // Both are read before show(), which can change them. QPointer turns null if the widget is
    // deleted meanwhile.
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

// Saves the fields before the list moves on to another entry. The list has already changed when
// its notification arrives, so a failed save must put the old row back: going from row 2 to row 5
// with a bad field selects 2 again and `previous` stays 2. setCurSel() sends no notification, so
// this does not call the handler again.
bool Dialog::exchangeForSelection(int listId, int& previous) {
    if (!updateData(true)) {
        setCurSel(listId, previous);
        return false;
    }
    previous = curSel(listId);
    return true;
}

void Dialog::setVisible(bool visible) {
    // Fits once, on the first change from hidden to shown, and before the base class shows the
    // window, so that it appears at its final size. The parent's screen is preferred.
    if (visible && !isVisible() && !fitted_) {
        QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
        if (screen == nullptr) screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) fitToArea(clientAreaOf(screen->availableGeometry().size()));
    }
    QDialog::setVisible(visible);
}

QWidget* Dialog::formHost() {
    return form_ != nullptr ? form_ : this;
}

ButtonStrip Dialog::buttonStrip(std::vector<QWidget*>& stripButtons) const {
    std::vector<FitControl> controls;
    std::vector<std::pair<QRect, QWidget*>> buttons;
    for (const ControlTemplate& c : dialogTemplate().controls) {
        // Uses the template's rectangles, not the widgets' present places, so the result is the
        // same after buttons or form have been moved.
        const QRect rect = dluToPixels(c.rect, dialogBaseUnits());
        const bool button = c.kind == ControlKind::PushButton && c.id != kStaticId;
        controls.push_back({rect, button});
        if (button) buttons.emplace_back(rect, item(c.id));
    }
    const ButtonStrip strip = findButtonStrip(controls, dialogPixelSize());
    for (const auto& [rect, widget] : buttons) {
        // Only buttons wholly inside the strip are taken; the others stay with the form.
        if (strip.side != StripSide::None && strip.region.contains(rect) && widget != nullptr)
            stripButtons.push_back(widget);
    }
    return strip;
}

// Undoes fitToArea(), so that a new fit starts from the unscrolled layout. The buttons move back
// first, while strip_ and stripOffset_ still describe the shift.
void Dialog::unscroll() {
    if (scroll_ == nullptr) return;
    for (QWidget* button : strip_) button->move(button->pos() - stripOffset_);
    // A copy, because setParent() changes the child list during the loop.
    const QObjectList children = form_->children();
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow()) continue;
        // setParent() hides a widget, so its state is read before and restored after. isHidden()
        // is the widget's own flag; isVisible() would also be false for every child of a dialog
        // not yet shown.
        const bool hidden = w->isHidden();
        w->setParent(this);
        w->setVisible(!hidden);
    }
    // Deletes form_ too, which the scroll area owns, so the controls must have left it by now.
    delete scroll_;
    scroll_ = nullptr;
    form_ = nullptr;
    strip_.clear();
    stripOffset_ = QPoint();
    setFixedSize(naturalSize_);
}

void Dialog::fitToArea(QSize area) {
    fitted_ = true;
    unscroll();
    std::vector<QWidget*> stripButtons;
    const ButtonStrip strip = buttonStrip(stripButtons);
    // A scroll bar and, in styles that frame only the contents, the spacing beside it.
    int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
        bar += std::max(0, style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this));
    // The template's size, or what the dialog made of it (one that grows for a long text).
    const QSize natural = size();
    const DialogFit fit = fitDialog(natural, strip, area, bar);
    // Everything fits: the widgets stay direct children of the dialog and scroll_ stays null.
    if (!fit.scrolled) return;
    naturalSize_ = natural;
    // The form (every child but the strip's buttons) moves into a scroll area, keeping its
    // places, its tab order and what is shown.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("dialogForm"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    form_ = new QWidget;
    form_->setObjectName(QStringLiteral("dialogFormArea"));
    form_->setFont(font());
    form_->setFixedSize(fit.formSize);
    const QObjectList children = this->children();
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        // Child windows, such as another dialog opened from this one, are left out, since moving
        // them would turn them into part of the form.
        if (w == nullptr || w == scroll_ || w->isWindow() ||
            std::find(stripButtons.begin(), stripButtons.end(), w) != stripButtons.end())
            continue;
        const bool hidden = w->isHidden();
        w->setParent(form_);
        w->setVisible(!hidden);
    }
    scroll_->setWidget(form_);
    // Has to follow setWidget(), which switches background filling on for its widget.
    form_->setAutoFillBackground(false);
    scroll_->setGeometry(fit.formArea);
    // Puts the scroll area beneath the strip's buttons, which remain its siblings.
    scroll_->lower();
    strip_ = stripButtons;
    stripOffset_ = fit.stripOffset;
    for (QWidget* button : strip_) button->move(button->pos() + stripOffset_);
    setFixedSize(fit.size);
}

void Dialog::onCommand(int id, std::function<void()> handler) {
    const std::optional<ControlKind> kind = itemKind(id);
    const bool button =
        kind == ControlKind::PushButton || kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
    // IDOK and IDCANCEL need no button, because Enter, Escape and the close box send them as well.
    // For other ids the problem is recorded, yet the handler is still stored.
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
    // Clicks share the map of onCommand(), so whichever of the two registers last for an id
    // replaces the other.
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
        // A registered handler replaces the default: one for IDOK has to call onOK() or
        // endDialog() itself if the dialog is to close.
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
    // A reference into the map, null for a new id. The timer is created and connected once; a
    // later call restarts it with the new interval and adds no second connection.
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
    // Timeouts and direct calls share this path, so onTimer() is not run for a stopped or unknown
    // timer, and false reports that.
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
    // A failed save keeps the dialog open, with the exchange having moved the focus to the failing
    // control.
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

// Overrides QDialog's direct closing, so that the IDOK handler or onOK() decides whether the
// dialog ends. reject(), which QDialog calls for Escape, does the same with IDCANCEL.
void Dialog::accept() {
    command(IDOK);
}

void Dialog::reject() {
    command(IDCANCEL);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // The keypad's Enter arrives with KeypadModifier set, so that one modifier is accepted for it.
    // Enter with Ctrl, Shift or Alt goes on to QDialog.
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
        // An unusable default button swallows Enter; IDOK is not tried in its place.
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
