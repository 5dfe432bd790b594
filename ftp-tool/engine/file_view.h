// What the session and the transfer runs need of the file-list view: enabling it around a run,
// adding the files a run created to its lists, refreshing the remote list after a connect, and
// the login from the command line at start-up. The view implements it; tests record the calls.
// Interface thread only.
#pragma once

#include <string>

#include "ftp-tool/engine/transfer_result.h"

namespace ftptool {

class FileView {
  public:
    virtual ~FileView() = default;
    virtual void setEnabled(bool enabled) = 0;
    // One file a download created: a row for the result's source item, with this size text.
    virtual void AddToLocalList(const TransferResult& result, const std::string& sizeText) = 0;
    // One file an upload created.
    virtual void AddToRemoteList(const TransferResult& result, const std::string& sizeText) = 0;
    // List the remote folder again (after a connect).
    virtual void refreshRemote() = 0;
    // Log in from the program's command line, if it named a site.
    virtual void commandLineLogin() = 0;
};

}  // namespace ftptool
