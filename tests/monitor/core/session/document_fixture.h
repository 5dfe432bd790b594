// A session document wired to the scripted doubles: the UI, a link made by the document's
// factory, and a hand-moved clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document_test_doubles.h"
#include "monitor/core/session/plenvar_doc.h"
#include "support/site_records.h"

namespace monitor::testing {

// A protocol other than Client starts from the server record, which takes no user, so the user
// argument has no effect there. The counts are set last and replace whatever the helpers put in.
inline SiteLinkRecord makeSite(std::string name, SiteProtocol protocol, std::string user = "guest",
                               int chSum = 3, int sensSum = 3) {
    SiteLinkRecord r = testsupport::withFormats(
        protocol == SiteProtocol::Client
            ? testsupport::clientSiteRecord(std::move(name), "192.168.1.10", 5001, std::move(user), "secret")
            : testsupport::serverSiteRecord(std::move(name), 6001),
        {testsupport::formatEntry(1, 100, 2, 20), testsupport::formatEntry(2, 100, 2, 20),
         testsupport::formatEntry(3, 100, 2, 20)});
    r.protocol = protocol;  // also one that is neither mode
    r.ch_sum = chSum;
    r.sens_sum = sensSum;
    return r;
}

class DocumentFixture : public ::testing::Test {
  protected:
    void makeDocument(DocumentSettings settings = {}) {
        // The application folder has to be settled first, as the default data folder is derived
        // from it.
        if (settings.appFolder.empty()) settings.appFolder = "/nonexistent-monitor-folder";
        if (settings.dataFolder.empty()) settings.dataFolder = settings.appFolder / "data";
        doc = std::make_unique<CPlenvarDoc>(
            ui, std::move(settings), nullptr,
            [this]() -> std::unique_ptr<DocumentLink> {
                // Read when the document asks for a link, so a test may set refuseLink after
                // makeDocument.
                if (refuseLink) return nullptr;
                auto made = std::make_unique<ScriptedLink>(log);
                // Only a view: ownership goes to the document, and the pointer is valid as long as
                // the document keeps that link.
                link = made.get();
                return made;
            },
            [this] { return clock.now; });
        doc->OnNewDocument();
    }

    // Appends a site to the document's list and returns its index.
    int addSite(const SiteLinkRecord& record) {
        doc->sites().push_back(std::make_unique<CQKSitelinkObj>(record));
        return static_cast<int>(doc->sites().size()) - 1;
    }

    // Chooses site `index` in the connection manager with `result` (1 Exit, 2 Connect).
    void choose(int index, int result, bool activeSend = false) {
        // Captures by value, since the handler outlives this call and answers the same way until
        // the next choose.
        ui.onChooseSite = [=](const ConnectionManagerRequest&) {
            return ConnectionChoice{result, index, activeSend};
        };
        doc->OnConnectionManager();
    }

    std::vector<std::string> framesSent() const {
        std::vector<std::string> out;
        for (const auto& e : log.events) {
            // Works by exclusion: any other event in the log counts as a frame, so a new kind of
            // event must be added here. rfind with position 0 tests for a prefix.
            if (e != "clear" && e.rfind("box", 0) != 0 && e.rfind("hint", 0) != 0 && e != "start" &&
                e != "stop" && e != "connection manager" && e != "prompt") {
                out.push_back(e);
            }
        }
        return out;
    }

    // Declared before ui, which is built from it; doc stands last and is therefore destroyed
    // first, while what its callbacks use still exists.
    EventLog log;
    ScriptedDocumentUi ui{log};
    ScriptedLink* link = nullptr;
    bool refuseLink = false;
    ManualClock clock;
    std::unique_ptr<CPlenvarDoc> doc;
};

}  // namespace monitor::testing
