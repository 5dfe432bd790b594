// The recorder fed from a channel's sample ring by hand: blocks in order, late, missing, out of
// order, duplicated and out of range; a rate change; clock jumps forward and back; the hourly
// change with its header, text export and merge; a write that fails; a recording started
// before data flows; stopping while the link is down; boxes that must not re-enter the tick.
#include "monitor/core/recorder/waveform_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/event_file_head.h"
#include "monitor/core/recorder/channel_text_export.h"
#include "platform/text/fixed_field.h"
#include "recorder_fixture.h"
#include "support/day_log_lines.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"

namespace monitor::testing {
namespace {

namespace fs = std::filesystem;

// One step of an arrival script: push a node, or fire timer 3.
struct Step {
    std::int32_t second = 0;  // relative to kT0
    int offset = 0;
    int count = 0;  // 0: fire timer 3
    int status = 0;
};
Step tickStep() {
    return {0, 0, 0, 0};
}

// What a record must hold: its code and which samples are zero ([zeroFrom, zeroTo)); filler
// marks a record of zeros.
struct Expected {
    std::int32_t code = 0;
    int zeroFrom = 0;
    int zeroTo = 0;
    bool filler = false;
};

struct ArrivalCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Expected> records;  // from the file's first second on
    StoreCounters counters;         // only the dropped counts and evictions are compared
};

// Five blocks of 20 per second at 100 samples per second.
std::vector<Step> wholeSeconds(std::int32_t first, std::int32_t last, int status = 0) {
    std::vector<Step> steps;
    for (std::int32_t t = first; t <= last; ++t) {
        for (int o = 0; o < 100; o += 20) steps.push_back({t, o, 20, status});
    }
    return steps;
}

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Step> secondWithout(std::int32_t t, int missingOffset) {
    std::vector<Step> steps;
    for (int o = 0; o < 100; o += 20) {
        if (o != missingOffset) steps.push_back({t, o, 20, 0});
    }
    return steps;
}

StoreCounters dropped(std::uint64_t bad, std::uint64_t before, std::uint64_t dup, std::uint64_t late,
                      std::uint64_t evicted) {
    StoreCounters c;
    c.badNodes = bad;
    c.beforeStart = before;
    c.duplicates = dup;
    c.tooLate = late;
    c.evicted = evicted;
    return c;
}

std::vector<ArrivalCase> arrivalCases() {
    std::vector<ArrivalCase> cases;
    cases.push_back({"in order, status of the completing block",
                     join({wholeSeconds(0, 1),
                           {{2, 0, 20, 0}, {2, 20, 20, 0}, {2, 40, 20, 0}, {2, 60, 20, 0}, {2, 80, 20, 6}}}),
                     {{0}, {0}, {6}},
                     {}});
    cases.push_back({"a block 3 s late overwrites its filler in place",
                     join({wholeSeconds(0, 0),
                           secondWithout(1, 40),
                           {tickStep()},
                           wholeSeconds(2, 4),
                           {tickStep()},
                           {{1, 40, 20, 0}}}),
                     {{0}, {0}, {0}, {0}, {0}},
                     {}});
    cases.push_back({"a block that never comes: the second keeps its samples with code 1 at the stop",
                     join({wholeSeconds(0, 0), secondWithout(1, 40), wholeSeconds(2, 3)}),
                     {{0}, {1, 40, 60}, {0}, {0}},
                     dropped(0, 0, 0, 0, 1)});
    cases.push_back({"a 10 s outage leaves 10 fillers",
                     join({wholeSeconds(0, 0), wholeSeconds(11, 11)}),
                     {{0},
                      {1, 0, 0, true},
                      {1, 0, 0, true},
                      {1, 0, 0, true},
                      {1, 0, 0, true},
                      {1, 0, 0, true},
                      {1, 0, 0, true},
                      {1, 0, 0, true},
                      {1, 0, 0, true},
                      {1, 0, 0, true},
                      {1, 0, 0, true},
                      {0}},
                     {}});
    cases.push_back({"a second whose blocks all come out of order is written whole",
                     join({wholeSeconds(0, 0),
                           {{1, 80, 20, 0},
                            {1, 60, 20, 0},
                            {1, 0, 20, 0},
                            {1, 40, 20, 0},
                            {1, 20, 20, 0},
                            tickStep(),
                            {2, 20, 20, 0},
                            {2, 0, 20, 0},
                            {2, 40, 20, 0},
                            {2, 80, 20, 0},
                            {2, 60, 20, 0}}}),
                     {{0}, {0}, {0}},
                     {}});
    cases.push_back({"duplicates: of a written second, and inside a waiting one",
                     join({wholeSeconds(0, 0),
                           {{0, 20, 20, 0}, {1, 0, 20, 0}, {1, 0, 20, 0}, {1, 10, 20, 0}},
                           {{1, 20, 20, 0}, {1, 40, 20, 0}, {1, 60, 20, 0}, {1, 80, 20, 0}},
                           {{0, 0, 100, 0}}}),
                     {{0}, {0}},
                     dropped(0, 0, 2, 0, 0)});
    cases.push_back(
        {"out-of-range nodes are dropped, the rest recorded",
         join({wholeSeconds(0, 0), {{1, 4000, 20, 0}, {1, 90, 20, 0}, {1, 0, 101, 0}}, wholeSeconds(1, 1)}),
         {{0}, {0}},
         dropped(3, 0, 0, 0, 0)});
    {
        // A whole second, then the second that shares its place in the table of written seconds
        // (256 s earlier) goes out late to free a slot; a partial repeat of the whole second is
        // still a duplicate, and its record keeps the whole second.
        ArrivalCase c{
            "a whole second is never written again with part of it", {}, {}, dropped(0, 0, 1, 0, 21)};
        c.steps.push_back({0, 0, 20, 0});
        c.steps.push_back({256, 0, 100, 0});
        for (std::int32_t t = 257; t <= 276; ++t) c.steps.push_back({t, 0, 20, 0});
        c.steps.push_back({256, 0, 20, 0});
        c.records.push_back({1, 20, 100});
        for (int i = 1; i < 256; ++i) c.records.push_back({1, 0, 0, true});
        c.records.push_back({0});
        for (int i = 257; i <= 276; ++i) c.records.push_back({1, 20, 100});
        cases.push_back(std::move(c));
    }
    return cases;
}

class RecorderArrival : public RecorderFixture {};

TEST_F(RecorderArrival, EachScriptGivesItsRecords) {
    for (const ArrivalCase& c : arrivalCases()) {
        SCOPED_TRACE(c.name);
        setUpRecorder();
        ASSERT_TRUE(recorder->Start());
        for (const Step& s : c.steps) {
            if (s.count == 0) {
                tick();
            } else {
                push(kT0 + s.second, s.offset, s.count, s.status, 100);
            }
        }
        tick();
        const StoreCounters counters = recorder->store(0)->counters();
        const fs::path path = recorder->store(0)->path();
        recorder->Stop();
        EXPECT_EQ(counters.badNodes, c.counters.badNodes);
        EXPECT_EQ(counters.duplicates, c.counters.duplicates);
        EXPECT_EQ(counters.tooLate, c.counters.tooLate);
        EXPECT_EQ(recorder->store(0)->counters().evicted, c.counters.evicted);

        const ReadBack file = readBack(path);
        EXPECT_EQ(file.start(), kT0);
        ASSERT_EQ(file.records.size(), c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            const Expected& e = c.records[i];
            const auto t = static_cast<std::int32_t>(kT0 + static_cast<std::int32_t>(i));
            EXPECT_EQ(file.records[i].stations[0].code, e.code);
            EXPECT_EQ(file.records[i].stations[0].samples,
                      e.filler ? std::vector<std::int32_t>(100, 0)
                               : expectedSamples(0, t, 100, e.zeroFrom, e.zeroTo));
        }
        TearDown();
    }
}

TEST_F(RecorderArrival, ASecondIsWrittenOnItsLastBlockAndALateOneFillsItsPlace) {
    setUpRecorder();
    ASSERT_TRUE(recorder->Start());
    push(kT0, 0, 20);
    push(kT0, 20, 20);
    push(kT0, 40, 20);
    push(kT0, 60, 20);
    tick();
    EXPECT_EQ(recorder->store(0)->recordsInFile(), 0u);
    push(kT0, 80, 20, 4);
    tick();
    EXPECT_EQ(recorder->store(0)->recordsInFile(), 1u);
    EXPECT_EQ(ui.panes[kRecorderPane], "存盘：1 ");

    // Second 1 lacks a block; second 2 puts a filler at its place, the late block replaces it.
    for (const int o : {0, 20, 60, 80}) push(kT0 + 1, o, 20);
    pushSeconds(kT0 + 2, kT0 + 2);
    tick();
    ReadBack file = readBack(recorder->store(0)->path(), true);
    ASSERT_EQ(file.records.size(), 3u);
    EXPECT_EQ(file.records[0].stations[0].code, 4);
    EXPECT_EQ(file.records[1].stations[0].code, 1);
    EXPECT_EQ(file.records[1].stations[0].samples, std::vector<std::int32_t>(100, 0));
    EXPECT_EQ(file.head.header.recordCount, 0);  // the final count comes at the close
    push(kT0 + 1, 40, 20);
    tick();
    file = readBack(recorder->store(0)->path(), true);
    EXPECT_EQ(file.records[1].stations[0].code, 0);
    EXPECT_EQ(file.records[1].stations[0].samples, expectedSamples(0, kT0 + 1, 100));
}

TEST_F(RecorderArrival, TheTwentyFirstWaitingSecondSendsTheOldestOutWithItsSamples) {
    setUpRecorder();
    ASSERT_TRUE(recorder->Start());
    for (std::int32_t t = 0; t < 21; ++t) {
        for (const int o : {0, 20, 40, 60}) push(kT0 + t, o, 20);  // the last block never comes
    }
    tick();
    ReadBack file = readBack(recorder->store(0)->path(), true);
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].stations[0].code, 1);
    EXPECT_EQ(file.records[0].stations[0].samples, expectedSamples(0, kT0, 100, 80, 100));
    // Its missing block, arriving now, has no place left: dropped and counted.
    push(kT0, 80, 20);
    tick();
    EXPECT_EQ(recorder->store(0)->counters().tooLate, 1u);
    recorder->Stop();
    file = readBack(recorder->closedFiles().at(0).path);
    ASSERT_EQ(file.records.size(), 21u);
    for (std::size_t i = 0; i < 21; ++i) EXPECT_EQ(file.records[i].stations[0].code, 1);
    EXPECT_EQ(file.records[20].stations[0].samples, expectedSamples(0, kT0 + 20, 100, 80, 100));
}

