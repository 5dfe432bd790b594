// The bodies of the transfer workers: each walks its run's items (a copy of the job the view set)
// while the run goes on, then ends the run (unless it was cancelled meanwhile). Each returns 0.
// Worker thread; `ui` is the worker's way to the user (worker_ui_channel.h).
#pragma once

#include "ftp-tool/engine/ftp_session.h"
#include "ftp-tool/engine/transfer_ui.h"

namespace ftptool {

// Downloads each chosen item: a folder with DownloadFolder, a file with DownloadAndConvert
// (recorded when new, converted when complete and a conversion option is set; the options go to
// the converter once, before the first item).
int DownloadThreadProc(CFtpSession& session, TransferUi& ui);

// Uploads each chosen file with UploadOneFile (recorded when new).
int UploadThreadProc(CFtpSession& session, TransferUi& ui);

}  // namespace ftptool
