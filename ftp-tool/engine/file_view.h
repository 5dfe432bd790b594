// What the session and the transfer runs need of the file-list view: enabling it around a run,
// listing again the folder a run wrote into, refreshing the remote list after a connect, and the
// login from the command line at start-up. The view implements it; tests record the calls.
// Interface thread only.
#pragma once

#include "ftp-tool/engine/ftp_transfer_state.h"

namespace ftptool {

class FileView {
  public:
    virtual ~FileView() = default;
    virtual void setEnabled(bool enabled) = 0;
    // A run has ended (done, failed or cancelled): list the folder it wrote into again, the local
    // one after a download, the remote one after an upload, so that the list shows what is there.
    virtual void listAgainAfterRun(TransferDirection direction) = 0;
    // List the remote folder again (after a connect).
    virtual void refreshRemote() = 0;
    // Log in from the program's command line, if it named a site.
    virtual void commandLineLogin() = 0;
};

}  // namespace ftptool
