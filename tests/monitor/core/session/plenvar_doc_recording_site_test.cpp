// Choosing another site in the connection manager while recording: the recording ends while the
// site it records is still the document's current site (and the title still names it), so that
// the recorder's last header and export describe that site.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_fixture.h"

namespace monitor::testing {
namespace {

class RecordingSite : public DocumentFixture {
  protected:
    void SetUp() override {
        makeDocument();
        s1 = addSite(makeSite("S1", SiteProtocol::Client));
        s2 = addSite(makeSite("S2", SiteProtocol::Client));
        choose(s1, 2);
        link->state = 1;
        // What the recorder's stop sees of the document.
        doc->setRecorderHooks({[this] { return recording; },
                               [this] {
                                   const CQKSitelinkObj* site = doc->currentSite();
                                   stops.push_back((site != nullptr ? site->record.name : "no site") + " / " +
                                                   ui.title);
                                   recording = false;
                               },
                               {},
                               {}});
        recording = true;
    }
    // The hooks point into this fixture: the document goes first, with nothing left to stop.
    void TearDown() override {
        recording = false;
        doc.reset();
    }

    int s1 = -1;
    int s2 = -1;
    bool recording = false;
    std::vector<std::string> stops;
};

TEST_F(RecordingSite, TheStopSeesTheSiteItRecordedWhenAnotherIsChosen) {
    for (const int result : {1, 2}) {
        SCOPED_TRACE(result == 1 ? "Exit" : "Connect");
        choose(s1, 2);
        link->state = 1;
        recording = true;
        stops.clear();
        choose(s2, result);
        EXPECT_EQ(stops, std::vector<std::string>{"S1 / S1"});
        EXPECT_EQ(doc->currentSite()->record.name, "S2");
        EXPECT_EQ(ui.title, "S2");
    }
}

TEST_F(RecordingSite, NothingChosenOrTheConnectedSiteAgainKeepsRecording) {
    ui.onChooseSite = [](const ConnectionManagerRequest&) { return ConnectionChoice{0, -1, false}; };
    doc->OnConnectionManager();
    choose(s1, 2);  // the connected site: the running connection is left alone
    EXPECT_TRUE(stops.empty());
    EXPECT_TRUE(recording);
}

TEST_F(RecordingSite, ADeletedCurrentSiteEndsItsRecordingBeforeItGoes) {
    doc->StopLink();  // no link thread: the current site may be deleted
    ASSERT_TRUE(recording);
    ui.onChooseSite = [&](const ConnectionManagerRequest& request) {
        request.forgetCurrentSite();
        request.sites->erase(request.sites->begin() + s1);
        return ConnectionChoice{1, 0, false};  // S2, now first
    };
    doc->OnConnectionManager();
    EXPECT_EQ(stops, std::vector<std::string>{"S1 / S1"});
    EXPECT_EQ(doc->currentSite()->record.name, "S2");
}

}  // namespace
}  // namespace monitor::testing
