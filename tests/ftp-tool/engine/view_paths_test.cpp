// The path rules and row texts of the file-list view.
#include "ftp-tool/engine/view_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ftp-tool/engine/size_text.h"
#include "support/scoped_env.h"

namespace {

using namespace ftptool;

// Checks the pure functions behind the file-list view, with fixed inputs and no widgets. Folder
// steps up and down are plain string work, sizes turn into text and back through the same
// thousandths format, and one moment is printed in both the local and the remote style. The table
// cases name their input on failure, so a broken rule points at its row.
TEST(ViewPaths, LocalUpButtonTargets) {
    struct Case {
        const char* text;
        // No value means there is nowhere to go up to. A trailing slash is dropped before the cut:
        // "/a/b/" gives "/a", not "/a/b".
        std::optional<std::string> parent;
    };
    const Case cases[] = {
        {"/home/u/data", "/home/u"}, {"/data", "/"},  {"/", std::nullopt},        {"桌面", std::nullopt},
        {"", std::nullopt},          {"/a/b/", "/a"}, {"relative", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(localParentFolder(c.text), c.parent);
    }
    EXPECT_EQ(localFolderFromText("桌面", "/home/u/Desktop"), "/home/u/Desktop");
    EXPECT_EQ(localFolderFromText("/tmp", "/home/u/Desktop"), "/tmp");
    EXPECT_EQ(withTrailingSeparator("/tmp"), "/tmp/");
    EXPECT_EQ(withTrailingSeparator("/"), "/");
}

TEST(ViewPaths, RemoteDoubleClickAndUpButton) {
    EXPECT_EQ(remoteChildFolder("/", "evt").pattern, "/evt/*");
    EXPECT_EQ(remoteChildFolder("/", "evt").path, "/evt");
    EXPECT_EQ(remoteChildFolder("/evt", "2021").pattern, "/evt/2021/*");
    EXPECT_EQ(remoteChildFolder("/evt", "2021").path, "/evt/2021");

    EXPECT_TRUE(remoteParentFolder("/").toRoot);
    EXPECT_TRUE(remoteParentFolder("/evt").toRoot);
    EXPECT_FALSE(remoteParentFolder("/evt/2021").toRoot);
    EXPECT_EQ(remoteParentFolder("/evt/2021").parent, "/evt");
    EXPECT_EQ(remoteParentFolder("evt").parent, "");
}

// A plain match of the first characters, case-sensitive and with no folder boundary: "/ctnx" asks,
// "/CTN" and "ctn" do not.
TEST(ViewPaths, DownloadOptionsAreAskedForCtnAndEvtPaths) {
    const std::pair<const char*, bool> cases[] = {
        {"/ctn", true},  {"/evt/2021/a.dat", true}, {"/ctnx", true},
        {"/CTN", false}, {"/log/a", false},         {"/ev", false},
        {"ctn", false},
    };
    for (const auto& [path, asks] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(asksDownloadOptions(path), asks);
    }
}

TEST(ViewPaths, SizeTextsAndExpectedSizes) {
    const std::pair<std::uint64_t, const char*> texts[] = {
        {1234, "1.234"}, {999, "0.999"}, {0, "0.000"}, {20000001, "20000.002"}, {123456789, "123456.789"},
    };
    // 20000001 bytes reads 20000.002 because single-precision floats near 20000 are 1/512 apart:
    // 20000.001 becomes 20000.00195.
    for (const auto& [bytes, text] : texts) EXPECT_EQ(sizeText(bytes), text);
    EXPECT_EQ(expectedSizeFromText("1.234"), 1234);
    EXPECT_EQ(expectedSizeFromText("0.999"), 999);
    EXPECT_EQ(expectedSizeFromText(""), 0);  // a folder row
    EXPECT_EQ(expectedSizeFromText("x"), 0);
    EXPECT_EQ(expectedSizeFromText("-1"), 0);
}

TEST(ViewPaths, TimeTexts) {
    // The zone must be UTC before the texts are made, as timegm below reads the fields as UTC.
    testsupport::ScopedEnvVar tz("TZ", "UTC");
    ::tzset();
    std::tm t{};
    t.tm_year = 121;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    const std::time_t time = ::timegm(&t);
    EXPECT_EQ(localTimeText(time), "2021-03-07 09:05:00");
    EXPECT_EQ(remoteTimeText(time), "2021- 3- 7  9: 5: 0");
    EXPECT_EQ(remoteTimeText(std::nullopt), "  -1--1--1 -1:-1:-1");
}

}  // namespace
