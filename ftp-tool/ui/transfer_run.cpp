/*
 * Runs one transfer behind a modeless dialog and returns only when the run is over. A timer inside
 * a local event loop polls the driver, copies its status to the dialog and leaves the loop once
 * the worker has ended.
 */
#include "ftp-tool/ui/transfer_run.h"

#include <QEventLoop>
#include <QTimer>

#include "ftp-tool/ui/message_dlg.h"

namespace ftptool {

void RunTransfer(TransferDriver& driver, TransferDirection direction, QWidget* parent) {
    if (!driver.start(direction)) return;
    // Only this function deletes the dialog; cancel only hides it.
    auto* dialog = new CMessageDlg(driver, parent);
    dialog->showModeless();
    dialog->SetStatusText("");
    dialog->progress().SetPos(0);

    QEventLoop loop;
    // The dialog owns the timer, so deleting the dialog also ends the polling. The handler
    // captures locals by reference and must not run after this function returns.
    auto* poll = new QTimer(dialog);
    poll->setObjectName("transferPoll");
    poll->setInterval(TransferDriver::kPollIntervalMs);
    QObject::connect(poll, &QTimer::timeout, &loop, [&] {
        const TransferDriver::Tick tick = driver.poll();
        if (tick.dialogOpen) {
            dialog->SetStatusText(tick.statusText);
            dialog->progress().SetPos(tick.progressPos);
        } else if (dialog->isVisible()) {
            // Hiding does not leave the loop: the worker may still be running and has to be polled
            // until it ends.
            dialog->hide();
        }
        if (tick.workerEnded) loop.quit();
    });
    poll->start();
    loop.exec();
    delete dialog;

    if (driver.workerEnded()) {
        driver.finish();
    } else {
        // The loop was ended from outside: the program is ending.
        driver.shutdown();
    }
}

}  // namespace ftptool
