// The instrument's own event files through the converter into "digital event" files.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "ftp-tool/convert/convert.h"
#include "ftp-tool/convert/instrument_event_file.h"
#include "platform/text/fixed_field.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/recorder_files.h"
#include "support/temp_folder.h"

namespace {

using testsupport::InstrumentEventSpec;

// The specs built here leave their first second at the default, and the tests expect it to equal
// this value: a record timed kFirst + i is looked for at index i of the output.
constexpr std::int32_t kFirst = 1700000100;

// Samples of the second `time` tagged `tag`: rate x channels values.
std::vector<std::int32_t> samplesOf(const InstrumentEventSpec& spec, int tag, std::int32_t time) {
    // Channels come one after another, not interleaved: channel 0's whole second, then channel
    // 1's. Each value encodes where it came from, so a mismatch can be read off: tag 2, time
    // kFirst + 3, channel 1, sample 2 gives 2,000,000 + 3,000 + 100 + 2 = 2003102.
    std::vector<std::int32_t> out;
    for (int c = 0; c < spec.channels; ++c)
        for (int x = 0; x < spec.rate; ++x)
            out.push_back(tag * 1'000'000 + (time - kFirst) * 1000 + c * 100 + x);
    return out;
}

// One input record. The tag tells apart two records of the same second, which the time alone could
// not.
struct Source {
    int tag;
    std::int32_t time;
};

// Records are written in the order given, neither sorted nor checked against the span in the head,
// so a test can build gaps, repeats and times outside the event.
std::vector<std::uint8_t> eventFile(const InstrumentEventSpec& spec, const std::vector<Source>& records) {
    auto bytes = testsupport::instrumentEventHead(spec);
    for (const Source& r : records)
        testsupport::append(bytes,
                            testsupport::instrumentEventRecord(r.time, samplesOf(spec, r.tag, r.time)));
    return bytes;
}

// SetPaths takes the target first, the reverse of this helper's parameters. Each call uses a new
// converter, so no state carries over from one conversion to the next.
ftptool::ConvertResult convert(const std::filesystem::path& source, const std::filesystem::path& target) {
    ftptool::CConvert c;
    c.SetPaths(target, source);
    return c.ConvertInstrumentEvent();
}

// headerCount is what the file's head claims, while records holds what its length gives. They are
// kept apart so that a test can check that the two agree.
struct Output {
    formats::EventFileHead head;
    std::int32_t headerCount = 0;
    std::vector<formats::EventSecondRecord> records;
};

// Reads a whole output file back. A file the reader does not recognise fails the test without
// stopping it, since a fatal gtest assertion cannot be used in a function that returns a value;
// the caller then gets an empty Output.
Output readOutput(const std::filesystem::path& path) {
    Output out;
    formats::EventFileReader reader;
    const auto probe = reader.open(path);
    EXPECT_TRUE(probe.mine()) << probe.detail;
    if (!probe.mine()) return out;
    out.head = reader.head();
    out.headerCount = reader.headerRecordCount();
    // The count comes from the file's length and not from its head, so a head count that was not
    // brought up to date shows up as a difference.
    const std::uint64_t n = reader.recordsInLength();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n * reader.layout().recordBytes));
    // A file may hold a head and no records, as when the event's last second lies before its
    // first.
    if (n > 0) {
        EXPECT_TRUE(reader.readRecords(0, n, bytes));
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        // Records lie back to back, so record i starts at i * recordBytes. The span runs on to the
        // end of the buffer, not to the end of the record.
        out.records.push_back(*formats::decodeEventSecondRecord(
            reader.layout(), std::span<const std::uint8_t>(bytes).subspan(
                                 static_cast<std::size_t>(i * reader.layout().recordBytes))));
    }
    return out;
}

