// Command 32780 when something cannot be done: a profile that cannot be written and data
// folders that cannot be made are told to the user, and the command does not report success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "support/temp_folder.h"

namespace monitor::testing {
namespace {

namespace fs = std::filesystem;

class SaveModeFailures : public DocumentFixture {
  protected:
    void SetUp() override {
        DocumentSettings settings;
        settings.appFolder = temp_.path();
        settings.dataFolder = temp_.path() / "data";
        makeDocument(settings);
        choose(addSite(makeSite("S1", SiteProtocol::Client)), 1);
        ui.boxes.clear();
    }
    static void writeFile(const fs::path& path) { std::ofstream(path) << "not a folder"; }

    testsupport::TempFolder temp_;
};

TEST_F(SaveModeFailures, CancelledOrDoneWithoutABox) {
    EXPECT_FALSE(doc->OnSaveMode());  // cancelled
    ui.saveModeAnswer = SaveModeSettings{(temp_.path() / "new").string(), 1, 1};
    EXPECT_TRUE(doc->OnSaveMode());
    EXPECT_TRUE(fs::is_directory(temp_.path() / "new" / "S1" / "03"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SaveModeFailures, AProfileThatCannotBeWrittenIsToldAndTheValuesStillApply) {
    ui.storeSucceeds = false;
    ui.saveModeAnswer = SaveModeSettings{(temp_.path() / "data").string(), 1, 1};
    EXPECT_FALSE(doc->OnSaveMode());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].stringId, 0);
    EXPECT_EQ(ui.boxes[0].text, kSaveModeNotStoredText);
    EXPECT_EQ(ui.stored.size(), 1u);
    EXPECT_EQ(doc->saveModeSettings(), *ui.saveModeAnswer);
}

TEST_F(SaveModeFailures, FoldersThatCannotBeMadeAreToldWithTheFolder) {
    // A file where a folder must go: in place of the data folder, or of the site's folder.
    struct Case {
        const char* name;
        fs::path blocker;  // the file that is in the way
        fs::path dataFolder;
        fs::path shown;
        bool profileWritten;
    };
    const fs::path& temp = temp_.path();
    const std::vector<Case> cases = {
        {"data folder under a file", temp / "file", temp / "file" / "data", temp / "file" / "data", true},
        {"data folder is a file", temp / "plain", temp / "plain", temp / "plain", true},
        {"site folder is a file", temp / "d2" / "S1", temp / "d2", temp / "d2" / "S1", true},
        {"and the profile fails too", temp / "f3", temp / "f3" / "data", temp / "f3" / "data", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(c.blocker.parent_path());
        writeFile(c.blocker);
        ui.boxes.clear();
        ui.storeSucceeds = c.profileWritten;
        ui.saveModeAnswer = SaveModeSettings{c.dataFolder.string(), 0, 0};
        EXPECT_FALSE(doc->OnSaveMode());
        std::vector<std::string> shown;
        for (const ShownBox& box : ui.boxes) shown.push_back(std::to_string(box.stringId) + " " + box.text);
        std::vector<std::string> expected;
        if (!c.profileWritten) expected.push_back("0 " + std::string(kSaveModeNotStoredText));
        expected.push_back("146 不能建立文件" + c.shown.string() + "!");
        EXPECT_EQ(shown, expected);
        // The choice is the user's: the recorder takes the new folder, and says so again when
        // it cannot write there.
        EXPECT_EQ(doc->settings().dataFolder, c.dataFolder);
    }
}

}  // namespace
}  // namespace monitor::testing
