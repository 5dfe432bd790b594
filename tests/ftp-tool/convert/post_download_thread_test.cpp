// The conversion of a downloaded file into the output folder's EVT, SAC and ASC files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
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

// A continuous-record file of `seconds` one-second packets, `channels` channels at `rate`; the
// packet `damaged` (0-based), when there is one, is timed far beyond the file.
void writeCtn(const fs::path& path, int rate, int seconds, int channels = 3, int damaged = -1) {
    testsupport::CtnFileSpec spec;
    spec.rate = rate;
    spec.channels = channels;
    auto bytes = testsupport::ctnHead(spec);
    for (int s = 0; s < seconds; ++s) {
        testsupport::CtnPacketSpec p;
        p.time = s == damaged ? 0x7FFFFFF0 : kStart + s;
        for (int c = 0; c < channels; ++c) {
            std::vector<std::int32_t> samples;
            for (int x = 0; x < rate; ++x) samples.push_back(s * 1000 + c * 100 + x);
            p.samples.push_back(samples);
        }
        testsupport::append(bytes, testsupport::ctnPacket(p));
    }
    testsupport::writeFileBytes(path, bytes);
}

// The options of a run that writes the chosen outputs into `out`.
ftptool::ConvertOptions outputs(const fs::path& out, bool evt, bool text, bool sac) {
    ftptool::ConvertOptions options;
    options.convertEvt = evt;
    options.convertText = text;
    options.convertSac = sac;
    options.outputFolder = out.string();
    return options;
}

ftptool::ConvertOptions allOutputs(const fs::path& out) {
    return outputs(out, true, true, true);
}

// Every file below `folder` with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (fs::is_symlink(e.symlink_status())) {
            out[fs::relative(e.path(), folder).string()] = "-> " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            out[fs::relative(e.path(), folder).string()] = testsupport::readFileBytes(e.path());
        }
    }
    return out;
}

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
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
        ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out));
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
        result = ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out));
    }
    EXPECT_FALSE(result.ok);
    ASSERT_FALSE(result.messages.empty());
    EXPECT_NE(result.messages[0].find("转换文件/ctn/abc.dat失败"), std::string::npos) << result.message();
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
    const auto result = ftptool::ConvertDownloadedFile({"/evt/2024/e.1.bin", dir.path() / "e.1.bin"},
                                                       outputs(out, false, true, false));
    EXPECT_TRUE(result.ok) << result.message();
    EXPECT_TRUE(fs::is_regular_file(out / "EVT" / "e.1.evt"));
    EXPECT_TRUE(fs::is_directory(out / "SAC"));
    EXPECT_TRUE(fs::is_empty(out / "SAC"));
    EXPECT_TRUE(testsupport::readFileBytes(out / "ASC" / "e.1_002.txt")
                    .ends_with("     5\r\n     6\r\n    11\r\n    12\r\n"));

    // No option: nothing at all.
    fs::remove_all(out);
    fs::create_directory(out);
    const auto none = ftptool::ConvertDownloadedFile({"/evt/e.bin", dir.path() / "e.1.bin"},
                                                     outputs(out, false, false, false));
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
        ftptool::ConvertDownloadedFile({"/ctn/abc", dir.path() / "abc"}, allOutputs(dir.path()));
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
        ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out));
    EXPECT_FALSE(bad.ok);
    ASSERT_EQ(bad.messages.size(), 1u) << bad.message();
    EXPECT_NE(bad.messages[0].find("转换文件/ctn/abc.dat失败！！！"), std::string::npos) << bad.message();
    EXPECT_NE(bad.messages[0].find("KOVRA"), std::string::npos) << bad.message();
    EXPECT_TRUE(fs::is_empty(out / "ASC"));
    EXPECT_TRUE(fs::is_empty(out / "SAC"));

    // A file from another folder: not converted, and the older event file is not exported.
    const auto other =
        ftptool::ConvertDownloadedFile({"/log/abc.dat", dir.path() / "abc.dat"}, allOutputs(out));
    EXPECT_TRUE(other.ok);
    ASSERT_EQ(other.messages.size(), 1u);
    EXPECT_EQ(other.messages[0], "文件/log/abc.dat不在ctn或evt目录中，未转换！！！");
    EXPECT_TRUE(fs::is_empty(out / "ASC"));

    // A name that would leave the folders.
    const auto escape = ftptool::ConvertDownloadedFile({"/ctn/..", dir.path() / "abc.dat"}, allOutputs(out));
    EXPECT_FALSE(escape.ok);
    EXPECT_NE(escape.message().find("不能用作本地文件名"), std::string::npos) << escape.message();
}

