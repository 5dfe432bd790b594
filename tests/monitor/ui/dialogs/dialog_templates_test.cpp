// Every dialog template of the monitor: ids unique, controls inside, and every id that a dialog
// binds, handles or touches while it opens, exchanges and closes exists with the kind it needs
// (a run under the scripted runner fails on any binding problem). Add each new dialog here.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "monitor/core/replies/message_window_text.h"
#include "monitor/core/session/site_link_record.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/connection_dlg.h"
#include "monitor/ui/dialogs/ftp_login_dlg.h"
#include "monitor/ui/dialogs/monitor_about_dlg.h"
#include "monitor/ui/dialogs/prompt_dlg.h"
#include "monitor/ui/dialogs/return_info_dlg.h"
#include "monitor/ui/dialogs/save_mode_dlg.h"
#include "platform/ui/scripted_message_service.h"
#include "support/qt_test_app.h"

namespace {

struct DialogEntry {
    const ui::DialogTemplate& (*tmpl)();
    std::function<std::unique_ptr<ui::Dialog>()> make;
};

monitor::MessageWindowText messageText;
monitor::SiteList noSites;

const DialogEntry kDialogs[] = {
    {CFtpLoginDlg::dialogTemplateData,
     [] {
         return std::make_unique<CFtpLoginDlg>(FtpLogin{"h", "u", "p"});
     }},
    {CSaveModeDlg::dialogTemplateData, [] { return std::make_unique<CSaveModeDlg>(); }},
    {CPromptDlg::dialogTemplateData, [] { return std::make_unique<CPromptDlg>("?"); }},
    {CReturnInfoDlg::dialogTemplateData, [] { return std::make_unique<CReturnInfoDlg>(messageText); }},
    {CConnectionDlg::dialogTemplateData,
     [] {
         monitor::ConnectionManagerRequest request;
         request.sites = &noSites;
         return std::make_unique<CConnectionDlg>(request, nullptr, 1);
     }},
    {CMonitorAboutDlg::dialogTemplateData, [] { return std::make_unique<CMonitorAboutDlg>(); }},
};

TEST(DialogTemplates, EveryTemplateIsSoundAndEveryDialogBindsOnlyWhatItHas) {
    monitor::installDialogLayer();
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService install(messages);
    for (const DialogEntry& entry : kDialogs) {
        const ui::DialogTemplate& tmpl = entry.tmpl();
        SCOPED_TRACE("dialog " + std::to_string(tmpl.id));
        EXPECT_EQ(ui::templateProblems(tmpl), std::vector<std::string>{});
        EXPECT_FALSE(tmpl.caption.empty());
        // Open, exchange both ways, and close: the runner reports any binding problem.
        std::unique_ptr<ui::Dialog> dlg = entry.make();
        ui::ScriptedDialogRunner runner([](ui::DialogDriver& d) {
            d.dialog().updateData(true);
            d.dialog().updateData(false);
            d.dialog().endDialog(ui::IDCANCEL);
        });
        runner.run(*dlg);
        EXPECT_TRUE(dlg->bindingProblems().empty());
    }
}

}  // namespace
