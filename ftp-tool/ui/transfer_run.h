// A transfer run with its progress dialog: the drivers the file-list view calls.
//
// `RunDownload` and `RunUpload` start the run (transfer_driver.h), show dialog 132, and keep the
// interface alive in a local event loop that polls the run every 200 ms: the worker's questions
// and boxes are shown, the status text and the progress bar follow the worker, and the dialog
// closes when the run is cancelled, finished or the connection is lost. The loop ends only once
// the worker has ended; then the run is finished (its end reported, its new files added to the
// view). When the program is asked to end during a run, the loop lets that request through: the
// run is stopped, its worker waited for, and nothing more is shown.
//
// GUI thread only. Nothing happens when a run is still going.
#pragma once

#include "ftp-tool/engine/transfer_driver.h"

class QWidget;

namespace ftptool {

void RunTransfer(TransferDriver& driver, TransferDirection direction, QWidget* parent = nullptr);

inline void RunDownload(TransferDriver& driver, QWidget* parent = nullptr) {
    RunTransfer(driver, TransferDirection::Download, parent);
}
inline void RunUpload(TransferDriver& driver, QWidget* parent = nullptr) {
    RunTransfer(driver, TransferDirection::Upload, parent);
}

}  // namespace ftptool