TEST_F(RecorderArrival, ARateChangeBeginsAFileAtTheNewRate) {
    setUpRecorder();
    ASSERT_TRUE(recorder->Start());
    pushSeconds(kT0, kT0 + 1);
    pushSeconds(kT0 + 2, kT0 + 3, 10, 50);
    tick();
    // A straggler at the old rate has no file any more: dropped and counted, no third file.
    push(kT0 + 1, 0, 20, 0, 100);
    pushSeconds(kT0 + 4, kT0 + 4, 10, 50);
    tick();
    EXPECT_EQ(recorder->store(0)->counters().otherRate, 1u);
    EXPECT_EQ(recorder->store(0)->counters().newTimeBases, 1u);
    recorder->Stop();
    ASSERT_EQ(recorder->closedFiles().size(), 2u);
    const ReadBack first = readBack(recorder->closedFiles()[0].path);
    const ReadBack second = readBack(recorder->closedFiles()[1].path);
    EXPECT_EQ(first.rate(), 100);
    EXPECT_EQ(first.start(), kT0);
    ASSERT_EQ(first.records.size(), 2u);
    EXPECT_EQ(first.records[1].stations[0].samples, expectedSamples(0, kT0 + 1, 100));
    EXPECT_EQ(second.rate(), 50);
    EXPECT_EQ(second.start(), kT0 + 2);
    ASSERT_EQ(second.records.size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(second.records[static_cast<std::size_t>(i)].stations[0].samples,
                  expectedSamples(0, kT0 + 2 + i, 50));
    }
}

