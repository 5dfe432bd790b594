// What the FTP tool's engine needs of its user: questions, boxes and the message pane.
//
// The interface thread's implementation shows real boxes (the Qt side); tests script one. During
// a transfer run the worker reaches the user through a WorkerUiChannel (worker_ui_channel.h),
// which hands each request to the interface thread and waits for the answer.
#pragma once

#include <string>

namespace ftptool {

class TransferUi {
  public:
    virtual ~TransferUi() = default;
    // A Yes/No box with `text` (string `stringId` filled in); true for Yes.
    virtual bool askYesNo(int stringId, const std::string& text) = 0;
    // An OK box with `text`: string `stringId` filled in, or the FTP client's error text
    // (`stringId` 0). Returns when the user has closed it.
    virtual void showMessage(int stringId, const std::string& text) = 0;
    // Adds a line to the message pane. Interface thread only.
    virtual void showLogMessage(const std::string& text) = 0;
};

}  // namespace ftptool
