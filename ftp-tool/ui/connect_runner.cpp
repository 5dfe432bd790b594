/*
 * Lets the interface thread wait for a blocking client call without freezing. Both connect and run
 * end in runOffThread, which starts a worker, runs a local event loop until a poll finds the call
 * ended, joins the worker and returns its result. That loop still delivers events, so busy_ turns
 * away a second call arriving through them. The stop and done flags cross between the threads and
 * are therefore atomic.
 */
#include "ftp-tool/ui/connect_runner.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <memory>
#include <thread>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "platform/protect/secret_memory.h"
#include "platform/text/control_escape.h"
#include "platform/ui/qt_text.h"

namespace ftptool {

namespace {

constexpr int kPollMs = 20;

}  // namespace

std::unique_ptr<QProgressDialog> makeWaitBox(QWidget* parent, const std::string& text) {
    auto box = std::make_unique<QProgressDialog>(parent);
    box->setObjectName(QStringLiteral("waitBox"));
    auto* label = new QLabel(box.get());
    label->setTextFormat(Qt::PlainText);  // paths and names from the server are never markup
    box->setLabel(label);
    // ...nor do their line breaks, controls or bidirectional characters reorder or split the
    // tool's one line of words around them.
    box->setLabelText(ui::qs(text::escapeControls(text)));
    box->setCancelButtonText(QStringLiteral("取消"));
    box->setWindowTitle(ui::qs(ftpToolString(kAppTitleString)));
    box->setRange(0, 0);
    box->setAutoClose(false);
    box->setAutoReset(false);
    box->setWindowModality(Qt::WindowModal);
    box->hide();
    return box;
}

bool ConnectRunner::connect(SiteLogin login) {
    // Declared ahead of the busy check, so that a refused attempt wipes the password too.
    const protect::WipeOnExit wipe{&login.password};
    if (busy_) return false;
    // Only openConnection runs on the worker; beginConnect and endConnect stay on the calling
    // thread, before it starts and after it is joined.
    session_.beginConnect();
    const ftp::FtpResult result = runOffThread(
        [&](const ftp::FtpClient::StopCheck& stop) { return session_.openConnection(login, stop); }, nullptr,
        {});
    return session_.endConnect(login.host, result);
}

ftp::FtpResult ConnectRunner::run(const std::string& waitText, QWidget* parent, const Call& call) {
    if (busy_) {
        ftp::FtpResult refused;
        refused.outcome = ftp::FtpOutcome::Cancelled;
        return refused;
    }
    return runOffThread(call, parent, waitText);
}

void ConnectRunner::cancel() {
    if (!busy_) return;
    // The flag is set before the wake, so a client that wakes and asks finds it set.
    stop_ = true;
    session_.client().wake();
}

ftp::FtpResult ConnectRunner::runOffThread(const Call& call, QWidget* waitBoxParent,
                                           const std::string& waitText) {
    busy_ = true;
    // Cleared at the start rather than the end, so cancelled() still answers for the last call
    // after it has returned.
    stop_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);

    std::atomic<bool> done{false};
    ftp::FtpResult result;
    std::thread worker([&] {
        result = call([this] { return stop_.load(); });
        done = true;
    });
    {
        std::unique_ptr<QProgressDialog> box;
        QEventLoop loop;
        if (waitBoxParent != nullptr) {
            box = makeWaitBox(waitBoxParent->window(), waitText);
            QObject::connect(box.get(), &QProgressDialog::canceled, &loop, [this] { cancel(); });
        }
        QTimer showBox;
        if (box) {
            showBox.setSingleShot(true);
            QObject::connect(&showBox, &QTimer::timeout, box.get(), [&] {
                // The call may have ended since the last poll; a box shown now would only flash.
                if (!done) box->show();
            });
            showBox.start(kWaitBoxDelayMs);
        }
        QTimer poll;
        poll.setInterval(kPollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done) loop.quit();
        });
        poll.start();
        // A worker that ends between this test and exec is noticed at the next poll, about 20 ms
        // later.
        if (!done) loop.exec();
    }
    if (!done) {
        // The loop was ended from outside: the program is ending.
        stop_ = true;
        session_.client().wake();
    }
    // The worker holds references to this frame's locals, so it must end before they go; result is
    // read only after this.
    worker.join();
    QApplication::restoreOverrideCursor();
    busy_ = false;
    return result;
}

}  // namespace ftptool
