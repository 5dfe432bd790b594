// A dialog built from a numbered template, with the original framework's shape:
// - `onInitDialog` when it opens (default: one data exchange into the controls);
// - a message map: `onCommand(id, handler)` for button clicks, `onNotify(id, code, handler)`
//   for other notifications; a handler runs after the control's state has changed;
// - id 1 (OK) runs `onOK` (exchange with checks, then `endDialog(IDOK)`), id 2 runs `onCancel`
//   (`endDialog(IDCANCEL)`) unless the dialog binds its own handler to them;
// - the Esc key is command 2; the caption's close box runs `onClose`, which is command 2 as well;
//   Enter presses the push button that has the focus, else the template's default button (none
//   when that one is disabled), and is command 1 in a template without a default button;
// - `endDialog` ends a modal run; on a modeless dialog it hides the window;
// - timers by id, fired by Qt in the program and by `fireTimer` in tests;
// - it opens within the screen: when the template (with the window's frame) does not fit the
//   screen's available area, its form goes into a scroll area and its button strip stays in
//   view (dialog_fit.h). It is fitted when it is first shown, to the screen of its parent (or
//   its own); `fitToArea` fits it again. Widgets a dialog adds to its form after it was first
//   shown go on `formHost()`.
//
// Dialogs run modally through a `DialogRunner` (dialog_runner.h): `exec()` in the program, a
// script in tests. Controls are reached by id through the `ControlSet` base.
// GUI thread only. Construct only after the application object exists.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/ui/control_set.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_fit.h"

class QScrollArea;
class QTimer;

namespace ui {

class Dialog : public QDialog, public ControlSet {
    Q_OBJECT
  public:
    explicit Dialog(const DialogTemplate& tmpl, QWidget* parent = nullptr);
    ~Dialog() override;

    // Runs `onInitDialog` once and clears the ended state. Runners call it before showing.
    void initDialog();
    bool initialized() const { return initialized_; }

    void endDialog(int code);
    bool ended() const { return ended_; }
    int endCode() const { return endCode_; }

    // Shows a modeless dialog (initialised on its first showing) without taking the focus from
    // the active window (which gets the keyboard back where the window system activates every
    // window it shows).
    void showModeless();

    bool updateData(bool save = true);
    // For a list's selection handler that reads the controls before it acts on the new entry:
    // runs the exchange with checks; when it fails (its message shown, the focus on the field)
    // the previous entry `previous` is selected again and the result is false. Otherwise
    // `previous` becomes the list's new selection.
    bool exchangeForSelection(int listId, int& previous);

    void onCommand(int id, std::function<void()> handler);
    void onNotify(int id, Notify code, std::function<void()> handler);
    // Runs command `id` as a click on button `id` does.
    void command(int id);

    void setTimer(int id, int milliseconds);
    void stopTimer(int id);
    bool isTimerActive(int id) const;
    // Runs `onTimer(id)` when timer `id` is set; false when it is not.
    bool fireTimer(int id);

    // Fits the dialog into a client area of `area` pixels: as the template draws it when it
    // fits, otherwise scrolled (above).
    void fitToArea(QSize area);
    bool formScrolled() const { return scroll_ != nullptr; }
    // The scroll area of a scrolled form, or nullptr.
    QScrollArea* formScrollArea() const { return scroll_; }
    // What the form's controls stand on: the dialog, or the scrolled form.
    QWidget* formHost();
    void setVisible(bool visible) override;

  protected:
    virtual bool onInitDialog();
    virtual void doDataExchange(DataExchange& dx);
    virtual void onOK();
    virtual void onCancel();
    virtual void onClose();
    virtual void onTimer(int id);

    void accept() override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void dispatch(int id, Notify code);
    void pressEnter();
    // The strip's push buttons, their template rectangles and the strip found among them.
    ButtonStrip buttonStrip(std::vector<QWidget*>& stripButtons) const;
    void unscroll();

    bool initialized_ = false;
    bool ended_ = false;
    int endCode_ = 0;
    std::map<int, std::function<void()>> commands_;
    std::map<std::pair<int, Notify>, std::function<void()>> notifications_;
    std::map<int, QTimer*> timers_;
    bool fitted_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* form_ = nullptr;
    std::vector<QWidget*> strip_;  // the strip's buttons while the form is scrolled
    QPoint stripOffset_;
    QSize naturalSize_;  // the dialog's size before its form was scrolled
};

}  // namespace ui