TEST_F(RecorderArrival, AcrossTheInstrumentsRateChangeEverySampleIsInOneFileAtItsRate) {
    // The instrument comes back at 50 samples per second: its first blocks land in the old ring
    // before the document takes the new format and rebuilds the rings; the rest of that second
    // comes in the new ring. Timer 3 may or may not have read the first blocks by then.
    for (const bool tickFirst : {true, false}) {
        SCOPED_TRACE(tickFirst ? "timer 3 reads the first blocks" : "the rebuild comes first");
        setUpRecorder();
        ASSERT_TRUE(recorder->Start());
        pushSeconds(kT0, kT0 + 1);
        tick();
        push(kT0 + 2, 0, 10, 0, 50);
        push(kT0 + 2, 10, 10, 0, 50);
        if (tickFirst) tick();
        ChannelFormats formats = link->attached->formats;
        formats[0] = ChannelFormat{1, 50, 2, 10, 5};
        link->formatChange = formats;
        const BlockRing* oldRing = &ring();
        doc->OnStatusTimer();
        ASSERT_NE(&ring(), oldRing);
        for (int o = 20; o < 50; o += 10) push(kT0 + 2, o, 10, 0, 50);
        pushSeconds(kT0 + 3, kT0 + 3, 10, 50);
        tick();
        EXPECT_TRUE(recorder->recording());
        recorder->Stop();
        EXPECT_TRUE(recorderUi.boxes.empty());
        ASSERT_EQ(recorder->closedFiles().size(), 2u);
        const ReadBack before = readBack(recorder->closedFiles()[0].path);
        const ReadBack after = readBack(recorder->closedFiles()[1].path);
        EXPECT_EQ(before.rate(), 100);
        EXPECT_EQ(before.start(), kT0);
        ASSERT_EQ(before.records.size(), 2u);
        EXPECT_EQ(after.rate(), 50);
        EXPECT_EQ(after.start(), kT0 + 2);
        ASSERT_EQ(after.records.size(), 2u);
        for (std::int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(before.records[static_cast<std::size_t>(i)].stations[0].code, 0);
            EXPECT_EQ(before.records[static_cast<std::size_t>(i)].stations[0].samples,
                      expectedSamples(0, kT0 + i, 100));
            EXPECT_EQ(after.records[static_cast<std::size_t>(i)].stations[0].code, 0);
            EXPECT_EQ(after.records[static_cast<std::size_t>(i)].stations[0].samples,
                      expectedSamples(0, kT0 + 2 + i, 50));
        }
        TearDown();
    }
}

