// ORVA-KL-FTP: the FTP tool for the recorder of the digitizer. It keeps its site file "lg" and
// its last local folder "locdir" in its own folder. The monitor starts it from the monitor's own
// folder with the site's host, "21" and the user as arguments and the password on standard input.
#include <QApplication>
#include <string>
#include <vector>

#include "ftp-tool/ui/peltoftp_app.h"
#include "platform/protect/secret_memory.h"

int main(int argc, char* argv[]) {
    // Passwords are held from the first moment (standard input, the site file): no core dump.
    protect::keepOutOfCoreDumps();
    QApplication application(argc, argv);
    CPELTOFTPApp app(QCoreApplication::applicationDirPath().toStdString(),
                     std::vector<std::string>(argv + 1, argv + argc));
    if (!app.InitInstance()) return app.ExitInstance();
    const int result = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
