// SOVEK-RZ-MON: the parameter-setting and monitoring program of the seismic intensity meter.
// Command-line arguments are not used.
#include <QApplication>

#include "monitor/ui/plenvar_app.h"
#include "platform/protect/secret_memory.h"
#include "platform/ui/qt_translations.h"

int main(int argc, char* argv[]) {
    // The site list's passwords are held for the whole run: no core dump.
    protect::keepOutOfCoreDumps();
    ui::setProgramTimeLocaleEnvironment();
    QApplication application(argc, argv);
    CPlenvarApp app;
    if (!app.InitInstance()) return app.ExitInstance();
    const int result = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