TEST(PostDownloadConversion, OutputFolderProblemsAreReported) {
    testsupport::TempFolder dir;
    writeCtn(dir.path() / "abc.dat", 2, 2);

    const auto missing = ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"},
                                                        allOutputs(dir.path() / "nowhere"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message().find("不能建立目录"), std::string::npos) << missing.message();
    EXPECT_NE(missing.message().find("转换文件/ctn/abc.dat失败"), std::string::npos) << missing.message();

    // SAC is a file, not a folder: the SAC step fails, the text files are still written.
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    testsupport::writeFileBytes(out / "SAC", "in the way");
    const auto noSac =
        ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out));
    EXPECT_FALSE(noSac.ok);
    EXPECT_NE(noSac.message().find("不能写入SAC文件" + (out / "SAC" / "abc_*.sac").string()),
              std::string::npos)
        << noSac.message();
    EXPECT_TRUE(fs::is_regular_file(out / "ASC" / "abc_002.txt"));
}

// A conversion that cannot write keeps every earlier output of the name byte for byte: an event
// file that does not fit leaves them all; text files that do not fit leave the earlier text files
// beside the new event and SAC files. No temporary file stays behind.
TEST(PostDownloadConversion, EarlierOutputsSurviveAFailedWriteByteIdentical) {
    struct Case {
        const char* name;
        rlim_t limit;        // the largest file that can be written
        const char* failed;  // the failed step's line begins so
        bool newEvent;       // the event and SAC files are the new ones
    };
    // One channel at 100 samples per second for 60 s: the event file holds 36,948 bytes, each SAC
    // file 24,632, each text file more than 48,000.
    const Case cases[] = {
        {"the event file does not fit", 20000, "转换文件/ctn/abc.dat失败，不能写入文件", false},
        {"the text files do not fit", 40000, "不能写入分道文本文件", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dir;
        const fs::path out = dir.path() / "out";
        fs::create_directory(out);
        writeCtn(dir.path() / "abc.dat", 10, 4, 1);
        ASSERT_TRUE(
            ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out)).ok);
        const auto before = filesBelow(out);
        ASSERT_EQ(before.size(), 3u);  // EVT/abc.evt, SAC/abc_000.sac, ASC/abc_000.txt

        writeCtn(dir.path() / "abc.dat", 100, 60, 1);
        ftptool::DownloadConversionResult result;
        {
            testsupport::ScopedFileSizeLimit full(c.limit);
            if (!full.active()) GTEST_SKIP() << "no file size limit here";
            result =
                ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out));
        }
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(result.messages.size(), 1u) << result.message();
        EXPECT_EQ(result.messages[0].rfind(c.failed, 0), 0u) << result.message();
        // The system's reason after the tool's words.
        EXPECT_TRUE(result.messages[0].ends_with(std::string("！！！ ") + std::strerror(EFBIG)))
            << result.message();

        const auto after = filesBelow(out);
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(after.at("ASC/abc_000.txt"), before.at("ASC/abc_000.txt"));
        for (const char* file : {"EVT/abc.evt", "SAC/abc_000.sac"}) {
            EXPECT_EQ(after.at(file) == before.at(file), !c.newEvent) << file;
        }
        if (c.newEvent) {
            formats::EventFileReader reader;
            ASSERT_TRUE(reader.open(out / "EVT" / "abc.evt").mine());
            EXPECT_EQ(reader.headerRecordCount(), 60);
        }
    }
}

// A source damaged before its first second gives nothing to convert: the earlier outputs of the
// same name stay as they were, none is replaced by an empty one, and the pane says why.
TEST(PostDownloadConversion, ASourceDamagedFromItsFirstPacketLeavesTheEarlierOutputs) {
    testsupport::TempFolder dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    writeCtn(dir.path() / "abc.dat", 10, 4, 1);
    ASSERT_TRUE(ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out)).ok);
    const auto before = filesBelow(out);
    ASSERT_EQ(before.size(), 3u);

    writeCtn(dir.path() / "abc.dat", 10, 4, 1, /*damaged*/ 0);
    const auto result =
        ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out));
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.messages.size(), 1u) << result.message();
    EXPECT_EQ(result.messages[0].rfind("转换文件/ctn/abc.dat失败！！！ ", 0), 0u) << result.message();
    EXPECT_TRUE(holds(result.messages[0], "packet 1 has the time")) << result.message();
    EXPECT_EQ(filesBelow(out), before);
}

// Links planted at the outputs' names, as another user of a shared output folder could: each is
// replaced by the new output, and what it pointed at stays byte for byte.
TEST(PostDownloadConversion, APlantedLinkIsReplacedAndItsTargetNeverWritten) {
    testsupport::TempFolder dir;
    const fs::path out = dir.path() / "out";
    for (const char* sub : {"EVT", "SAC", "ASC"}) fs::create_directories(out / sub);
    const fs::path victims = dir.path() / "victims";
    fs::create_directory(victims);
    const char* planted[] = {"EVT/abc.evt", "SAC/abc_001.sac", "ASC/abc_002.txt"};
    for (const char* name : planted) {
        const fs::path victim = victims / fs::path(name).filename();
        testsupport::writeFileBytes(victim, std::string("keep ") + name);
        fs::create_symlink(victim, out / name);
    }
    writeCtn(dir.path() / "abc.dat", 10, 4);
    const auto result =
        ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out));
    EXPECT_TRUE(result.ok) << result.message();
    for (const char* name : planted) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testsupport::readFileBytes(victims / fs::path(name).filename()),
                  std::string("keep ") + name);
        EXPECT_FALSE(fs::is_symlink(out / name));
        EXPECT_TRUE(fs::is_regular_file(out / name));
    }
    formats::EventFileReader reader;
    ASSERT_TRUE(reader.open(out / "EVT" / "abc.evt").mine());
    EXPECT_EQ(reader.headerRecordCount(), 4);
    EXPECT_EQ(lineCount(out / "ASC" / "abc_002.txt"), 3u + 40);
    EXPECT_EQ(fs::file_size(out / "SAC" / "abc_001.sac"), 632u + 4 * 40);
}