TEST(InstrumentEventConversion, EveryTypeInAnyCaseRoundTrips) {
    testsupport::ScopedTimeZone tz("UTC");
    testsupport::TempFolder dir;
    for (const char* type :
         {"TEP_KLSMA", "TEP_KLSMA2", "TEP_KLSMAR", "tep_klsma", "tep_klsma2", "Tep_KlsmaR"}) {
        // Rates 1 and 500 are the ends of the accepted range: HostileFilesFailCleanly expects 0
        // and 501 to be refused. The same holds for 1 and 3 channels against 0 and 4.
        for (const auto& [rate, channels] : {std::pair{1, 1}, std::pair{100, 3}, std::pair{500, 3}}) {
            SCOPED_TRACE(std::string(type) + " rate " + std::to_string(rate) + " channels " +
                         std::to_string(channels));
            InstrumentEventSpec spec;
            spec.type = type;
            spec.rate = rate;
            spec.channels = channels;
            std::vector<Source> sources;
            for (int i = 0; i < 10; ++i) sources.push_back({1, kFirst + i});
            testsupport::writeFileBytes(dir.path() / "in.evt", eventFile(spec, sources));
            const auto result = convert(dir.path() / "in.evt", dir.path() / "out.evt");
            ASSERT_TRUE(result.ok) << result.detail;
            // A complete source leaves no note. A successful result can still carry one when only
            // part of the source was converted.
            EXPECT_TRUE(result.detail.empty()) << result.detail;
            const Output out = readOutput(dir.path() / "out.evt");
            EXPECT_EQ(out.headerCount, 10);
            ASSERT_EQ(out.records.size(), 10u);
            for (std::size_t i = 0; i < 10; ++i) {
                EXPECT_EQ(out.records[i].stations[0].code, 0);
                EXPECT_EQ(out.records[i].stations[0].samples,
                          samplesOf(spec, 1, kFirst + static_cast<std::int32_t>(i)));
            }
        }
    }
}

TEST(InstrumentEventConversion, HeadFieldsGoToTheirPlaces) {
    // A zone away from UTC separates the calendar fields, which are in local time, from startTime,
    // which does not depend on the zone.
    testsupport::ScopedTimeZone tz("Asia/Shanghai");
    testsupport::TempFolder dir;
    InstrumentEventSpec spec;
    spec.type = "TEP_KLSMA2";
    spec.rate = 2;
    testsupport::writeFileBytes(dir.path() / "in.evt", eventFile(spec, {{1, kFirst}}));
    const auto result = convert(dir.path() / "in.evt", dir.path() / "out.evt");
    ASSERT_TRUE(result.ok) << result.detail;
    const Output out = readOutput(dir.path() / "out.evt");

    const auto& h = out.head.header;
    EXPECT_EQ(text::fixedFieldBytes(h.typeText), "digital event");
    EXPECT_EQ(h.stationCount, 1);
    EXPECT_EQ(h.startTime, kFirst);  // 2023-11-14 22:15:00 UTC
    // Shanghai is eight hours ahead, so 22:15 on the 14th in UTC is 06:15 on the 15th. Fields
    // filled from UTC would fail on both day and hour.
    EXPECT_EQ(h.year, 2023);
    EXPECT_EQ(h.month, 11);
    EXPECT_EQ(h.day, 15);
    EXPECT_EQ(h.hour, 6);
    EXPECT_EQ(h.minute, 15);
    EXPECT_EQ(h.second, 0);
    EXPECT_EQ(h.latitude, 0.0f);
    EXPECT_EQ(h.longitude, 0.0f);
    EXPECT_EQ(h.elevation, 0.0f);
    EXPECT_EQ(out.headerCount, 1);  // the final count: the span said 10

    const auto& b = out.head.stations.at(0).block;
    EXPECT_EQ(b.stationNumber, 815);
    EXPECT_EQ(text::fixedFieldBytes(b.stationCode), "STCODE12");
    EXPECT_EQ(text::fixedFieldBytes(b.instrumentType), "ORVA_24KL");
    EXPECT_EQ(b.bitsPerSample, 32);
    EXPECT_EQ(b.valueA, 3.25f);
    EXPECT_EQ(b.samplesPerSecond, 2);
    EXPECT_EQ(b.channelCount, 3);
    EXPECT_EQ(b.valueH, 2);
    EXPECT_EQ(b.valueJ, 2);

    const auto& channels = out.head.stations[0].channels;
    ASSERT_EQ(channels.size(), 3u);
    // The order matters: index k selects the name, the component number and the coefficient
    // together.
    const char* names[] = {"UD", "EW", "NS"};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(text::fixedFieldBytes(channels[k].componentName), names[k]);
        EXPECT_EQ(channels[k].componentNumber, static_cast<std::int32_t>(k));
        EXPECT_EQ(channels[k].factor, spec.a[k]);
        // c goes to 12304 (K), b to 12308 (L).
        const auto bytes = formats::encodeEventChannelBlock(channels[k]);
        // The last field starts at 12308 and takes four bytes, hence 12312. Comparing the whole
        // encoded block checks the byte offsets as well as the values, and catches a stray value
        // anywhere else in it.
        testsupport::RawBytes want(12312);
        want.text(0, names[k]).i32(12, static_cast<std::int32_t>(k)).f32(16, spec.a[k]);
        want.u32(12304, spec.c[k]).u32(12308, spec.b[k]);
        EXPECT_EQ(bytes, want.bytes());
    }
}

