// CMessageWindow: the one message window of the process, where the instrument's replies and
// events are shown as text. The reply pump appends every rendered text and shows the window;
// the query commands empty the current text first; command 32829 brings back the all text.
//
// The window (dialog 151, CReturnInfoDlg) is created on the first showing, after the
// application object exists, and then only hidden and shown again; showing does not take the
// focus from the active window. GUI thread only.
#pragma once

#include <QPointer>
#include <string_view>

#include "monitor/core/replies/message_window_text.h"

class CReturnInfoDlg;
class QWidget;

class CMessageWindow {
  public:
    CMessageWindow();
    virtual ~CMessageWindow();
    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

    // Appends to the current and the all text (the reply pump, for every non-empty text).
    void AppendText(std::string_view utf8);
    // Empties the current text; the window's contents stay until the next showing.
    void ClearCurrentText();
    // Shows the window with the current text (creating it on first use).
    void ShowMessageWindow();
    // Command 32829: the current text becomes the all text, then the window is shown.
    void OnOpenMessageWindow();

    // The main window, which the message window stays above. May be set before or after the
    // window exists.
    void setOwner(QWidget* owner);

    const monitor::MessageWindowText& text() const { return text_; }
    // The window, or nullptr before the first showing.
    CReturnInfoDlg* dialog() const;

  private:
    monitor::MessageWindowText text_;
    QPointer<CReturnInfoDlg> dialog_;
    QPointer<QWidget> owner_;
};

// The message window of the process.
CMessageWindow& theMessageWindow();