TEST_F(RecorderArrival, ClockJumpsBeginNewFilesInsteadOfHugeFillsOrLoss) {
    // Continuous mode: nothing else would end the file.
    setUpRecorder();
    ASSERT_TRUE(recorder->Start());
    pushSeconds(kT0, kT0 + 1);
    tick();
    // Forward by a day: no 86400 fillers, a new file at the new second.
    pushSeconds(kT0 + 86400, kT0 + 86401);
    tick();
    // Back by 1000 s: those seconds are kept in a file of their own.
    pushSeconds(kT0 + 85400, kT0 + 85402);
    tick();
    // A block just before that file's start (a late one, within the late window): counted.
    push(kT0 + 85399, 0, 20);
    // A gap within the bound is filled.
    pushSeconds(kT0 + 85405, kT0 + 85405);
    tick();
    EXPECT_EQ(recorder->store(0)->counters().beforeStart, 1u);
    EXPECT_EQ(recorder->store(0)->counters().newTimeBases, 2u);
    recorder->Stop();
    ASSERT_EQ(recorder->closedFiles().size(), 3u);
    const std::vector<std::pair<std::int32_t, std::size_t>> expected = {
        {kT0, 2}, {kT0 + 86400, 2}, {kT0 + 85400, 6}};
    for (std::size_t f = 0; f < 3; ++f) {
        SCOPED_TRACE("file " + std::to_string(f));
        const ReadBack file = readBack(recorder->closedFiles()[f].path);
        EXPECT_EQ(file.start(), expected[f].first);
        ASSERT_EQ(file.records.size(), expected[f].second);
        EXPECT_EQ(
            file.records.back().stations[0].samples,
            expectedSamples(0, expected[f].first + static_cast<std::int32_t>(expected[f].second) - 1, 100));
    }
    const ReadBack last = readBack(recorder->closedFiles()[2].path);
    EXPECT_EQ(last.records[3].stations[0].code, 1);
    EXPECT_EQ(last.records[3].stations[0].samples, std::vector<std::int32_t>(100, 0));
    // Every file name follows its own start second.
    EXPECT_EQ(recorder->closedFiles()[1].path.filename(), "2024030523000001.dat");
    // What was dropped is in the day log, not lost without a word.
    std::string logText;
    for (const auto& entry : fs::directory_iterator(folder.path() / "log")) {
        std::ifstream in(entry.path());
        logText.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(logText.find("recorder stream 1:"), std::string::npos);
    EXPECT_NE(logText.find("1 before the file start"), std::string::npos);
    EXPECT_NE(logText.find("2 new files for a rate change or clock step"), std::string::npos);
}

TEST_F(RecorderArrival, ForwardJumpsAreBoundedPerFileNotPerNode) {
    // Seconds of one-node data, relative to kT0, and the files (start, records) they make.
    struct Case {
        const char* name;
        std::vector<std::int32_t> seconds;
        std::vector<std::pair<std::int32_t, std::size_t>> files;
    };
    const Case cases[] = {
        {"two gaps just under the bound together", {0, 1800, 3600}, {{0, 3601}}},
        {"two gaps that together reach the bound", {0, 2000, 4000}, {{0, 2001}, {4000, 1}}},
        // Each node lies less than the bound after the one before.
        {"nodes each 3599 s ahead", {0, 3599, 7198, 10797}, {{0, 3600}, {7198, 3600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUpRecorder();
        ASSERT_TRUE(recorder->Start());
        // Each gap is an outage of the instrument that lasts as long: the clock moves with the data.
        std::int32_t previous = 0;
        for (const std::int32_t t : c.seconds) {
            clock.advance(std::chrono::seconds(t - previous));
            previous = t;
            push(kT0 + t, 0, 100);
            tick();
        }
        recorder->Stop();
        ASSERT_EQ(recorder->closedFiles().size(), c.files.size());
        for (std::size_t f = 0; f < c.files.size(); ++f) {
            SCOPED_TRACE("file " + std::to_string(f));
            const ReadBack file = readBack(recorder->closedFiles()[f].path);
            EXPECT_EQ(file.start(), kT0 + c.files[f].first);
            ASSERT_EQ(file.records.size(), c.files[f].second);
            EXPECT_EQ(
                file.records.back().stations[0].samples,
                expectedSamples(0, file.start() + static_cast<std::int32_t>(c.files[f].second) - 1, 100));
        }
        TearDown();
    }
}

TEST_F(RecorderArrival, FillersNeverOutrunTheClockButAnOutageGetsThem) {
    const fs::path channel = folder.path() / "data" / "TEST" / "01";
    const auto bytesIn = [](const fs::path& f) {
        std::uintmax_t total = 0;
        for (const auto& entry : fs::directory_iterator(f)) total += entry.file_size();
        return total;
    };
    constexpr std::uintmax_t kHead = 12708;  // one station, one channel
    constexpr std::uintmax_t kRecord = 404;  // 100 samples per second
    {
        SCOPED_TRACE("200 blocks, each almost an hour ahead of the last, in 200 s");
        setUpRecorder();
        ASSERT_TRUE(recorder->Start());
        for (std::int32_t i = 0; i <= 200; ++i) {
            clock.advance(std::chrono::seconds(1));
            push(kT0 + i * 3599, 0, 100);
            tick();
        }
        recorder->Stop();
        const std::uintmax_t files = recorder->closedFiles().size();
        // The head of each file and a record per block, and fillers only within the clock.
        const std::uintmax_t fillerSeconds = 200 + kFillerMarginSeconds;
        EXPECT_LE(bytesIn(channel), files * kHead + 201 * kRecord + fillerSeconds * kRecord);
        EXPECT_EQ(recorder->closedFiles().size(), 201u);
        const ReadBack last = readBack(recorder->closedFiles().back().path);
        EXPECT_EQ(last.start(), kT0 + 200 * 3599);
        ASSERT_EQ(last.records.size(), 1u);
        EXPECT_EQ(last.records[0].stations[0].samples, expectedSamples(0, kT0 + 200 * 3599, 100));
        // Counted, and logged once.
        const std::vector<std::string> lines = testsupport::logLines(folder.path() / "log");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("lies further ahead than the recording has run") !=
                                           std::string::npos;
                                }),
                  1);
        EXPECT_NE(testsupport::logText(folder.path() / "log").find("(200 for a jump ahead of the clock)"),
                  std::string::npos);
        TearDown();
        fs::remove_all(folder.path() / "data");
        fs::remove_all(folder.path() / "log");
    }
    {
        SCOPED_TRACE("an outage of 1000 s, then a jump of 1000 s after 100 s");
        setUpRecorder();
        ASSERT_TRUE(recorder->Start());
        push(kT0, 0, 100);
        tick();
        clock.advance(std::chrono::seconds(1000));
        push(kT0 + 1000, 0, 100);
        tick();
        clock.advance(std::chrono::seconds(100));
        push(kT0 + 2000, 0, 100);
        tick();
        recorder->Stop();
        ASSERT_EQ(recorder->closedFiles().size(), 2u);
        const ReadBack outage = readBack(recorder->closedFiles()[0].path);
        ASSERT_EQ(outage.records.size(), 1001u);
        EXPECT_EQ(outage.records[500].stations[0].code, 1);
        EXPECT_EQ(outage.records[1000].stations[0].samples, expectedSamples(0, kT0 + 1000, 100));
        EXPECT_EQ(readBack(recorder->closedFiles()[1].path).start(), kT0 + 2000);
        EXPECT_EQ(recorder->store(0)->counters().fillerBudgetJumps, 1u);
    }
}

TEST_F(RecorderArrival, APlantedLinkIsNeverWrittenThroughAndIsNamed) {
    const fs::path outside = folder.path() / "elsewhere";
    const fs::path site = folder.path() / "data" / "TEST";
    const std::string fileName = "2024030423000001.dat";
    struct Case {
        const char* name;
        fs::path planted;  // where the link stands
        fs::path target;   // what it points to
    };
    const Case cases[] = {
        {"no link: folders that everyone may write", {}, {}},
        {"a link at the next file's name", site / "01" / fileName, outside / "precious.dat"},
        {"a link to nowhere at the next file's name", site / "01" / fileName, outside / "absent.dat"},
        {"a link as the channel folder", site / "01", outside},
        {"a link as the site folder", site, outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUpRecorder();  // makes the site and channel folders
        fs::create_directories(outside);
        testsupport::writeFileBytes(outside / "precious.dat", "precious");
        // Made beforehand by another account, for everyone to write.
        for (const fs::path& f : {site, site / "01"}) ::chmod(f.c_str(), 0777);
        if (!c.planted.empty()) {
            fs::remove_all(c.planted);
            if (c.target == outside) {
                fs::create_directory_symlink(c.target, c.planted);
            } else {
                fs::create_symlink(c.target, c.planted);
            }
        }
        ASSERT_TRUE(recorder->Start());
        pushSeconds(kT0, kT0 + 1);
        tick();
        // Nothing outside the data folder changed.
        EXPECT_EQ(testsupport::readFileBytes(outside / "precious.dat"), "precious");
        std::vector<fs::path> outsideFiles;
        for (const auto& entry : fs::directory_iterator(outside)) outsideFiles.push_back(entry.path());
        EXPECT_EQ(outsideFiles, std::vector<fs::path>{outside / "precious.dat"});
        EXPECT_TRUE(recorder->recording());
        if (c.planted.empty()) {
            EXPECT_TRUE(recorderUi.boxes.empty());
            EXPECT_EQ(ui.panes[kRecorderPane], "存盘：2 ");
            recorder->Stop();
            EXPECT_EQ(readBack(site / "01" / fileName).records.size(), 2u);
        } else {
            // Refused as any file that cannot be made (the stream waits), and named.
            ASSERT_EQ(recorderUi.boxes.size(), 1u);
            EXPECT_EQ(recorderUi.boxes[0].stringId, 146);
            EXPECT_FALSE(recorder->store(0)->fileOpen());
            EXPECT_EQ(ui.panes[kRecorderPane], "存盘：0 （" + c.planted.string() + "是符号链接，拒绝写入）");
            EXPECT_NE(testsupport::logText(folder.path() / "log")
                          .find(c.planted.string() + " is a symbolic link; it is not followed"),
                      std::string::npos);
            recorder->Stop();
            EXPECT_TRUE(recorder->closedFiles().empty());
        }
        TearDown();
        fs::remove_all(folder.path() / "data");
        fs::remove_all(outside);
        recorderUi.boxes.clear();
    }
}

TEST_F(RecorderArrival, TheMergedAndTextFilesAreNotWrittenThroughALinkEither) {
    setUpRecorder(3, 100, 20, /*saveMode*/ 1, /*textExport*/ 1);
    const fs::path outside = folder.path() / "elsewhere";
    fs::create_directories(outside);
    testsupport::writeFileBytes(outside / "precious.dat", "precious");
    const fs::path site = folder.path() / "data" / "TEST";
    const fs::path merged = site / "20240304230000_00.dat";
    const fs::path text = channelTextPath(site / "01" / "2024030423000001.dat", 31073, 0);
    for (const fs::path& link : {merged, text}) fs::create_symlink(outside / "precious.dat", link);
    ASSERT_TRUE(recorder->Start());
    for (int e = 0; e < 3; ++e) pushSeconds(kT0, kT0 + 1, 20, 100, e);
    tick();
    recorder->Stop();
    EXPECT_EQ(recorder->closedFiles().size(), 3u);
    EXPECT_TRUE(recorder->mergedFiles().empty());
    EXPECT_EQ(testsupport::readFileBytes(outside / "precious.dat"), "precious");
    const std::string logged = testsupport::logText(folder.path() / "log");
    for (const fs::path& link : {merged, text}) {
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_NE(logged.find(link.string() + " is a symbolic link"), std::string::npos) << link;
    }
    // The other channels' text files are written as ever.
    EXPECT_TRUE(fs::is_regular_file(channelTextPath(site / "02" / "2024030423000002.dat", 31073, 0)));
}

TEST_F(RecorderArrival, ThePaneSaysTheRecordingWaitsForTheInstrumentUntilDataComesAgain) {
    setUpRecorder();
    ASSERT_TRUE(recorder->Start());
    pushSeconds(kT0, kT0 + 5);
    tick();
    EXPECT_EQ(ui.panes[kRecorderPane], "存盘：6 ");
    doc->OnConnectDisconnect();  // a plain disconnect: the recording goes on
    ASSERT_EQ(doc->GetLinkState(), 0);
    tick();
    EXPECT_TRUE(recorder->recording());
    EXPECT_EQ(ui.panes[kRecorderPane], "存盘：6 （等待仪器数据...）");
    doc->OnConnectDisconnect();  // connected again, but nothing has come yet
    link->state = 1;
    tick();
    EXPECT_EQ(ui.panes[kRecorderPane], "存盘：6 （等待仪器数据...）");
    pushSeconds(kT0 + 6, kT0 + 6);
    tick();
    EXPECT_EQ(ui.panes[kRecorderPane], "存盘：7 ");
    // A connected instrument between blocks is not waited for.
    tick();
    EXPECT_EQ(ui.panes[kRecorderPane], "存盘：7 ");
}

TEST_F(RecorderArrival, AnHourChangeClosesTheFilesExportsAndMergesThem) {
    setUpRecorder(3, 100, 20, /*saveMode*/ 0, /*textExport*/ 1);
    const std::int32_t t = kT0 + 3600 - 2;  // 23:59:58
    const fs::path site = folder.path() / "data" / "TEST";
    ASSERT_TRUE(recorder->Start());
    // 23:59:59 of entry 0 lacks a block until the new hour has begun.
    for (int e = 0; e < 3; ++e) {
        pushSeconds(t, t, 20, 100, e);
        for (int o = 0; o < 100; o += 20) {
            if (e != 0 || o != 40) push(t + 1, o, 20, 0, 100, e);
        }
        pushSeconds(t + 2, t + 3, 20, 100, e);
    }
    tick();
    EXPECT_EQ(ui.panes[kRecorderPane], "存盘：2 2 2 ");
    for (int e = 0; e < 3; ++e) {
        const std::string nn = "0" + std::to_string(e + 1);
        // The new hour's file is open under its own name; the old one still takes late blocks.
        EXPECT_EQ(recorder->store(static_cast<std::size_t>(e))->path(),
                  site / nn / ("20240305000000" + nn + ".dat"));
        EXPECT_TRUE(recorder->store(static_cast<std::size_t>(e))->retiredFileOpen());
    }
    push(t + 1, 40, 20);
    tick();
    EXPECT_TRUE(recorder->mergedFiles().empty());
    // A minute into the new hour the old files are closed, exported and merged.
    for (int e = 0; e < 3; ++e) pushSeconds(t + 4, t + 2 + kHourTailSeconds, 20, 100, e);
    tick();
    for (int e = 0; e < 3; ++e) {
        SCOPED_TRACE("entry " + std::to_string(e));
        const std::string nn = "0" + std::to_string(e + 1);
        EXPECT_FALSE(recorder->store(static_cast<std::size_t>(e))->retiredFileOpen());
        const ReadBack old = readBack(site / nn / ("20240304235958" + nn + ".dat"));
        EXPECT_EQ(old.head.header.recordCount, 2);
        ASSERT_EQ(old.records.size(), 2u);
        EXPECT_EQ(old.records[1].stations[0].code, 0);
        EXPECT_EQ(old.records[1].stations[0].samples, expectedSamples(e, t + 1, 100));
        EXPECT_EQ(text::readFixedField(old.head.stations[0].channels[0].componentName),
                  std::vector<std::string>({"U-D", "E-W", "N-S"})[static_cast<std::size_t>(e)]);
    }
    // Text export of the closed file: 200 lines.
    std::ifstream text(channelTextPath(site / "01" / "2024030423595801.dat", 31073, 0));
    int lines = 0;
    for (std::string line; std::getline(text, line);) ++lines;
    EXPECT_EQ(lines, 200);
    ASSERT_EQ(recorder->mergedFiles().size(), 1u);
    EXPECT_EQ(recorder->mergedFiles()[0], site / "20240304235958_00.dat");
    const ReadBack merged = readBack(recorder->mergedFiles()[0]);
    EXPECT_EQ(merged.records.size(), 2u);

    recorder->Stop();
    EXPECT_EQ(recorder->mergedFiles().size(), 2u);
    EXPECT_EQ(readBack(site / "01" / "2024030500000001.dat").head.header.recordCount, kHourTailSeconds + 1);
}

TEST_F(RecorderArrival, AFailedWriteStopsTheRecordingAndLeavesTheFileAligned) {
    setUpRecorder();
    ASSERT_TRUE(recorder->Start());
    pushSeconds(kT0, kT0 + 1);
    tick();
    const fs::path path = recorder->store(0)->path();
    ASSERT_EQ(recorder->store(0)->recordsInFile(), 2u);
    // Room for half a record more, as a full disk would leave.
    const std::uint64_t head = 12708;
    const std::uint64_t record = 404;
    pushSeconds(kT0 + 3, kT0 + 4);  // second 2 is a filler, so the write spans several records
    {
        testsupport::ScopedFileSizeLimit limit(head + 2 * record + 200);
        if (!limit.active()) GTEST_SKIP() << "cannot limit the file size";
        tick();
    }
    EXPECT_FALSE(recorder->recording());
    ASSERT_EQ(recorderUi.boxes.size(), 1u);
    EXPECT_NE(recorderUi.boxes[0].text.find(path.string()), std::string::npos);
    EXPECT_NE(recorderUi.boxes[0].text.find("已停止波形存盘"), std::string::npos);
    // No partial record or filler run is left, and the header counts what is there.
    const ReadBack file = readBack(path);
    EXPECT_EQ(file.fileLength, head + 2 * record);
    EXPECT_EQ(file.head.header.recordCount, 2);
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[1].stations[0].samples, expectedSamples(0, kT0 + 1, 100));
}

TEST_F(RecorderArrival, AFileThatCannotBeCreatedIsReportedOnceAndTheTickIsNotReentered) {
    setUpRecorder();
    // A plain file where the channel folder belongs.
    fs::remove_all(folder.path() / "data" / "TEST" / "01");
    std::ofstream(folder.path() / "data" / "TEST" / "01") << "x";
    ASSERT_TRUE(recorder->Start());
    int nested = 0;
    recorderUi.duringBox = [&] {
        ++nested;
        push(kT0 + 5, 0, 100);
        tick();  // timer 3 inside the box's loop: must do nothing
    };
    pushSeconds(kT0, kT0 + 1);
    tick();
    ASSERT_EQ(recorderUi.boxes.size(), 1u);
    EXPECT_EQ(recorderUi.boxes[0].stringId, 146);
    EXPECT_EQ(
        recorderUi.boxes[0].text,
        "不能建立文件" + (folder.path() / "data" / "TEST" / "01" / "2024030423000001.dat").string() + "!");
    EXPECT_EQ(nested, 1);
    // The nested tick took nothing; the continuous recording waits for good, no box per block.
    EXPECT_EQ(recorder->pendingBlocks(0), 1u);
    tick();
    EXPECT_EQ(recorderUi.boxes.size(), 1u);
    EXPECT_TRUE(recorder->recording());
    recorder->Stop();
    EXPECT_TRUE(recorder->closedFiles().empty());
}

TEST_F(RecorderArrival, HourlyFilesThatCannotBeCreatedAreTriedAgainAtTheNextHour) {
    setUpRecorder(1, 100, 20, /*saveMode*/ 0);
    const fs::path channel = folder.path() / "data" / "TEST" / "01";
    fs::remove_all(channel);
    std::ofstream(channel) << "x";
    ASSERT_TRUE(recorder->Start());
    const std::int32_t t = kT0 + 3600 - 2;  // 23:59:58
    pushSeconds(t, t + 1);
    tick();
    ASSERT_EQ(recorderUi.boxes.size(), 1u);
    EXPECT_EQ(recorderUi.boxes[0].stringId, 146);
    fs::remove(channel);  // the user mends it; the next hour's file can be made
    pushSeconds(t + 2, t + 3);
    tick();
    EXPECT_EQ(recorderUi.boxes.size(), 1u);
    EXPECT_TRUE(recorder->recording());
    recorder->Stop();
    ASSERT_EQ(recorder->closedFiles().size(), 1u);
    const ReadBack file = readBack(channel / "2024030500000001.dat");
    EXPECT_EQ(file.start(), kT0 + 3600);
    EXPECT_EQ(file.records.size(), 2u);
}

TEST_F(RecorderArrival, ARecordingStartedBeforeDataFlowsRecordsFromTheFirstSecondStart) {
    setUpRecorder();
    ASSERT_TRUE(recorder->Start());
    tick();
    EXPECT_FALSE(recorder->store(0)->fileOpen());
    push(kT0 - 1, 60, 20);
    push(kT0 - 1, 80, 20);
    pushSeconds(kT0, kT0 + 2);
    tick();
    recorder->Stop();
    ASSERT_EQ(recorder->closedFiles().size(), 1u);
    const ReadBack file = readBack(recorder->closedFiles()[0].path);
    EXPECT_EQ(file.start(), kT0);
    EXPECT_EQ(file.records.size(), 3u);
}

TEST_F(RecorderArrival, StartBeginsAtTheNewestSecondStartInTheRing) {
    setUpRecorder();
    pushSeconds(kT0, kT0 + 2);
    push(kT0 + 3, 0, 20);
    push(kT0 + 3, 20, 20);
    ASSERT_TRUE(recorder->Start());
    EXPECT_EQ(recorderUi.beeps, 1);
    push(kT0 + 3, 40, 20);
    push(kT0 + 3, 60, 20);
    push(kT0 + 3, 80, 20);
    tick();
    recorder->Stop();
    const ReadBack file = readBack(recorder->closedFiles().at(0).path);
    EXPECT_EQ(file.start(), kT0 + 3);
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].stations[0].samples, expectedSamples(0, kT0 + 3, 100));
}

