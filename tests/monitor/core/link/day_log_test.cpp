// The day log: file name and line format, appending, the ".log" fallback, control characters
// in a text, instrument text made safe (escaped, cut, session code and password masked), and the
// rate limit of repeated lines on an injected clock.
#include "monitor/core/link/day_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/day_log_lines.h"
#include "support/fifo_guard.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace monitor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testsupport::readFileBytes;
using testsupport::TempFolder;

// A local time as seconds since 1970.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(DayLog, LinesGoToTheFileOfTheLocalDayWithCrLfAndAreAppended) {
    TempFolder folder;
    const std::time_t morning = localTime(2024, 3, 7, 9, 5, 3);
    const std::time_t evening = localTime(2024, 3, 7, 23, 59, 59);
    const std::time_t nextDay = localTime(2024, 3, 8, 0, 0, 0);

    EXPECT_EQ(WriteDayLogAt(folder.path(), "Data interrupt!", "err", morning), 1);
    EXPECT_EQ(WriteDayLogAt(folder.path(), "Data restore!", "err", evening), 1);
    EXPECT_EQ(WriteDayLogAt(folder.path(), "check data error", "err", nextDay), 1);

    EXPECT_EQ(dayLogPath(folder.path(), "err", morning), folder.path() / "20240307.err");
    EXPECT_EQ(readFileBytes(folder.path() / "20240307.err"),
              "9:5:3: Data interrupt!\r\n23:59:59: Data restore!\r\n");
    EXPECT_EQ(readFileBytes(folder.path() / "20240308.err"), "0:0:0: check data error\r\n");

    // An empty extension writes the day's ".log" file.
    EXPECT_EQ(WriteDayLogAt(folder.path(), "plain", "", morning), 1);
    EXPECT_EQ(readFileBytes(folder.path() / "20240307.log"), "9:5:3: plain\r\n");
}