TEST(InstrumentEventConversion, SecondsLandAtTheirOwnRecords) {
    struct Case {
        const char* name;
        std::vector<Source> sources;
        std::vector<int> expectedTags;  // per record; 0 is a filler
    };
    // A record's place is its time minus the first second. In the repeated case, tag 2 at kFirst +
    // 1 replaces the earlier record 1, record 2 keeps tag 1, and tag 3 goes on at record 3. The
    // output ends at the latest second received, not at the end of the span.
    const Case cases[] = {
        {"a gap of two seconds", {{1, kFirst}, {2, kFirst + 3}, {3, kFirst + 4}}, {1, 0, 0, 2, 3}},
        {"a repeated second followed by the next",
         {{1, kFirst}, {1, kFirst + 1}, {1, kFirst + 2}, {2, kFirst + 1}, {3, kFirst + 3}},
         {1, 2, 1, 3}},
        {"a second before the first is skipped", {{1, kFirst - 5}, {2, kFirst}, {3, kFirst + 1}}, {2, 3}},
        {"a first record after the first second", {{1, kFirst + 2}}, {0, 0, 1}},
    };
    testsupport::TempFolder dir;
    InstrumentEventSpec spec;
    spec.rate = 3;
    spec.channels = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFileBytes(dir.path() / "in.evt", eventFile(spec, c.sources));
        const auto result = convert(dir.path() / "in.evt", dir.path() / "out.evt");
        ASSERT_TRUE(result.ok) << result.detail;
        const Output out = readOutput(dir.path() / "out.evt");
        EXPECT_EQ(out.headerCount, static_cast<std::int32_t>(c.expectedTags.size()));
        ASSERT_EQ(out.records.size(), c.expectedTags.size());
        for (std::size_t i = 0; i < out.records.size(); ++i) {
            const int tag = c.expectedTags[i];
            const auto& got = out.records[i].stations[0];
            // Code 1 marks a filler second and code 0 a second that came from the source, so a gap
            // can be told from a real second of zeros.
            EXPECT_EQ(got.code, tag == 0 ? 1 : 0) << "record " << i;
            // A filler has the size of a normal second: 3 samples on 2 channels make 6 zeros.
            // Change the 6 along with the rate or channels set above.
            const auto want = tag == 0 ? std::vector<std::int32_t>(6, 0)
                                       : samplesOf(spec, tag, kFirst + static_cast<std::int32_t>(i));
            EXPECT_EQ(got.samples, want) << "record " << i;
        }
    }
}

TEST(InstrumentEventConversion, ARecordFarAheadStopsTheRunInsteadOfFillingADay) {
    // Two records a day apart would make a day of empty seconds (about 520 MB at 500 samples per
    // second on three channels) from a file of a few bytes. The gap is refused; what came before
    // is converted into a whole file, and the note says where the file was left.
    testsupport::TempFolder dir;
    InstrumentEventSpec spec;
    spec.rate = 3;
    spec.channels = 2;
    // The longest span accepted, as one second more is refused as longer than a day. Both records
    // lie well inside it, so only the gap between them can stop the run.
    spec.lastSecond = kFirst + 86399;
    // The steps sit on either side of kMaxInstrumentEventGapSeconds. If that limit changes, change
    // them and the "61 s after" text too, or one branch is no longer tested.
    for (const std::int32_t step : {60, 61}) {
        SCOPED_TRACE(step);
        testsupport::writeFileBytes(dir.path() / "in.evt",
                                    eventFile(spec, {{1, kFirst}, {2, kFirst + step}}));
        const auto result = convert(dir.path() / "in.evt", dir.path() / "out.evt");
        const Output out = readOutput(dir.path() / "out.evt");
        if (step <= ftptool::kMaxInstrumentEventGapSeconds) {
            EXPECT_TRUE(result.ok) << result.detail;
            // With a step of 60 the records run from 0 to 60, which makes 61, of which 59 are
            // fillers.
            EXPECT_EQ(out.records.size(), static_cast<std::size_t>(step + 1));
        } else {
            // A refused gap still counts as success, because the second before it was written as a
            // complete file; only the note tells that the run stopped early.
            EXPECT_TRUE(result.ok);
            EXPECT_NE(result.detail.find("61 s after"), std::string::npos) << result.detail;
            EXPECT_EQ(out.records.size(), 1U);
            EXPECT_EQ(out.headerCount, 1);
        }
    }
}

