// The interface thread's TransferUi: questions and boxes through the dialog layer's message
// service (caption: the application title), the message pane through a sink the main window
// sets. GUI thread only; the worker reaches it through its WorkerUiChannel.
#pragma once

#include <functional>
#include <string>

#include "ftp-tool/engine/transfer_ui.h"

namespace ftptool {

class QtTransferUi : public TransferUi {
  public:
    bool askYesNo(int stringId, const std::string& text) override;
    void showMessage(int stringId, const std::string& text) override;
    // Hands the line to the message pane's sink; nothing when none is set.
    void showLogMessage(const std::string& text) override;

    void setLogSink(std::function<void(const std::string&)> sink) { logSink_ = std::move(sink); }

  private:
    std::function<void(const std::string&)> logSink_;
};

}  // namespace ftptool
