#include "ftp-tool/ui/connect_runner.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/protect/secret_memory.h"

namespace ftptool {

namespace {

constexpr int kPollMs = 20;

}  // namespace

bool ConnectRunner::connect(SiteLogin login) {
    const protect::WipeOnExit wipe{&login.password};
    if (connecting_) return false;
    connecting_ = true;
    session_.beginConnect();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    ftp::FtpResult result;
    std::thread worker([&] {
        result = session_.openConnection(login, [&stop] { return stop.load(); });
        done = true;
    });
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done) loop.quit();
        });
        poll.start();
        if (!done) loop.exec();
    }
    if (!done) {
        // The loop was ended from outside: the program is ending.
        stop = true;
        session_.client().wake();
    }
    worker.join();
    QApplication::restoreOverrideCursor();
    connecting_ = false;
    return session_.endConnect(login.host, result);
}

}  // namespace ftptool