// An EVT, SAC or ASC folder that is a link is refused by name and never written into; the steps
// that do not need it still run.
TEST(PostDownloadConversion, ALinkedOutputFolderIsRefused) {
    for (const char* linked : {"EVT", "SAC", "ASC"}) {
        SCOPED_TRACE(linked);
        testsupport::TempFolder dir;
        const fs::path out = dir.path() / "out";
        const fs::path elsewhere = dir.path() / "elsewhere";
        fs::create_directories(out);
        fs::create_directories(elsewhere);
        fs::create_directory_symlink(elsewhere, out / linked);
        writeCtn(dir.path() / "abc.dat", 10, 4);
        const auto result =
            ftptool::ConvertDownloadedFile({"/ctn/abc.dat", dir.path() / "abc.dat"}, allOutputs(out));
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(result.messages.size(), 1u) << result.message();
        EXPECT_TRUE(
            holds(result.messages[0], "输出目录" + (out / linked).string() + "是符号链接，不能写入！！！"))
            << result.message();
        EXPECT_TRUE(fs::is_empty(elsewhere));
        const bool evt = std::string_view(linked) == "EVT";
        EXPECT_EQ(fs::exists(out / "EVT" / "abc.evt"), !evt);
        EXPECT_EQ(fs::exists(out / "ASC" / "abc_000.txt"), std::string_view(linked) == "SAC");
        EXPECT_EQ(fs::exists(out / "SAC" / "abc_000.sac"), std::string_view(linked) == "ASC");
    }
}

// A source damaged part-way converts what is good: a continuous record whose third packet is
// timed far outside the file, an instrument event file whose fifth record lies after its last
// second. The good seconds become the event, text and SAC files, and a line names the damage.
TEST(PostDownloadConversion, ASourceDamagedPartWayGivesTheOutputsOfItsGoodRecords) {
    testsupport::TempFolder dir;
    writeCtn(dir.path() / "ctn.dat", 10, 5, 3, 2);
    testsupport::InstrumentEventSpec spec;
    spec.rate = 2;
    spec.firstSecond = kStart;
    spec.lastSecond = kStart + 5;
    auto bytes = testsupport::instrumentEventHead(spec);
    for (int s = 0; s < 6; ++s) {
        const std::int32_t time = s == 4 ? kStart + 3600 : kStart + s;
        testsupport::append(bytes, testsupport::instrumentEventRecord(time, std::vector<std::int32_t>(6, s)));
    }
    testsupport::writeFileBytes(dir.path() / "event.bin", bytes);

    const struct {
        std::string remote;
        fs::path local;
        const char* stem;
        int good;  // seconds before the damage
        int rate;
        const char* where;
    } cases[] = {
        {"/ctn/ctn.dat", dir.path() / "ctn.dat", "ctn", 2, 10, "packet 3 has the time"},
        {"/evt/event.bin", dir.path() / "event.bin", "event", 4, 2, "record 5 has the time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        const fs::path out = dir.path() / c.stem;
        fs::create_directory(out);
        const auto result = ftptool::ConvertDownloadedFile({c.remote, c.local}, allOutputs(out));
        EXPECT_TRUE(result.ok) << result.message();
        ASSERT_EQ(result.messages.size(), 1u) << result.message();
        EXPECT_EQ(result.messages[0].rfind("文件" + c.remote + "数据不完整或已损坏，只转换了前" +
                                               std::to_string(c.good) + "秒！！！ ",
                                           0),
                  0u)
            << result.message();
        EXPECT_TRUE(holds(result.messages[0], c.where)) << result.message();

        formats::EventFileReader reader;
        ASSERT_TRUE(reader.open(out / "EVT" / (std::string(c.stem) + ".evt")).mine());
        EXPECT_EQ(reader.headerRecordCount(), c.good);
        for (int channel = 0; channel < 3; ++channel) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_%03d", c.stem, channel);
            EXPECT_EQ(lineCount(out / "ASC" / (std::string(name) + ".txt")),
                      3u + static_cast<std::size_t>(c.good * c.rate));
            EXPECT_EQ(fs::file_size(out / "SAC" / (std::string(name) + ".sac")),
                      632u + 4u * static_cast<std::size_t>(c.good * c.rate));
        }
    }
}

}  // namespace