TEST(DayLog, AFileErrorIsSwallowedAndAControlCharacterNeverStartsANewLine) {
    TempFolder folder;
    const std::time_t t = localTime(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(WriteDayLogAt(folder.path() / "missing", "text", "err", t), 0);
    EXPECT_EQ(WriteDayLogAt(fs::path(), "text", "err", t), 0);

    EXPECT_EQ(WriteDayLogAt(folder.path(), std::string("a\r\nb\tc\x01", 7), "err", t), 1);
    EXPECT_EQ(readFileBytes(folder.path() / "20240102.err"), "3:4:5: a\\r\\nb\\tc\\x01\r\n");
}

TEST(DayLog, ALinkPlantedAsTheDaysFileIsNotFollowed) {
    TempFolder folder;
    const std::time_t when = localTime(2024, 3, 7, 9, 5, 3);
    const fs::path other = folder.path() / "other.txt";
    testsupport::writeFileBytes(other, "kept\n");
    fs::create_symlink(other, dayLogPath(folder.path(), "err", when));
    EXPECT_EQ(WriteDayLogAt(folder.path(), "Data interrupt!", "err", when), 0);
    EXPECT_EQ(readFileBytes(other), "kept\n");
}

// A day log that cannot be written is kept to be told once per log folder, naming the file and
// why; other folders are told on their own, and a folder that writes has nothing to tell.
TEST(DayLog, AFileThatCannotBeWrittenIsToldOnce) {
    TempFolder folder;
    const std::time_t when = localTime(2024, 3, 7, 9, 5, 3);
    EXPECT_EQ(WriteDayLogAt(folder.path(), "fine", "err", when), 1);
    EXPECT_EQ(takeDayLogFailure(folder.path()), std::nullopt);

    const fs::path file = dayLogPath(folder.path(), "err", when);
    fs::remove(file);
    fs::create_symlink(folder.path() / "elsewhere", file);
    EXPECT_EQ(WriteDayLogAt(folder.path(), "Data interrupt!", "err", when), 0);
    EXPECT_EQ(WriteDayLogAt(folder.path(), "Data restore!", "err", when + 1), 0);
    EXPECT_EQ(takeDayLogFailure(folder.path()),
              "日志文件" + file.string() + "不能写入（它是一个符号链接），日志将不完整。");
    EXPECT_EQ(takeDayLogFailure(folder.path()), std::nullopt);  // once
    EXPECT_EQ(WriteDayLogAt(folder.path(), "again", "err", when), 0);
    EXPECT_EQ(takeDayLogFailure(folder.path()), std::nullopt);
    EXPECT_FALSE(fs::exists(folder.path() / "elsewhere"));

    const fs::path missing = folder.path() / "missing";
    EXPECT_EQ(WriteDayLogAt(missing, "text", "err", when), 0);
    EXPECT_EQ(takeDayLogFailure(missing), "日志文件" + dayLogPath(missing, "err", when).string() +
                                              "不能写入（No such file or directory），日志将不完整。");
}

// A FIFO in the day's place: with a reader at its other end the line would go into the pipe;
// without one an open for writing would wait for ever, holding the link thread. Neither happens.
TEST(DayLog, AFifoInTheDaysPlaceIsRefusedAndNeverWaitedOn) {
    TempFolder folder;
    const std::time_t when = localTime(2024, 3, 7, 9, 5, 3);
    const fs::path file = dayLogPath(folder.path(), "err", when);
    testsupport::makeFifo(file);
    const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int written = WriteDayLogAt(folder.path(), "Data interrupt!", "err", when);
    char buffer[64];
    const ssize_t read = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    ASSERT_EQ(written, 0);
    EXPECT_EQ(read, 0);                                                        // nothing went into the pipe
    EXPECT_EQ(WriteDayLogAt(folder.path(), "Data restore!", "err", when), 0);  // no reader now
    EXPECT_EQ(takeDayLogFailure(folder.path()),
              "日志文件" + file.string() + "不能写入（它不是普通文件），日志将不完整。");
}

TEST(DayLog, InstrumentTextIsEscapedCutAndMasked) {
    struct Case {
        std::string raw;
        std::string logged;
    };
    const Case cases[] = {
        {"530 Login incorrect", "530 Login incorrect"},
        {"201 The data port is 5002 <abc>", "201 The data port is 5002 <***>"},
        {"201 The data port is 5002 <a<b>c> tail", "201 The data port is 5002 <***> tail"},
        {"201 The data port is 5002 <abc", "201 The data port is 5002 <***"},
        {"line\r\nforged: 1:2:3: Data restore!", "line\\r\\nforged: 1:2:3: Data restore!"},
        {std::string("nul\0and\x7f\xc8\xab", 10), "nul\\x00and\\x7F\\xC8\\xAB"},
        {std::string(300, 'x'), std::string(kPeerTextMaxBytes, 'x') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_EQ(escapePeerText(maskSessionCode(c.raw)), c.logged);
    }
    EXPECT_EQ(maskSecret("530 bad password s3cret (s3cret)", "s3cret"), "530 bad password *** (***)");
    EXPECT_EQ(maskSecret("no secret here", ""), "no secret here");
}

TEST(DayLog, RepeatedLinesAreWrittenAtMostOnceASecondWithACount) {
    TempFolder folder;
    auto now = std::chrono::steady_clock::time_point{} + 1000h;
    DayLog log(folder.path(), "err", [&] { return now; });

    // 500 bad frames within one second, then one a little later, then another burst.
    for (int i = 0; i < 500; ++i) {
        log.writeLimited("check data error");
        now += 1ms;
    }
    log.writeLimited("The data length error!");  // another key is not held back by the first
    now += 600ms;
    log.writeLimited("check data error");
    now += 10ms;
    log.writeLimited("check data error");
    log.write("Data interrupt!");  // unlimited lines always go out
    log.flush();

    const auto written = lines(testsupport::logText(folder.path()));
    std::vector<std::string> texts;
    for (const std::string& line : written) texts.push_back(line.substr(line.find(": ") + 2));
    const std::vector<std::string> expected = {
        "check data error",
        "The data length error!",
        "check data error (499 similar lines suppressed)",
        "Data interrupt!",
        "Suppressed 1 similar lines: check data error",
    };
    EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace monitor
