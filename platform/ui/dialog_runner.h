// Running a dialog modally: through `exec()` in the program, under a script in tests.
//
// Openers call `runModal(dialog)`, which uses the installed runner. A test installs a
// `ScriptedDialogRunner` whose script drives the dialog as a user would (types into edits,
// clicks buttons, picks list entries, presses Esc or the close box) through a `DialogDriver`,
// then reads the result and what the dialog built. The dialog's widgets are real and shown on
// the platform in use (offscreen in tests); no event loop runs, so nothing waits.
//
// A script that leaves the dialog open, a user action on a disabled, hidden or read-only
// control, and a binding problem of the dialog (a mistyped id, see ControlSet) are test
// failures: they are passed to the failure reporter (failure_reporter.h).
// GUI thread only.
#pragma once

#include <QDateTime>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/failure_reporter.h"

namespace ui {

class DialogRunner {
  public:
    virtual ~DialogRunner() = default;
    // Runs the dialog until it ends and returns its end code (IDOK, IDCANCEL, ...).
    virtual int run(Dialog& dialog) = 0;
};

// The program's runner: opens the dialog and runs its modal loop.
class ExecDialogRunner : public DialogRunner {
  public:
    int run(Dialog& dialog) override;
};

DialogRunner& dialogRunner();
// Installs `runner` (not owned) and returns the previous one; nullptr restores the default.
DialogRunner* setDialogRunner(DialogRunner* runner);
int runModal(Dialog& dialog);

// Acts on an open dialog as its user would. Each action fails (reported, returns false) on a
// control the user could not reach.
class DialogDriver {
  public:
    explicit DialogDriver(Dialog& dialog) : dialog_(dialog) {}

    bool type(int id, std::string_view utf8);
    bool press(int id);
    bool select(int id, int index);
    bool typeAddress(int id, const std::array<std::string_view, 4>& fields);
    bool setDateTime(int id, const QDateTime& value);
    void pressEscape();
    void pressEnter();
    void closeBox();
    bool fireTimer(int id);

    std::string text(int id) const { return dialog_.itemText(id); }
    int checked(int id) const { return dialog_.isDlgButtonChecked(id); }
    int selection(int id) const { return dialog_.curSel(id); }
    int focus() const { return dialog_.focusId(); }
    std::string selectedText(int id) const { return dialog_.selectedText(id); }
    bool enabled(int id) const { return dialog_.isItemEnabled(id); }
    bool visible(int id) const { return dialog_.isItemVisible(id); }
    bool ended() const { return dialog_.ended(); }

    Dialog& dialog() { return dialog_; }

  private:
    bool check(bool ok);
    void sendKey(int key);

    Dialog& dialog_;
};

class ScriptedDialogRunner : public DialogRunner {
  public:
    using Script = std::function<void(DialogDriver&)>;

    explicit ScriptedDialogRunner(Script script) : script_(std::move(script)) {}
    int run(Dialog& dialog) override;

    int runs() const { return runs_; }

  private:
    Script script_;
    int runs_ = 0;
};

// Installs a runner for a scope.
class ScopedDialogRunner {
  public:
    explicit ScopedDialogRunner(DialogRunner& runner) : previous_(setDialogRunner(&runner)) {}
    ~ScopedDialogRunner() { setDialogRunner(previous_); }
    ScopedDialogRunner(const ScopedDialogRunner&) = delete;
    ScopedDialogRunner& operator=(const ScopedDialogRunner&) = delete;

  private:
    DialogRunner* previous_;
};

}  // namespace ui
