#include "monitor/ui/message_window.h"

#include <QCoreApplication>

#include "monitor/ui/dialogs/return_info_dlg.h"

CMessageWindow::CMessageWindow() = default;

CMessageWindow::~CMessageWindow() {
    // Widgets may only be destroyed while the application object exists; at process exit after
    // it is gone the window is left to the system.
    if (QCoreApplication::instance() != nullptr) delete dialog_.data();
}

void CMessageWindow::AppendText(std::string_view utf8) {
    text_.appendText(utf8);
}

void CMessageWindow::ClearCurrentText() {
    text_.clearCurrentText();
}

void CMessageWindow::ShowMessageWindow() {
    if (dialog_ == nullptr) {
        dialog_ = new CReturnInfoDlg(text_, owner_.data());
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, dialog_.data(),
                         &QObject::deleteLater);
    }
    dialog_->showModeless();
    dialog_->showCurrentText();
}

void CMessageWindow::OnOpenMessageWindow() {
    text_.restoreAllText();
    ShowMessageWindow();
}

CReturnInfoDlg* CMessageWindow::dialog() const {
    return dialog_.data();
}

void CMessageWindow::setOwner(QWidget* owner) {
    owner_ = owner;
    if (dialog_ != nullptr) dialog_->setParent(owner, dialog_->windowFlags());
}

CMessageWindow& theMessageWindow() {
    static CMessageWindow window;
    return window;
}
