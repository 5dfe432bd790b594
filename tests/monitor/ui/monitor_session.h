// The monitor as the program wires it, for tests that drive it against the instrument simulator:
// the main frame with its session adapter connected to the frame's parts, choosing `choice` in
// the connection manager, the session document on `site` (a new document) made on that adapter,
// and the document's commands bound to the frame. The test gives the adapter the document
// (`attach`) when it has bound what else it needs.
//
// Members are built in the order they are declared and go in reverse. A test that ends cleanly
// takes them down as the program does: detach(), document.reset(), the simulator stopped,
// frame.reset().
#pragma once

#include <filesystem>
#include <memory>

#include "monitor/core/session/plenvar_doc.h"
#include "monitor/ui/document_commands.h"
#include "monitor/ui/main_frame.h"
#include "monitor/ui/plenvar_app.h"
#include "monitor/ui/session_adapter.h"

namespace testsupport {

// Settings with the application folder `root`, the logs in "log" and the data in "data" below it.
inline monitor::DocumentSettings monitorSettings(const std::filesystem::path& root) {
    monitor::DocumentSettings settings;
    settings.appFolder = root;
    settings.logFolder = root / "log";
    settings.dataFolder = root / "data";
    return settings;
}

struct MonitorSession {
    MonitorSession(const monitor::DocumentSettings& settings, const monitor::SiteLinkRecord& site,
                   monitor::ConnectionChoice choice)
        : frame(std::make_unique<CMainFrame>()) {
        connectSessionToFrame(*frame);
        adapter().setSiteChooser([choice](const monitor::ConnectionManagerRequest&) { return choice; });
        document = std::make_unique<monitor::CPlenvarDoc>(adapter(), settings);
        document->sites().push_back(std::make_unique<monitor::CQKSitelinkObj>(site));
        document->OnNewDocument();
        bindDocumentCommands(*frame, *document);
    }

    SessionAdapter& adapter() { return *frame->session(); }
    // The adapter given the document, its timers started, the commands refreshed.
    void attach() {
        adapter().setDocument(document.get());
        adapter().OnInitialUpdate();
        frame->refreshCommands();
    }
    void detach() { adapter().setDocument(nullptr); }

    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<monitor::CPlenvarDoc> document;
};

}  // namespace testsupport