TEST_F(RecorderArrival, TheCommandStopsWhileTheLinkIsDownAndAsksBeforeItStarts) {
    setUpRecorder();
    SaveWaveformCommandState state = recorder->commandState();
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.textId, 143);
    EXPECT_FALSE(state.checked);

    recorderUi.answerYes = false;
    recorder->OnSaveWaveform();
    ASSERT_EQ(recorderUi.questions.size(), 1u);
    EXPECT_EQ(recorderUi.questions[0].stringId, 147);
    EXPECT_NE(recorderUi.questions[0].text.find((folder.path() / "cfg" / "TEST00.cfg").string() + " "),
              std::string::npos);
    EXPECT_FALSE(recorder->recording());

    recorderUi.answerYes = true;
    recorder->OnSaveWaveform();
    ASSERT_TRUE(recorder->recording());
    pushSeconds(kT0, kT0);
    tick();
    link->state = 0;  // the link is down (reconnecting)
    state = recorder->commandState();
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.textId, 144);
    EXPECT_TRUE(state.checked);
    recorder->OnSaveWaveform();
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(readBack(recorder->closedFiles().at(0).path).head.header.recordCount, 1);
    EXPECT_FALSE(recorder->commandState().enabled);
}

TEST_F(RecorderArrival, ChoosingAnotherSiteOrClosingTheDocumentStopsTheRecordingFirst) {
    setUpRecorder();
    ASSERT_TRUE(recorder->Start());
    pushSeconds(kT0, kT0 + 1);
    tick();
    choose(addSite(makeSite("OTHER", SiteProtocol::Client)), 1);
    EXPECT_FALSE(recorder->recording());
    ASSERT_EQ(recorder->closedFiles().size(), 1u);
    EXPECT_EQ(readBack(recorder->closedFiles()[0].path).head.header.recordCount, 2);
    // A stream that never got a file has nothing to close: nothing is rewritten or merged.
    ASSERT_TRUE(recorder->Start());
    tick();
    recorder->Stop();
    EXPECT_TRUE(recorder->closedFiles().empty());
}

