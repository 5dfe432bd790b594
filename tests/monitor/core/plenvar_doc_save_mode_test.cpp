// Command 32780 when something cannot be done: a profile that cannot be written and data
// folders that cannot be made are told to the user, and the command does not report success.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "document_fixture.h"

namespace monitor::testing {
namespace {

namespace fs = std::filesystem;

class SaveModeFailures : public DocumentFixture {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "save_mode_test.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        temp_ = pattern;
        DocumentSettings settings;
        settings.appFolder = temp_;
        settings.dataFolder = temp_ / "data";
        makeDocument(settings);
        choose(addSite(makeSite("S1", SiteProtocol::Client)), 1);
        ui.boxes.clear();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(temp_, ec);
    }
    static void writeFile(const fs::path& path) { std::ofstream(path) << "not a folder"; }

    fs::path temp_;
};

TEST_F(SaveModeFailures, CancelledOrDoneWithoutABox) {
    EXPECT_FALSE(doc->OnSaveMode());  // cancelled
    ui.saveModeAnswer = SaveModeSettings{(temp_ / "new").string(), 1, 1};
    EXPECT_TRUE(doc->OnSaveMode());
    EXPECT_TRUE(fs::is_directory(temp_ / "new" / "S1" / "03"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SaveModeFailures, AProfileThatCannotBeWrittenIsToldAndTheValuesStillApply) {
    ui.storeSucceeds = false;
    ui.saveModeAnswer = SaveModeSettings{(temp_ / "data").string(), 1, 1};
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
    const std::vector<Case> cases = {
        {"data folder under a file", temp_ / "file", temp_ / "file" / "data", temp_ / "file" / "data", true},
        {"data folder is a file", temp_ / "plain", temp_ / "plain", temp_ / "plain", true},
        {"site folder is a file", temp_ / "d2" / "S1", temp_ / "d2", temp_ / "d2" / "S1", true},
        {"and the profile fails too", temp_ / "f3", temp_ / "f3" / "data", temp_ / "f3" / "data", false},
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
