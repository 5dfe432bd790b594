#include "monitor/ui/main_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

#include "monitor/core/monitor_strings.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    const std::string_view title = monitor::monitorString(monitor::kAppTitleString);
    setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    // The frame opens maximized. Its normal size, which a session without a window manager also
    // shows, is most of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        resize(screen->availableGeometry().size() * 4 / 5);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName("viewPlaceholder");
    setCentralWidget(placeholder);
}
