// A recorder on a session document without a link thread: the test is the rings' writer and
// pushes blocks into the channel groups' sample rings by hand, fires timer 3 by calling the
// recorder, and reads the data files back with the project's reader.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "monitor/core/link/channel_group.h"
#include "monitor/core/recorder/waveform_recorder.h"
#include "monitor/core/session/document_fixture.h"
#include "monitor/core/session/document_groups.h"
#include "support/event_files.h"
#include "support/temp_folder.h"

namespace monitor::testing {

class ScriptedRecorderUi : public RecorderUi {
  public:
    bool askYesNo(int stringId, std::string_view text) override {
        questions.push_back({stringId, std::string(text)});
        return answerYes;
    }
    void showMessage(int stringId, std::string_view text) override {
        boxes.push_back({stringId, std::string(text)});
        if (duringBox) duringBox();
    }
    void beep() override { ++beeps; }

    bool answerYes = true;
    std::vector<ShownBox> questions;
    std::vector<ShownBox> boxes;
    std::function<void()> duringBox;  // runs inside a box, as a nested event loop would
    int beeps = 0;
};

// Sample i of second t on channel entry e: distinct across channels, seconds and samples.
inline std::int32_t sampleOf(int entry, std::int32_t t, int i) {
    return entry * 100'000'000 + (t % 100'000) * 1000 + i;
}

// 2024-03-04 23:00:00 UTC.
inline constexpr std::int32_t kT0 = 1709593200;

class RecorderFixture : public DocumentFixture {
  protected:
    // A site of `entries` channels at `rate` samples per second in blocks of `blockSamples`.
    void setUpRecorder(int entries = 1, int rate = 100, int blockSamples = 20, int saveMode = 1,
                       int textExport = 0) {
        DocumentSettings settings;
        settings.appFolder = folder.path();
        settings.dataFolder = folder.path() / "data";
        settings.logFolder = folder.path() / "log";
        std::filesystem::create_directories(settings.logFolder);
        settings.saveMode = saveMode;
        settings.saveTextFile = textExport;
        makeDocument(settings);
        SiteLinkRecord site = makeSite("TEST", SiteProtocol::Client, "guest", 3, 1);
        for (int i = 0; i < 3; ++i) {
            site.formats[static_cast<std::size_t>(i)] =
                i < entries ? ChannelFormat{i + 1, rate, 2, blockSamples, blocksPerSecond(rate, blockSamples)}
                            : ChannelFormat{};
        }
        choose(addSite(site), 2);  // connect: the scripted link's thread "runs"
        link->state = 1;
        // The stores measure their filler seconds on the fixture's hand-moved clock.
        recorder = std::make_unique<CWaveformRecorder>(*doc, recorderUi, [this] { return clock.now; });
    }
    void TearDown() override {
        recorder.reset();
        doc.reset();
    }

    BlockRing& ring(int entry = 0) {
        return FindChannelGroup(monitor::DocumentChannelGroups(*doc), entry)->sampleRing;
    }

    // Pushes samples [offset, offset + count) of second t (values from sampleOf) as one node.
    void push(std::int32_t t, int offset, int count, int status = 0, int rate = 100, int entry = 0) {
        std::vector<std::int32_t> samples;
        for (int i = 0; i < count; ++i) samples.push_back(sampleOf(entry, t, offset + i));
        BlockHeader h;
        h.time = t;
        h.offset = static_cast<std::int16_t>(offset);
        h.status = static_cast<std::int16_t>(status);
        h.packetCode = 0x55FF;
        h.rate = static_cast<std::int16_t>(rate);
        h.phase = 2;
        ASSERT_TRUE(ring(entry).pushSamples(h, samples));
    }
    // Whole seconds [first, last] in blocks of `block` samples, in order.
    void pushSeconds(std::int32_t first, std::int32_t last, int block = 20, int rate = 100, int entry = 0,
                     int status = 0) {
        for (std::int32_t t = first; t <= last; ++t) {
            for (int o = 0; o < rate; o += block) push(t, o, std::min(block, rate - o), status, rate, entry);
        }
    }
    void tick() { recorder->OnRecorderTimer(); }

    testsupport::TempFolder folder;
    testsupport::ScopedTimeZone utc{"UTC"};
    ScriptedRecorderUi recorderUi;
    std::unique_ptr<CWaveformRecorder> recorder;
};

// A data file read back: its head and every record the header counts (or, with `byLength`,
// every whole record in its length).
struct ReadBack {
    formats::EventFileHead head;
    std::uint64_t fileLength = 0;
    std::vector<formats::EventSecondRecord> records;
    int rate() const { return head.stations.at(0).block.samplesPerSecond; }
    std::int32_t start() const { return head.header.startTime; }
};

inline ReadBack readBack(const std::filesystem::path& path, bool byLength = false) {
    ReadBack out;
    formats::EventFileReader reader;
    const formats::EventFileProbe probe = reader.open(path);
    EXPECT_TRUE(probe.mine()) << probe.detail;
    if (!probe.mine()) return out;
    out.head = reader.head();
    out.fileLength = reader.fileLength();
    const std::uint64_t n =
        reader.recordCount(byLength ? formats::EventRecordCount::Length : formats::EventRecordCount::Header);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(reader.layout().recordBytes));
    for (std::uint64_t i = 0; i < n; ++i) {
        EXPECT_TRUE(reader.readRecords(i, 1, bytes));
        out.records.push_back(*formats::decodeEventSecondRecord(reader.layout(), bytes));
    }
    return out;
}

// What a record should hold: second t of entry e whole, or with samples [from, to) zero.
inline std::vector<std::int32_t> expectedSamples(int entry, std::int32_t t, int rate, int zeroFrom = 0,
                                                 int zeroTo = 0) {
    std::vector<std::int32_t> v;
    for (int i = 0; i < rate; ++i) v.push_back(i >= zeroFrom && i < zeroTo ? 0 : sampleOf(entry, t, i));
    return v;
}

}  // namespace monitor::testing