TEST(InstrumentEventConversion, HostileFilesFailCleanly) {
    struct Case {
        const char* name;
        // editSpec runs before the file is built and so changes a consistent head; editBytes runs
        // on the finished bytes, to cut or overwrite them.
        std::function<void(InstrumentEventSpec&)> editSpec;
        std::function<void(std::vector<std::uint8_t>&)> editBytes;
        bool ok;  // an event file was written
        std::size_t records;
        const char* detail;
    };
    auto same = [](auto&) {};
    // A bad head gives no output at all, while damage among the records keeps the good ones before
    // it. The plain head takes 92 bytes and a record 4 + 2 * 3 * 4 = 28, so the cut at 92 + 2 * 28
    // + 2 = 150 falls inside the third record's time.
    const Case cases[] = {
        {"type TEP_KLSMA3", [](auto& s) { s.type = "TEP_KLSMA3"; }, same, false, 0, "type text"},
        {"type filling all 16 bytes", [](auto& s) { s.type = "TEP_KLSMA2XXXXXX"; }, same, false, 0,
         "type text"},
        {"four channels", [](auto& s) { s.channels = 4; }, same, false, 0, "channel count 4"},
        {"no channels", [](auto& s) { s.channels = 0; }, same, false, 0, "channel count 0"},
        {"rate 0", [](auto& s) { s.rate = 0; }, same, false, 0, "samples per second 0"},
        {"rate 501", [](auto& s) { s.rate = 501; }, same, false, 0, "samples per second 501"},
        {"a span of more than a day", [](auto& s) { s.lastSecond = s.firstSecond + 86400; }, same, false, 0,
         "longer than a day"},
        {"a span up to 2^31", [](auto& s) { s.lastSecond = INT32_MAX; }, same, false, 0, "longer than a day"},
        {"cut inside the header", same, [](auto& b) { b.resize(60); }, false, 0, "shorter than its header"},
        {"cut inside the KLSMA2 extra bytes", [](auto& s) { s.type = "TEP_KLSMA2"; },
         [](auto& b) { b.resize(100); }, false, 0, "shorter than its header"},
        {"cut inside a record", same, [](auto& b) { b.resize(b.size() - 5); }, true, 2,
         "ends inside record 3"},
        {"cut inside a record's time", same, [](auto& b) { b.resize(92 + 2 * (4 + 24) + 2); }, true, 2,
         "ends inside record 3"},
        {"a time after the last second", same,
         [](auto& b) {
             testsupport::RawBytes t(4);
             t.i32(0, INT32_MAX);
             // Offset 92 + 28 = 120 is the time of the second record. The third is intact, yet
             // just one record is expected: conversion stops at the first time past the end.
             std::copy_n(t.bytes().begin(), 4, b.begin() + 92 + 28);
         },
         true, 1, "after the event's last second"},
        {"a last second before the first", [](auto& s) { s.lastSecond = s.firstSecond - 1; }, same, true, 0,
         ""},
    };
    testsupport::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentEventSpec spec;
        spec.rate = 2;
        spec.channels = 3;
        c.editSpec(spec);
        auto bytes = eventFile(spec, {{1, kFirst}, {1, kFirst + 1}, {1, kFirst + 2}});
        c.editBytes(bytes);
        testsupport::writeFileBytes(dir.path() / "in.evt", bytes);
        // The folder is shared by all cases. Without this, an output left by an earlier case would
        // upset the check that a refused file creates none.
        std::filesystem::remove(dir.path() / "out.evt");
        const auto result = convert(dir.path() / "in.evt", dir.path() / "out.evt");
        EXPECT_EQ(result.ok, c.ok) << result.detail;
        // Bad input must not be reported as a failure to write the output.
        EXPECT_FALSE(result.writeFailed);
        EXPECT_NE(result.detail.find(c.detail), std::string::npos) << result.detail;
        EXPECT_EQ(std::filesystem::exists(dir.path() / "out.evt"), c.ok);
        if (!c.ok) continue;
        const Output out = readOutput(dir.path() / "out.evt");
        EXPECT_EQ(out.records.size(), c.records);
        // The head must count the records really kept, even where the source's span promised more.
        EXPECT_EQ(out.headerCount, static_cast<std::int32_t>(c.records));
    }
}

}  // namespace
