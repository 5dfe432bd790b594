/*
 * Connects menu commands to the starting of outside programs: an FTP tool run with a login, and a
 * set of calculation tools run from a folder the user picks. The setup is moved into one shared
 * object that the handlers capture, so its callbacks, folder and profile are consulted when a
 * command runs, not when it is bound. Every start goes through one helper that reports failure.
 * The handlers capture the frame by reference or are held through it, so it must outlive them.
 */
#include "monitor/ui/program_launch_commands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/config/site_link_record.h"
#include "monitor/core/session/program_launch.h"
#include "monitor/ui/dialogs/ftp_login_dlg.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/monitor_menu.h"
#include "monitor/ui/monitor_profile.h"
#include "platform/process/program_launcher.h"
#include "platform/protect/secret_memory.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/message_service.h"

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Shows a message only when the start itself fails; a successful start is silent, and nothing here
// waits for a result.
void launch(const process::LaunchRequest& request) {
    if (!process::launchProgram(request)) {
        ui::messageBox(monitor::launchFailureText(request.program), ui::MessageButtons::Ok,
                       ui::MessageIcon::Default, monitor::kLaunchFailedString);
    }
}

// The menu text of a slot: its status-bar text when the string table has one.
QString slotMenuText(const monitor::ToolSlot& slot) {
    const std::string_view prompt = monitor::monitorString(slot.commandId);
    // Only the part before the first newline becomes the menu text: "Run\nTip" gives "Run".
    // Without a newline, `find` returns `npos` and the whole text is kept.
    if (!prompt.empty()) return qs(prompt.substr(0, prompt.find('\n')));
    // With no string for the command, the slot number makes the name: slot 3 becomes "计算程序3".
    return QStringLiteral("计算程序%1").arg(slot.slot);
}

void addToolMenu(CMainFrame& frame) {
    auto* menu = new QMenu(QStringLiteral("计算(&J)"), &frame);
    menu->setObjectName(QStringLiteral("toolMenu"));
    for (const monitor::ToolSlot& slot : monitor::kToolSlots) {
        QAction* action = frame.commandAction(slot.commandId);
        action->setText(slotMenuText(slot));
        menu->addAction(action);
    }
    menu->addSeparator();
    QAction* folder = frame.commandAction(monitor::kCmdSetToolFolder);
    folder->setText(qs(monitor::monitorString(monitor::kCmdSetToolFolder)));
    menu->addAction(folder);
    // Before the help menu, the last one.
    QMenuBar* bar = frame.menuBar();
    const QList<QAction*> menus = bar->actions();
    // On an empty bar there is no last action to insert before, and a null one makes Qt append the
    // menu.
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.back(), menu);
    frame.commands().attachMenu(menu);
}

}  // namespace

void bindProgramLaunchCommands(CMainFrame& frame, ProgramLaunchSetup setup) {
    auto shared = std::make_shared<ProgramLaunchSetup>(std::move(setup));

    frame.onCommand(monitor::kCmdStartFtp, [shared, &frame] {
        FtpLogin initial;
        // With no callback or no current site, the dialog starts from a default `FtpLogin`.
        if (const monitor::SiteLinkRecord* site = shared->currentSite ? shared->currentSite() : nullptr) {
            initial = {site->ip_addr, site->user, site->password};
        }
        std::optional<FtpLogin> login = runFtpLoginDialog(initial, &frame);
        // Wiped before the cancel test, so that this copy of the password is cleared on both
        // paths.
        protect::wipe(initial.password);
        if (!login) return;
        process::LaunchRequest request =
            monitor::ftpToolLaunch(shared->programFolder, login->address, login->user, login->password);
        protect::wipe(login->password);
        launch(request);
        protect::wipe(request.standardInput);  // the password went down the child's pipe
    });
    frame.onUpdate(monitor::kCmdStartFtp, [shared](ui::CommandUi& s) {
        s.enable(process::isExecutableFile(monitor::ftpToolPath(shared->programFolder)));
    });

    frame.onCommand(monitor::kCmdSetToolFolder, [shared, &frame] {
        ui::FileRequest request;
        request.kind = ui::FileRequest::Kind::Folder;
        const std::optional<std::string> folder = ui::fileChooser().choose(&frame, request);
        // Cancelling, or an empty choice, leaves both the folder in use and the stored one as they
        // were.
        if (!folder || folder->empty()) return;
        if (shared->setToolFolder) shared->setToolFolder(*folder);
        if (shared->profile != nullptr) {
            shared->profile->writeProfileString(MonitorProfile::kSectionConfig, MonitorProfile::kKeyCalExe,
                                                *folder);
        }
    });

    for (const monitor::ToolSlot& slot : monitor::kToolSlots) {
        const int number = slot.slot;
        frame.onCommand(slot.commandId, [shared, number] {
            // Folder and program name are looked up on each run, so a new choice applies to the
            // next start without binding again.
            const std::string folder = shared->toolFolder ? shared->toolFolder() : std::string();
            const std::string fallback = monitor::defaultToolProgram(number);
            const std::string name = shared->profile != nullptr ? shared->profile->getProfileString(
                                                                      monitor::kToolSlotSection,
                                                                      monitor::toolSlotKey(number), fallback)
                                                                : fallback;
            launch(monitor::toolSlotLaunch(folder, name));
        });
        frame.onUpdate(slot.commandId, [shared](ui::CommandUi& s) {
            // Only the folder setting is tested here, not the slot's program; a start that fails
            // is reported by `launch`.
            s.enable(shared->toolFolder && !shared->toolFolder().empty());
        });
    }
    addToolMenu(frame);
}