TEST_F(RecorderArrival, TheHeadCarriesTheSiteTheCacheAndThePerSensorFile) {
    setUpRecorder();
    doc->paramCache().stationNumber = 4321;
    doc->paramCache().latitude = 39.5f;
    doc->paramCache().longitude = 116.25f;
    doc->paramCache().elevation = 50.0f;
    fs::create_directories(folder.path() / "cfg");
    std::ofstream(folder.path() / "cfg" / "TEST00.cfg")
        << "77 STATIONCODEISFARTOOLONGFORTHEFIELD\n1.0 2.0 3.0\nTEXTI-TOOLONG 9 10\nTYPE 24 1.5\nC 3\nE 4 "
           "7.5\n"
           "5\n6\n100\n1\nUP 123.5\n1 2\n-4 2\n5 6\n";
    ASSERT_TRUE(recorder->Start());
    pushSeconds(kT0, kT0);
    tick();
    recorder->Stop();
    const ReadBack file = readBack(recorder->closedFiles().at(0).path);
    const formats::EventStationBlock& b = file.head.stations[0].block;
    EXPECT_EQ(text::readFixedField(file.head.header.siteName), "TEST");
    EXPECT_EQ(text::readFixedField(file.head.header.source), "PC");
    EXPECT_FLOAT_EQ(file.head.header.latitude, 39.5f);
    EXPECT_EQ(b.stationNumber, 4321);
    EXPECT_EQ(text::readFixedField(b.stationCode), "STATIONCODEISFARTOO");  // 19 characters
    EXPECT_EQ(text::readFixedField(b.textI), "TEXTI-T");                    // 7
    EXPECT_EQ(b.valueH, 9);
    EXPECT_EQ(b.bitsPerSample, 32);
    EXPECT_EQ(b.samplesPerSecond, 100);
    EXPECT_EQ(b.channelCount, 1);
    EXPECT_EQ(b.valueF, 5);
    EXPECT_EQ(b.valueG, 6);
    EXPECT_FLOAT_EQ(b.latitude, 39.5f);  // the cache wins over the file
    EXPECT_FLOAT_EQ(b.valueA, 1.5f);
    const formats::EventChannelBlock& c = file.head.stations[0].channels[0];
    EXPECT_EQ(text::readFixedField(c.componentName), "UP");
    EXPECT_FLOAT_EQ(c.factor, 123.5f);
    formats::EventChannelBlock expected = c;
    formats::writeRecorderResponse(expected,
                                   std::vector<formats::ResponseEntry>{{0.25f, 5.0f}, {2.0f, 6.0f}});
    EXPECT_EQ(c.responseArea, expected.responseArea);
}

}  // namespace
}  // namespace monitor::testing
