// The monitor as the program wires it, for tests that drive it against the instrument simulator:
// the main frame choosing `choice` in the connection manager, the session document on `site`
// (a new document), its UI adapter, the view adapter and the document's commands bound to the
// frame. The test attaches the document to the frame when it has bound what else it needs.
//
// Members are built in the order they are declared and go in reverse. A test that ends cleanly
// takes them down as the program does: frame->attachDocument(nullptr), document.reset(), the
// simulator stopped, frame.reset().
#pragma once

#include <filesystem>
#include <memory>

#include "monitor/core/session/plenvar_doc.h"
#include "monitor/ui/document_ui_adapter.h"
#include "monitor/ui/document_view_adapter.h"
#include "monitor/ui/main_frame.h"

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
        frame->setSiteChooser([choice](const monitor::ConnectionManagerRequest&) { return choice; });
        documentUi = std::make_unique<DocumentUiAdapter>(*frame);
        document = std::make_unique<monitor::CPlenvarDoc>(*documentUi, settings);
        document->sites().push_back(std::make_unique<monitor::CQKSitelinkObj>(site));
        document->OnNewDocument();
        adapter =
            std::make_unique<DocumentViewAdapter>(*document, *frame, settings.appFolder, settings.logFolder);
        bindDocumentCommands(*frame, *document);
    }

    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<DocumentUiAdapter> documentUi;
    std::unique_ptr<monitor::CPlenvarDoc> document;
    std::unique_ptr<DocumentViewAdapter> adapter;
};

}  // namespace testsupport
