#include "monitor/ui/main_frame.h"

#include <QString>
#include <QWidget>

#include "monitor/core/monitor_strings.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    const std::string_view title = monitor::monitorString(monitor::kAppTitleString);
    setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    // The frame opens maximized.
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName("viewPlaceholder");
    setCentralWidget(placeholder);
}
