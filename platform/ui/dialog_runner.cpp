/*
 * Runs a dialog until it has an end code, through Qt's modal loop or under a script acting as the
 * user. `runModal` looks up the installed runner on each call, so a change of runner takes effect
 * with the next dialog. Both runners initialise the dialog first and do not show one that ended
 * itself while doing so.
 */
#include "platform/ui/dialog_runner.h"

#include <QApplication>
#include <QKeyEvent>

namespace ui {
namespace {

// Not owned: an installed runner must stay alive until another one, or nullptr, takes its place.
DialogRunner* installedRunner = nullptr;

}  // namespace

int ExecDialogRunner::run(Dialog& dialog) {
    dialog.initDialog();
    if (dialog.ended()) return dialog.endCode();
    dialog.exec();
    // The result of `exec()` is ignored: the code comes from `endDialog`, and a loop left without
    // it counts as cancelled.
    return dialog.ended() ? dialog.endCode() : IDCANCEL;
}

DialogRunner& dialogRunner() {
    static ExecDialogRunner execRunner;
    return installedRunner != nullptr ? *installedRunner : execRunner;
}

DialogRunner* setDialogRunner(DialogRunner* runner) {
    DialogRunner* previous = installedRunner;
    installedRunner = runner;
    return previous;
}

int runModal(Dialog& dialog) {
    return dialogRunner().run(dialog);
}

bool DialogDriver::check(bool ok) {
    if (!ok)
        reportFailure("dialog " + std::to_string(dialog_.dialogTemplate().id) + ": " + dialog_.userError());
    return ok;
}

bool DialogDriver::type(int id, std::string_view utf8) {
    return check(dialog_.userType(id, utf8));
}
bool DialogDriver::press(int id) {
    return check(dialog_.userClick(id));
}
bool DialogDriver::select(int id, int index) {
    return check(dialog_.userSelect(id, index));
}
bool DialogDriver::typeAddress(int id, const std::array<std::string_view, 4>& fields) {
    return check(dialog_.userTypeAddress(id, fields));
}
bool DialogDriver::setDateTime(int id, const QDateTime& value) {
    return check(dialog_.userSetDateTime(id, value));
}

void DialogDriver::sendKey(int key) {
    QWidget* target = QApplication::focusWidget();
    // The application's focus may be nowhere or in another window; the key then goes to the
    // dialog's own focus widget, or failing that to the dialog.
    if (target == nullptr || !dialog_.isAncestorOf(target)) target = dialog_.focusWidget();
    if (target == nullptr) target = &dialog_;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // `sendEvent` delivers before it returns, so the key works without an event loop.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void DialogDriver::pressEscape() {
    sendKey(Qt::Key_Escape);
}
void DialogDriver::pressEnter() {
    sendKey(Qt::Key_Return);
}
void DialogDriver::closeBox() {
    dialog_.close();
}

bool DialogDriver::fireTimer(int id) {
    if (dialog_.fireTimer(id)) return true;
    reportFailure("dialog " + std::to_string(dialog_.dialogTemplate().id) + ": timer " + std::to_string(id) +
                  " is not running");
    return false;
}

int ScriptedDialogRunner::run(Dialog& dialog) {
    ++runs_;
    const std::string name = "dialog " + std::to_string(dialog.dialogTemplate().id);
    dialog.initDialog();
    if (!dialog.ended()) {
        dialog.show();
        DialogDriver driver(dialog);
        if (script_) script_(driver);
    }
    // Asked after the script, and also for a dialog that ended during initialisation.
    for (const std::string& problem : dialog.bindingProblems()) reportFailure(name + ": " + problem);
    if (!dialog.ended()) {
        reportFailure(name + ": the script left the dialog open");
        // No modal loop closes this window, so it would stay visible after the run.
        dialog.hide();
        return IDCANCEL;
    }
    return dialog.endCode();
}

}  // namespace ui
