/*
 * Runs the readers of model.cfg, menu.cfg and channel.cfg against real files in temporary folders,
 * then checks how the application's log and data folders are chosen and made. Most reader cases
 * are rows of one table: a row's files are written, all three readers run on the folder, and their
 * results are compared with the row. The remaining tests cover the requested channel count, files
 * that must be refused without blocking, and data folders that are empty, absolute, relative or
 * impossible to make.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "monitor/core/config/app_folders.h"
#include "monitor/core/config/channel_names.h"
#include "monitor/core/config/config_files.h"
#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "support/sparse_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testsupport::TempFolder;

// Writes a file of the program's configuration folder ("<folder>/cfg/<name>").
void writeCfg(const TempFolder& folder, const std::string& name, const std::string& bytes) {
    // Creating a folder that exists is no error, so a row can write several files into the same
    // cfg folder.
    fs::create_directories(folder.path() / "cfg");
    testsupport::writeFileBytes(folder.path() / "cfg" / name, bytes);
}

// GBK bytes of a few names, and the same names in UTF-8.
const std::string kGbkVertical = "\xB4\xB9\xD6\xB1";  // 垂直
const std::string kGbkEastWest = "\xB6\xAB\xCE\xF7";  // 东西

// The expected values of one channel entry, with the unit kind as the plain number that stands in
// channel.cfg. The names are UTF-8, as the reader returns them, even where the file holds GBK.
struct Entry {
    std::string name;
    std::int32_t unitKind;
    float factor;
};

// What a channel gets without a line in the file: CH1..CH6 count, CH7..CH12 mV, CH13 MHz.
const std::vector<Entry> kDefaults = {
    {"CH1", 0, 1.0f},  {"CH2", 0, 1.0f},  {"CH3", 0, 1.0f},         {"CH4", 0, 1.0f}, {"CH5", 0, 1.0f},
    {"CH6", 0, 1.0f},  {"CH7", 1, 1.0f},  {"CH8", 1, 1.0f},         {"CH9", 1, 1.0f}, {"CH10", 1, 1.0f},
    {"CH11", 1, 1.0f}, {"CH12", 1, 1.0f}, {"CH13", 4, 10000000.0f},
};

// The 13 entries with the first ones replaced.
std::vector<Entry> withDefaults(std::vector<Entry> first) {
    // The given entries overwrite the defaults from the front, so one given entry leaves CH2 to
    // CH13 as they are. The list must not hold more than 13 entries, as the index is not checked.
    std::vector<Entry> all = kDefaults;
    for (std::size_t i = 0; i < first.size(); ++i) all[i] = first[i];
    return all;
}

// One row of the table. A configuration file that the row does not list is absent from the folder,
// so its reader has to give its defaults.
struct ReaderCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // cfg file name, bytes
    std::int32_t modelFlag;
    std::int32_t calibrationFlag;
    std::int32_t angleSwitch;
    std::vector<Entry> channels;  // the 13 entries ReadChannelNames gives
};

// The rows separate two kinds of bad channel line. A line that cannot be parsed uses up no entry,
// so GOOD lands in entry 1 after seven bad or blank lines. A line with a bad unit or factor keeps
// its entry and name, and only the bad field takes that entry's default: "C7 9 0" gives unit 1 and
// factor 1, "C1 9 5" gives unit 0 but keeps factor 5. In the menu rows, a keyword followed by
// another keyword gets no number, yet the second is still read: "CALIBRATION TV-MODE 1" gives 0
// and 1.
std::vector<ReaderCase> readerCases() {
    return {
        {"no files: flags 0, default channels", {}, 0, 0, 0, kDefaults},
        {"model word DUVADARID", {{"model.cfg", "DUVADARID 1\r\n"}}, 1, 0, 0, kDefaults},
        {"model other word", {{"model.cfg", "OTHER 1\r\n"}}, 0, 0, 0, kDefaults},
        {"model after a blank line, LF", {{"model.cfg", "\n  \nDUVADARID 1\n"}}, 1, 0, 0, kDefaults},
        {"model number missing", {{"model.cfg", "DUVADARID\r\n1\r\n"}}, 0, 0, 0, kDefaults},
        {"menu with both tokens", {{"menu.cfg", "CALIBRATION 1\r\nTV-MODE 1\r\n"}}, 0, 1, 1, kDefaults},
        {"menu tokens among others, any non-zero calibration is 1",
         {{"menu.cfg", "MENU A 3\nCALIBRATION 7 TV-MODE 2\n"}},
         0,
         1,
         2,
         kDefaults},
        {"menu keyword without a number",
         {{"menu.cfg", "CALIBRATION TV-MODE 1\r\nCALIBRATION\r\n"}},
         0,
         0,
         1,
         kDefaults},
        {"menu calibration 0", {{"menu.cfg", "CALIBRATION 0\r\nTV-MODE 0\r\n"}}, 0, 0, 0, kDefaults},
        {"channel: two CR LF lines for 13 entries, GBK names read as UTF-8",
         {{"channel.cfg", kGbkVertical + " 3 2.5\r\n" + kGbkEastWest + " 2 0.25\r\n"}},
         0,
         0,
         0,
         withDefaults({{"垂直", 3, 2.5f}, {"东西", 2, 0.25f}})},
        {"channel: LF lines, no line end at the end",
         {{"channel.cfg", "UD 1 400\nEW 1 400\nNS 1 400"}},
         0,
         0,
         0,
         withDefaults({{"UD", 1, 400.0f}, {"EW", 1, 400.0f}, {"NS", 1, 400.0f}})},
        {"channel: malformed and blank lines take no entry",
         {{"channel.cfg",
           "name abc 1\r\nonlyname\r\n\r\nA 1 2 extra\r\nB 1 x\r\nN 1 nan\r\n   \r\nGOOD 3 2.5\r\n1.5 0 "
           "1\r\n"}},
         0,
         0,
         0,
         withDefaults({{"GOOD", 3, 2.5f}, {"1.5", 0, 1.0f}})},
        {"channel: unit kind out of range and factor <= 0 take that entry's default",
         {{"channel.cfg",
           "C1 9 5\nC2 -1 5\nC3 0 0\nC4 0 -3\nC5 0 1e50\nC6 0 1e-50\nC7 9 0\nC8 4 1\n"
           "C9 1 1\nC10 1 1\nC11 1 1\nC12 1 1\nC13 5 0\n"}},
         0,
         0,
         0,
         {{"C1", 0, 5.0f},
          {"C2", 0, 5.0f},
          {"C3", 0, 1.0f},
          {"C4", 0, 1.0f},
          {"C5", 0, 1.0f},
          {"C6", 0, 1.0f},
          {"C7", 1, 1.0f},
          {"C8", 4, 1.0f},
          {"C9", 1, 1.0f},
          {"C10", 1, 1.0f},
          {"C11", 1, 1.0f},
          {"C12", 1, 1.0f},
          {"C13", 4, 10000000.0f}}},
        {"channel: a factor so small that a display bound overflows a float takes the default",
         {{"channel.cfg", "A 2 1.4e-45\r\nB 3 1e-31\r\nC 3 1e-20\r\n"}},
         0,
         0,
         0,
         withDefaults({{"A", 2, 1.0f}, {"B", 3, 1.0f}, {"C", 3, 1e-20f}})},
        {"channel: 40-byte names are cut to 19 bytes on a character boundary",
         {{"channel.cfg",
           std::string(40, 'N') + " 0 1\r\n" +
               [] {
                   // The limit counts the GBK bytes of the file, not the UTF-8 bytes of the
                   // result. Nine characters take 18 bytes and a tenth would need 20, so nine
                   // remain. In the next line the leading A shifts the pairs: 1 + 9 * 2 is exactly
                   // 19, so nine characters fit there too.
                   std::string gbk;  // 20 times 垂 (B4 B9): 40 bytes; 19 bytes would split the 10th
                   for (int i = 0; i < 20; ++i) gbk += "\xB4\xB9";
                   return gbk;
               }() +
               " 0 1\r\nA" + kGbkVertical + kGbkVertical + kGbkVertical + kGbkVertical + kGbkVertical +
               " 0 1\r\n"}},
         0,
         0,
         0,
         withDefaults({{std::string(19, 'N'), 0, 1.0f},
                       {"垂垂垂垂垂垂垂垂垂", 0, 1.0f},
                       {"A垂直垂直垂直垂直垂", 0, 1.0f}})},
        {"channel: more lines than entries, all three files at once",
         {{"model.cfg", "DUVADARID 1\r\n"},
          {"menu.cfg", "TV-MODE 3\r\n"},
          {"channel.cfg",
           [] {
               // Twenty lines for 13 entries: X14 to X20 must be ignored.
               std::string lines;
               for (int i = 1; i <= 20; ++i) lines += "X" + std::to_string(i) + " 2 3\r\n";
               return lines;
           }()}},
         1,
         0,
         3,
         {{"X1", 2, 3.0f},
          {"X2", 2, 3.0f},
          {"X3", 2, 3.0f},
          {"X4", 2, 3.0f},
          {"X5", 2, 3.0f},
          {"X6", 2, 3.0f},
          {"X7", 2, 3.0f},
          {"X8", 2, 3.0f},
          {"X9", 2, 3.0f},
          {"X10", 2, 3.0f},
          {"X11", 2, 3.0f},
          {"X12", 2, 3.0f},
          {"X13", 2, 3.0f}}},
        {"channel: a cut double-byte character and a NUL byte",
         {{"channel.cfg", "\xB4 0 1\r\nAB\0CD 1 1\r\nOK 1 2\r\n"s}},
         0,
         0,
         0,
         withDefaults({{"\xEF\xBF\xBD", 0, 1.0f}, {"OK", 1, 2.0f}})},
    };
}

TEST(ConfigReaders, TableOfFiles) {
    for (const auto& c : readerCases()) {
        SCOPED_TRACE(c.name);
        // A new folder for each row keeps the files of one row from reaching the next.
        TempFolder folder;
        for (const auto& [file, bytes] : c.files) writeCfg(folder, file, bytes);

        EXPECT_EQ(monitor::ReadModelFlag(folder.path()), c.modelFlag);
        const monitor::MenuConfig menu = monitor::ReadMenuConfig(folder.path());
        EXPECT_EQ(menu.calibrationFlag, c.calibrationFlag);
        EXPECT_EQ(menu.angleSwitch, c.angleSwitch);

        const auto channels = monitor::ReadChannelNames(folder.path(), monitor::kMonitorChannelCount);
        // This has to stop the test on a mismatch, because the loop below indexes both lists with
        // the same i.
        ASSERT_EQ(channels.size(), c.channels.size());
        for (std::size_t i = 0; i < channels.size(); ++i) {
            SCOPED_TRACE("entry " + std::to_string(i + 1));
            EXPECT_EQ(channels[i].name, c.channels[i].name);
            EXPECT_EQ(channels[i].unitKind, c.channels[i].unitKind);
            EXPECT_FLOAT_EQ(channels[i].factor, c.channels[i].factor);
        }
    }
}

TEST(ConfigReaders, ChannelCountDecidesHowManyLinesAreTaken) {
    TempFolder folder;
    writeCfg(folder, "channel.cfg", "A 1 2\r\nB 1 2\r\nC 1 2\r\n");
    // Two entries are asked for although the file has three lines, so the line for C is left
    // unread.
    const auto three = monitor::ReadChannelNames(folder.path(), 2);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[1].name, "B");
    EXPECT_TRUE(monitor::ReadChannelNames(folder.path(), 0).empty());
    const auto twenty = monitor::ReadChannelNames(folder.path(), 20);
    ASSERT_EQ(twenty.size(), 20u);
    EXPECT_EQ(twenty[2].name, "C");
    // Entries past the last line take defaults whatever the count is. The megahertz default of
    // CH13 holds for this later entry as well.
    EXPECT_EQ(twenty[19].name, "CH20");
    EXPECT_EQ(twenty[19].unitKind, monitor::kUnitMegahertz);
}

// A FIFO planted as a configuration file (the monitor reads them as it starts): each reader
// refuses it at once, names it, and goes on as without the file. A link is followed, as the
// user may have made it on purpose; a file larger than any configuration file is refused.
TEST(ConfigReaders, AFifoOrAnOversizeFileIsRefusedAtOnceAndNamed) {
    TempFolder folder;
    fs::create_directories(folder.path() / "cfg");
    for (const char* name : {"model.cfg", "menu.cfg", "channel.cfg"}) {
        SCOPED_TRACE(name);
        const fs::path file = monitor::configFolder(folder.path()) / name;
        testsupport::makeFifo(file);
        // Opening a FIFO for reading normally blocks until a writer opens it, so a reader that
        // tried would hang the test. The guard has to be in place before the first reader runs.
        testsupport::FifoGuard guard(file);
        EXPECT_EQ(monitor::ReadModelFlag(folder.path()), 0);
        EXPECT_EQ(monitor::ReadMenuConfig(folder.path()).calibrationFlag, 0);
        EXPECT_EQ(monitor::ReadChannelNames(folder.path(), 2)[1].name, "CH2");
        // Only this direct call writes to the stream, so the text compared below is one message
        // and not those of the three readers above.
        std::ostringstream console;
        EXPECT_EQ(monitor::readConfigLines(file, console), std::nullopt);
        // The guard is ended before it is asked whether it had to free a blocked reader.
        guard.done();
        EXPECT_FALSE(guard.hadToRelease()) << "a reader waited for a writer";
        EXPECT_EQ(console.str(),
                  "configuration: " + file.string() + " is a FIFO, not a regular file; it is not read\n");
        // The path must be free again: menu.cfg is created below as a link, and that fails if the
        // name is taken.
        fs::remove(file);
    }

    const fs::path menuFile = monitor::configFolder(folder.path()) / "menu.cfg";
    // The target lies outside cfg, so the flag can only come from following the link.
    testsupport::writeFileBytes(folder.path() / "menu.real", "CALIBRATION 1\r\n");
    fs::create_symlink(folder.path() / "menu.real", menuFile);
    EXPECT_EQ(monitor::ReadMenuConfig(folder.path()).calibrationFlag, 1);

    // This removes the link and not its target; if the link stayed, the large file would be made
    // through it.
    fs::remove(menuFile);
    // One byte over the limit is the smallest size that must be refused, and a sparse file reaches
    // it without writing a megabyte.
    testsupport::makeSparseFile(menuFile, monitor::kMaxConfigFileBytes + 1);
    std::ostringstream console;
    EXPECT_EQ(monitor::readConfigLines(menuFile, console), std::nullopt);
    EXPECT_EQ(console.str(), "configuration: " + menuFile.string() + " is larger than 1048576 bytes\n");
}

TEST(AppFolders, DataFolderFromProfileOrBesideTheConfiguration) {
    TempFolder folder;
    const fs::path app = folder.path();

    // An empty profile value selects the data folder beside the configuration.
    const monitor::AppFolders standard = monitor::makeAppFolders(app, "");
    EXPECT_EQ(standard.application, app);
    EXPECT_EQ(standard.log, app / "log");
    EXPECT_EQ(standard.data, app / "data");
    EXPECT_TRUE(monitor::createAppFolders(standard));
    EXPECT_TRUE(fs::is_directory(app / "log"));
    EXPECT_TRUE(fs::is_directory(app / "data"));
    EXPECT_TRUE(monitor::createAppFolders(standard)) << "existing folders are fine";

    const fs::path elsewhere = app / "records" / "2024";
    // An absolute path is kept as it stands, while the relative "mine" in the next check is placed
    // under the application folder.
    EXPECT_EQ(monitor::makeAppFolders(app, elsewhere.string()).data, elsewhere);
    EXPECT_EQ(monitor::makeAppFolders(app, "mine").data, app / "mine");

    // A data folder that cannot be made (a file stands in its way) is no error here.
    std::ofstream(app / "blocked") << "x";
    // A regular file cannot have a folder below it, so making "blocked/data" must fail. The
    // failure comes back as false and not as an exception, which lets the caller go on.
    const monitor::AppFolders blocked = monitor::makeAppFolders(app, (app / "blocked" / "data").string());
    EXPECT_FALSE(monitor::createAppFolders(blocked));
    EXPECT_TRUE(fs::is_directory(blocked.log));
}

}  // namespace
