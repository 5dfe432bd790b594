// The one QApplication of a Qt test program, made on first use on the offscreen platform (unless
// another platform was asked for) and kept until the program ends, as in the monitor. Main
// thread only. For programs that build the application themselves in a test (the monitor's
// start-up, the view); support/qt_test_app.h is the environment the dialog tests use instead.
#pragma once

#include <QApplication>

namespace testsupport {

inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "qt_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = qApp != nullptr ? qApp : new QApplication(argc, argv);
    return *app;
}

// The first member of a fixture that holds widgets: the application exists before them.
struct QtAppGuard {
    QtAppGuard() { qtApp(); }
};

}  // namespace testsupport
