// The conversion of a downloaded file into the output folder's EVT, SAC and ASC files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/event_file_reader.h"
#include "ftp-tool/convert/post_download.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/recorder_files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
constexpr std::int32_t kStart = 1700000000;

// A continuous-record file of `seconds` one-second packets, 3 channels at `rate`.
void writeCtn(const fs::path& path, int rate, int seconds) {
    testsupport::CtnFileSpec spec;
    spec.rate = rate;
    spec.channels = 3;
    auto bytes = testsupport::ctnHead(spec);
    for (int s = 0; s < seconds; ++s) {
        testsupport::CtnPacketSpec p;
        p.time = kStart + s;
        for (int c = 0; c < 3; ++c) {
            std::vector<std::int32_t> samples;
            for (int x = 0; x < rate; ++x) samples.push_back(s * 1000 + c * 100 + x);
            p.samples.push_back(samples);
        }
        testsupport::append(bytes, testsupport::ctnPacket(p));
    }
    testsupport::writeFileBytes(path, bytes);
}

std::size_t lineCount(const fs::path& path) {
    const std::string text = testsupport::readFileBytes(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(PostDownloadConversion, ContinuousRecordFileGivesAllThreeOutputs) {
    testsupport::TempFolder dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    writeCtn(dir.path() / "abc.dat", 10, 4);
    const auto result =
        ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, out, {true, true, true});
    EXPECT_TRUE(result.ok) << result.message();
    EXPECT_TRUE(result.messages.empty()) << result.message();

    formats::EventFileReader reader;
    ASSERT_TRUE(reader.open(out / "EVT" / "abc.evt").mine());
    EXPECT_EQ(reader.headerRecordCount(), 4);
    for (const char* name : {"abc_000", "abc_001", "abc_002"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_regular_file(out / "SAC" / (std::string(name) + ".sac")));
        EXPECT_EQ(fs::file_size(out / "SAC" / (std::string(name) + ".sac")), 632u + 4 * 40);
        EXPECT_EQ(lineCount(out / "ASC" / (std::string(name) + ".txt")), 3u + 40);
    }
    const std::string text = testsupport::readFileBytes(out / "ASC" / "abc_001.txt");
    EXPECT_NE(text.find("Name: ABC Sample: 10 Length: 40\r\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("  3109\r\n")) << text;  // second 3, channel 1, sample 9
    EXPECT_EQ(result.files.size(), 4u);                 // the event file and three text files
}

TEST(PostDownloadConversion, AFullDiskLeavesNoEventFileAndNoExports) {
    testsupport::TempFolder dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    writeCtn(dir.path() / "abc.dat", 100, 60);
    ftptool::DownloadConversionResult result;
    {
        // Room for the event file's head and a few seconds, as a disk that fills up meanwhile.
        testsupport::ScopedFileSizeLimit full(40000);
        if (!full.active()) GTEST_SKIP() << "no file size limit here";
        result =
            ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, out, {true, true, true});
    }
    EXPECT_FALSE(result.ok);
    ASSERT_FALSE(result.messages.empty());
    EXPECT_NE(result.messages[0].find("conversion of /ctn/abc.dat failed"), std::string::npos)
        << result.message();
    EXPECT_FALSE(fs::exists(out / "EVT" / "abc.evt"));
    EXPECT_TRUE(fs::is_empty(out / "SAC"));
    EXPECT_TRUE(fs::is_empty(out / "ASC"));
}

TEST(PostDownloadConversion, InstrumentEventFileAndOptions) {
    testsupport::TempFolder dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    testsupport::InstrumentEventSpec spec;
    spec.rate = 2;
    spec.firstSecond = kStart;
    spec.lastSecond = kStart + 1;
    auto bytes = testsupport::instrumentEventHead(spec);
    testsupport::append(bytes, testsupport::instrumentEventRecord(kStart, {1, 2, 3, 4, 5, 6}));
    testsupport::append(bytes, testsupport::instrumentEventRecord(kStart + 1, {7, 8, 9, 10, 11, 12}));
    testsupport::writeFileBytes(dir.path() / "e.1.bin", bytes);

    // Text only: the event file is made too; the SAC folder is made but stays empty.
    const auto result = ftptool::ConvertDownloadedFile({"/evt/2024/e.1.bin", dir.path() / "e.1.bin"}, out,
                                                       {false, true, false});
    EXPECT_TRUE(result.ok) << result.message();
    EXPECT_TRUE(fs::is_regular_file(out / "EVT" / "e.1.evt"));
    EXPECT_TRUE(fs::is_directory(out / "SAC"));
    EXPECT_TRUE(fs::is_empty(out / "SAC"));
    EXPECT_TRUE(testsupport::readFileBytes(out / "ASC" / "e.1_002.txt")
                    .ends_with("     5\r\n     6\r\n    11\r\n    12\r\n"));

    // No option: nothing at all.
    fs::remove_all(out);
    fs::create_directory(out);
    const auto none = ftptool::ConvertDownloadedFile({"/evt/e.bin", dir.path() / "e.1.bin"}, out, {});
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(fs::is_empty(out));
}

TEST(PostDownloadConversion, StemIsTheNameUpToItsLastDot) {
    const struct {
        std::string name;
        std::optional<std::string> stem;
    } cases[] = {
        {"abc.dat", "abc"},
        {"a.b.c", "a.b"},
        {"abc", ""},
        {".hidden", ""},
        {"中文.dat", "中文"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"a/b.dat", std::nullopt},
        {std::string("a\0b.dat", 7), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ftptool::conversionStem(c.name), c.stem) << c.name;
}

TEST(PostDownloadConversion, NameWithoutDotGivesHiddenEventFile) {
    testsupport::TempFolder dir;
    writeCtn(dir.path() / "abc", 1, 2);
    const auto result =
        ftptool::ConvertDownloadedFile({"/ctn/abc", dir.path() / "abc"}, dir.path(), {true, true, true});
    EXPECT_TRUE(result.ok) << result.message();
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "EVT" / ".evt"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "ASC" / "_000.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "SAC" / "_002.sac"));
}

TEST(PostDownloadConversion, FailuresAreReportedAndStaleFilesNotExported) {
    testsupport::TempFolder dir;
    const fs::path out = dir.path() / "out";
    fs::create_directories(out / "EVT");
    // An event file from an earlier download of the same name.
    testsupport::writeNumberedFile(out / "EVT" / "abc.evt", testsupport::recorderHead(1, kStart), 3, 1);

    testsupport::writeFileBytes(dir.path() / "abc.dat", "not a recorder file");
    const auto bad =
        ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, out, {true, true, true});
    EXPECT_FALSE(bad.ok);
    ASSERT_EQ(bad.messages.size(), 1u) << bad.message();
    EXPECT_NE(bad.messages[0].find("conversion of /ctn/abc.dat failed"), std::string::npos) << bad.message();
    EXPECT_NE(bad.messages[0].find("KOVRA"), std::string::npos) << bad.message();
    EXPECT_TRUE(fs::is_empty(out / "ASC"));
    EXPECT_TRUE(fs::is_empty(out / "SAC"));

    // A file from another folder: not converted, and the older event file is not exported.
    const auto other =
        ftptool::ConvertDownloadedFile({"/log/abc.dat", dir.path() / "abc.dat"}, out, {true, true, true});
    EXPECT_TRUE(other.ok);
    ASSERT_EQ(other.messages.size(), 1u);
    EXPECT_NE(other.messages[0].find("only files from /ctn and /evt"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(out / "ASC"));

    // A name that would leave the folders.
    const auto escape =
        ftptool::ConvertDownloadedFile({"/ctn/..", dir.path() / "abc.dat"}, out, {true, true, true});
    EXPECT_FALSE(escape.ok);
    EXPECT_NE(escape.message().find("not a plain file name"), std::string::npos);
}

TEST(PostDownloadConversion, OutputFolderProblemsAreReported) {
    testsupport::TempFolder dir;
    writeCtn(dir.path() / "abc.dat", 2, 2);

    const auto missing = ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"},
                                                        dir.path() / "nowhere", {true, true, true});
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message().find("cannot make the folder"), std::string::npos) << missing.message();
    EXPECT_NE(missing.message().find("conversion of /ctn/abc.dat failed"), std::string::npos)
        << missing.message();

    // SAC is a file, not a folder: the SAC step fails, the text files are still written.
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    testsupport::writeFileBytes(out / "SAC", "in the way");
    const auto noSac =
        ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, out, {true, true, true});
    EXPECT_FALSE(noSac.ok);
    EXPECT_NE(noSac.message().find("SAC files of /ctn/abc.dat could not be written"), std::string::npos)
        << noSac.message();
    EXPECT_TRUE(fs::is_regular_file(out / "ASC" / "abc_002.txt"));
}

}  // namespace
