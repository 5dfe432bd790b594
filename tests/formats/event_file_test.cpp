// "digital event" files on disk: the writer's records at computed positions, gap fillers,
// overwrites in place, a write that fails, the final header; the reader's two record counts, a
// cut last record, and sample widths.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/event_file_reader.h"
#include "formats/event_file_writer.h"
#include "formats/event_second_record.h"
#include "hex_bytes.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using formats::EventFileReader;
using formats::EventFileWriter;
using formats::EventRecordCount;
using testsupport::numberedRecord;
using testsupport::recorderHead;
using testsupport::writeNumberedFile;

constexpr std::int32_t kStart = 1709593209;

// GoogleTest constructs a new fixture for each test, so each test works in its own TempFolder
// object and a file name has to be distinct only within one test: cut.dat is used by two of them.
class EventFile : public ::testing::Test {
  protected:
    fs::path file(const char* name) const { return dir_.path() / name; }
    testsupport::TempFolder dir_;
};

// Code and first sample of record `index` as read back.
std::pair<std::int32_t, std::int32_t> codeAndFirst(const EventFileReader& r, std::uint64_t index) {
    // The buffer is sized from the reader's own layout for exactly one record. A failed read
    // returns -999 for both values, so the caller sees a mismatch instead of a decode of bytes
    // that were not filled.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(r.layout().recordBytes));
    if (!r.readRecords(index, 1, bytes)) return {-999, -999};
    const auto rec = formats::decodeEventSecondRecord(r.layout(), bytes);
    return {rec->stations[0].code, rec->stations[0].samples[0]};
}

// Reading back through the same layout code would hide a mistake that writer and reader share. The
// test therefore also compares the head and record sizes with sums worked out by hand and looks at
// raw bytes in the file.
TEST_F(EventFile, TwoStationFileRoundTripsAndPlacesEachStationAtItsSum) {
    formats::EventFileHead head = recorderHead(100, kStart);
    // The two stations differ in width, rate and channel count, so a record offset computed from
    // the wrong station cannot come out right by chance.
    head.stations[0].block.bitsPerSample = 16;
    formats::EventStation second;
    second.block.stationNumber = 2;
    second.block.bitsPerSample = 24;
    second.block.samplesPerSecond = 50;
    second.block.channelCount = 3;
    second.channels.resize(3);
    for (int c = 0; c < 3; ++c) second.channels[static_cast<std::size_t>(c)].componentNumber = c;
    head.stations.push_back(second);
    head.header.stationCount = 2;

    EventFileWriter w;
    ASSERT_TRUE(w.create(file("two.dat"), head));
    // The station parts differ by two channels: 37056 - 12432 = 24624, or 12312 bytes a channel,
    // which leaves 120 bytes for each station's own block.
    ASSERT_EQ(w.layout().headBytes, 276u + 12432u + 37056u);
    // Each station takes a 4-byte code and then its samples: 4 + 100 x 2 = 204 for the 16-bit
    // station, 4 + 50 x 3 x 4 = 604 for the 24-bit one, whose samples take four bytes each.
    ASSERT_EQ(w.layout().recordBytes, 204u + 604u);
    std::vector<formats::EventSecondRecord> written;
    for (std::uint64_t i = 0; i < 3; ++i) {
        auto rec = numberedRecord(w.layout(), 1, i, static_cast<std::int32_t>(i));
        for (auto& v : rec.stations[0].samples) v %= 30000;  // fits 16 bits
        rec.stations[1].code = 15;
        // A negative value too large for 16 bits shows that the sign reaches the fourth byte of a
        // 24-bit sample.
        rec.stations[1].samples.back() = -123456;
        ASSERT_TRUE(w.writeRecord(i, rec));
        written.push_back(rec);
    }
    ASSERT_TRUE(w.finish());

    EventFileReader r;
    ASSERT_TRUE(r.open(file("two.dat")).mine());
    // The head must come back as it was given to create, except for the record count, which is 3
    // once the file is finished.
    EXPECT_EQ(r.head(), [&] {
        auto h = head;
        h.header.recordCount = 3;
        return h;
    }());
    EXPECT_TRUE(r.closedCleanly());
    for (std::uint64_t i = 0; i < 3; ++i) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(r.layout().recordBytes));
        ASSERT_TRUE(r.readRecords(i, 1, bytes));
        EXPECT_EQ(formats::decodeEventSecondRecord(r.layout(), bytes), written[i]) << i;
    }
    // Record 1's second station: its code right after the first station's 4 + 100 x 2 bytes,
    // its last sample (24 bits in four bytes) at the record's end.
    const std::string raw = testsupport::readFileBytes(file("two.dat"));
    // The second record starts after the 49764-byte head (276 + 12432 + 37056) and one record of
    // 808 bytes.
    const std::size_t rec1 = 49764 + 808;
    EXPECT_EQ(raw.substr(rec1 + 204, 4), std::string("\x0F\0\0\0", 4));
    EXPECT_EQ(raw.substr(rec1 + 808 - 4, 4), std::string("\xC0\x1D\xFE\xFF", 4));
}

// With finish left out the header count stays 0 although seven whole records are on disk. Only the
// Length count finds them; the Header count reports the 0 as it stands, and the disagreement makes
// closedCleanly false.
TEST_F(EventFile, CountZeroFileIsReadByItsLength) {
    // A recording that crashed (or is still running): the header still counts 0.
    writeNumberedFile(file("open.dat"), recorderHead(500, kStart), 7, 3, /*finish=*/false);
    EventFileReader r;
    ASSERT_TRUE(r.open(file("open.dat")).mine());
    EXPECT_EQ(r.headerRecordCount(), 0);
    EXPECT_EQ(r.recordCount(EventRecordCount::Length), 7u);
    EXPECT_EQ(r.recordCount(EventRecordCount::Header), 0u);
    EXPECT_FALSE(r.closedCleanly());
    // Record 6 can be read although the header counts none, so reading is bounded by the file's
    // length and not by the header.
    EXPECT_EQ(codeAndFirst(r, 6).second, testsupport::numberedSample(3, 6, 0));
}

TEST_F(EventFile, CutLastRecordIsNeitherCountedNorRead) {
    writeNumberedFile(file("cut.dat"), recorderHead(500, kStart), 5, 4);
    // A 500-sps record takes 4 + 500 x 4 = 2004 bytes. Cutting 10 bytes leaves four whole records
    // and 1994 bytes of the fifth.
    fs::resize_file(file("cut.dat"), 12708 + 5 * 2004 - 10);
    EventFileReader r;
    ASSERT_TRUE(r.open(file("cut.dat")).mine());
    EXPECT_EQ(r.headerRecordCount(), 5);
    EXPECT_TRUE(r.hasPartialRecord());
    EXPECT_EQ(r.recordCount(EventRecordCount::Length), 4u);
    // The header still says 5, but this count is held down to the 4 whole records, so a loop over
    // it cannot ask for the cut one.
    EXPECT_EQ(r.recordCount(EventRecordCount::Header), 4u);  // never past the end
    EXPECT_FALSE(r.closedCleanly());
    // The buffer has the right size for one record, so the refusal below can only come from the
    // index, as the message confirms.
    std::vector<std::uint8_t> bytes(2004);
    std::string why;
    EXPECT_FALSE(r.readRecords(4, 1, bytes, &why));
    EXPECT_NE(why.find("not in the file"), std::string::npos) << why;
    EXPECT_TRUE(r.readRecords(3, 1, bytes));
}

TEST_F(EventFile, GapIsFilledAndALateSecondOverwritesItsFillerInPlace) {
    EventFileWriter w;
    ASSERT_TRUE(w.create(file("gap.dat"), recorderHead(100, kStart)));
    ASSERT_TRUE(w.writeRecord(0, numberedRecord(w.layout(), 1, 0, 0)));
    // One record is present, so writing index 4 first puts fillers at 1, 2 and 3. The count goes
    // from 1 to 5 in one call.
    ASSERT_TRUE(w.writeRecord(4, numberedRecord(w.layout(), 1, 4, 6)));  // seconds 1..3 missing
    EXPECT_EQ(w.recordCount(), 5u);
    // Index 2 lies below the count, so the record replaces the filler at its own position and the
    // count stays 5.
    ASSERT_TRUE(w.writeRecord(2, numberedRecord(w.layout(), 1, 2, 0)));  // second 2 arrives late
    EXPECT_EQ(w.recordCount(), 5u);
    ASSERT_TRUE(w.finish());

    EventFileReader r;
    ASSERT_TRUE(r.open(file("gap.dat")).mine());
    EXPECT_TRUE(r.closedCleanly());
    EXPECT_EQ(r.headerRecordCount(), 5);
    using P = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(codeAndFirst(r, 0), P(0, testsupport::numberedSample(1, 0, 0)));
    // A filler reads back as code 1 with zero samples. Records 1 and 3 still hold theirs, which
    // shows that the late write to 2 touched neither neighbour.
    EXPECT_EQ(codeAndFirst(r, 1), P(1, 0));
    EXPECT_EQ(codeAndFirst(r, 2), P(0, testsupport::numberedSample(1, 2, 0)));
    EXPECT_EQ(codeAndFirst(r, 3), P(1, 0));
    EXPECT_EQ(codeAndFirst(r, 4), P(6, testsupport::numberedSample(1, 4, 0)));
    std::vector<std::uint8_t> bytes(404);
    ASSERT_TRUE(r.readRecords(3, 1, bytes));
    // Checking the whole 404 bytes (4 + 100 x 4) covers the samples that codeAndFirst does not
    // look at.
    EXPECT_EQ(bytes, formats::fillerRecord(r.layout()));
}

// Positions are computed from the index, so a fragment left by a failed write would shift nothing
// but would leave the file longer than its count. The test requires both the size and the count to
// stay as they were.
TEST_F(EventFile, FailedWriteLeavesNoPartialRecordAndLaterSecondsInPlace) {
    EventFileWriter w;
    ASSERT_TRUE(w.create(file("full.dat"), recorderHead(500, kStart)));
    for (std::uint64_t i = 0; i < 3; ++i) ASSERT_TRUE(w.writeRecord(i, numberedRecord(w.layout(), 2, i, 0)));
    // Three whole records: 12708 + 6012 = 18720 bytes.
    const std::uint64_t length = 12708 + 3 * 2004;
    {
        // Room for half a record more: neither a filler run with its record nor a single record
        // fits, and neither leaves anything behind.
        testsupport::ScopedFileSizeLimit limit(length + 1000);
        // The limit is lifted when this scope ends, before the later writes that must succeed.
        // Where it cannot be set, the test is skipped, since no write would fail.
        if (!limit.active()) GTEST_SKIP() << "cannot limit the file size";
        // Index 5 needs fillers for 3 and 4 as well, 6012 bytes in all against the 1000 that are
        // left.
        const auto status = w.writeRecord(5, numberedRecord(w.layout(), 2, 5, 0));
        EXPECT_FALSE(status);
        EXPECT_NE(status.error, 0);
        EXPECT_EQ(fs::file_size(file("full.dat")), length);
        EXPECT_EQ(w.recordCount(), 3u);
        EXPECT_FALSE(w.writeRecord(3, numberedRecord(w.layout(), 2, 3, 0)));
        EXPECT_EQ(fs::file_size(file("full.dat")), length);
        EXPECT_EQ(w.recordCount(), 3u);
    }
    // Room again: the next seconds land exactly where they belong.
    ASSERT_TRUE(w.writeRecord(3, numberedRecord(w.layout(), 2, 3, 0)));
    // The count is 4 here, so this write fills second 4 on its way, and the file ends with six
    // records.
    ASSERT_TRUE(w.writeRecord(5, numberedRecord(w.layout(), 2, 5, 0)));
    ASSERT_TRUE(w.finish());
    EventFileReader r;
    ASSERT_TRUE(r.open(file("full.dat")).mine());
    EXPECT_TRUE(r.closedCleanly());
    EXPECT_EQ(r.headerRecordCount(), 6);
    EXPECT_EQ(codeAndFirst(r, 3).second, testsupport::numberedSample(2, 3, 0));
    EXPECT_EQ(codeAndFirst(r, 4).first, 1);
    EXPECT_EQ(codeAndFirst(r, 5).second, testsupport::numberedSample(2, 5, 0));
}

TEST_F(EventFile, CreateRefusesAHeadAReaderWouldRefuseAndReportsAMissingFolder) {
    EventFileWriter w;
    formats::EventFileHead head = recorderHead(100, kStart);
    head.stations[0].block.samplesPerSecond = 0;
    const auto refused = w.create(file("bad.dat"), head);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.detail.find("samples per second"), std::string::npos) << refused.detail;
    // The bad head is refused before anything is created, so no empty or half-written file stays
    // behind.
    EXPECT_FALSE(fs::exists(file("bad.dat")));

    const auto missing = w.create(dir_.path() / "no-such-folder" / "x.dat", recorderHead(100, kStart));
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.detail.find("no-such-folder"), std::string::npos) << missing.detail;
    EXPECT_FALSE(w.isOpen());
    // The buffer would fit a 100-sps record exactly; the write is refused because both create
    // calls failed and the writer is not open.
    EXPECT_FALSE(w.writeRecords(0, std::vector<std::uint8_t>(404)));
}

TEST_F(EventFile, WriterRefusesRecordsThatDoNotFitTheLayout) {
    EventFileWriter w;
    ASSERT_TRUE(w.create(file("fit.dat"), recorderHead(100, kStart)));
    EXPECT_FALSE(w.writeRecords(0, std::vector<std::uint8_t>(403)));
    // An empty buffer is a multiple of the record size, so it needs a refusal of its own.
    EXPECT_FALSE(w.writeRecords(0, {}));
    formats::EventSecondRecord shortRecord = numberedRecord(w.layout(), 1, 0, 0);
    shortRecord.stations[0].samples.pop_back();
    EXPECT_FALSE(w.writeRecord(0, shortRecord));
    // The index times 404 still fits in 64 bits, but adding the 12708-byte head wraps around to a
    // position between 12304 and 12707. Without an overflow check the record would land inside the
    // head.
    EXPECT_FALSE(w.writeRecords(UINT64_MAX / 404, std::vector<std::uint8_t>(404)));
    EXPECT_EQ(w.recordCount(), 0u);
    // The file still holds the head alone, so none of the refused writes reached the disk.
    EXPECT_EQ(fs::file_size(file("fit.dat")), 12708u);
}

TEST_F(EventFile, RecordsPastTwoGibibytesAreReadAtSixtyFourBitOffsets) {
    // A long save-mode-1 recording: record 1,100,000 of a 500-sps file lies beyond 2^31 bytes.
    // The file is sparse up to it, so the test writes only the head and that record.
    formats::EventFileHead head = recorderHead(500, kStart);
    // With no records and no finish this leaves the head, whose count is 0. That is why the count
    // is taken from the length below.
    writeNumberedFile(file("long.dat"), head, 0, 5, /*finish=*/false);
    const auto layout = *formats::validateEventFileHead(head).layout;
    const std::uint64_t far = 1'100'000;
    // 12708 + 1,100,000 x 2004 = 2,204,412,708, above 2^31 = 2,147,483,648. The check keeps the
    // test meaningful if the layout changes.
    ASSERT_GT(layout.recordOffset(far), std::uint64_t{1} << 31);
    {
        // The writer would fill the gap with more than two gigabytes of fillers, so the record is
        // placed through a plain file handle, which the scope closes before the reader opens the
        // file.
        file::RandomAccessFile raw;
        ASSERT_TRUE(raw.open(file("long.dat"), file::RandomAccessFile::Mode::ReadWrite));
        const auto status =
            raw.writeAt(layout.recordOffset(far),
                        *formats::encodeEventSecondRecord(layout, numberedRecord(layout, 5, far, 3)));
        // A file system that cannot hold a file of this size says nothing about the reader, so
        // those two errors skip the test and others fail it.
        if (!status && (status.error == EFBIG || status.error == ENOSPC)) GTEST_SKIP() << status.detail;
        ASSERT_TRUE(status) << status.detail;
    }
    EventFileReader r;
    ASSERT_TRUE(r.open(file("long.dat")).mine());
    // The hole counts as records too, because this count is only the length after the head divided
    // by the record size.
    EXPECT_EQ(r.recordCount(EventRecordCount::Length), far + 1);
    EXPECT_EQ(codeAndFirst(r, far), std::make_pair(3, testsupport::numberedSample(5, far, 0)));
}

TEST_F(EventFile, ReaderSaysWhatAFileIs) {
    testsupport::writeFileBytes(file("other.txt"), "hello, this is not a data file at all");
    // The explicit length of 18 is needed because the text holds NUL bytes, at which a plain C
    // string would end: 13 letters, 3 NULs and PC.
    testsupport::writeFileBytes(file("cut.dat"), std::string("digital event\0\0\0PC", 18));
    writeNumberedFile(file("ok.dat"), recorderHead(100, kStart), 1, 1);
    EventFileReader r;
    // The kinds separate a foreign file from a damaged one: text without the opening mark is
    // NotMine, while a file that begins correctly and then stops is Broken.
    EXPECT_EQ(r.open(file("other.txt")).kind, formats::EventFileKind::NotMine);
    EXPECT_FALSE(r.isOpen());
    const auto broken = r.open(file("cut.dat"));
    EXPECT_EQ(broken.kind, formats::EventFileKind::Broken);
    EXPECT_NE(broken.detail.find("cut.dat"), std::string::npos) << broken.detail;
    const auto missing = r.open(file("missing.dat"));
    EXPECT_EQ(missing.kind, formats::EventFileKind::NotMine);
    EXPECT_EQ(missing.error, ENOENT);
    // A folder must give an error of its own. The same reader then opens a good file, so earlier
    // failures leave nothing in it that blocks a later open.
    EXPECT_EQ(r.open(dir_.path()).error, EISDIR);
    EXPECT_TRUE(r.open(file("ok.dat")).mine());
}

TEST_F(EventFile, HostileStationCountDoesNotSizeARead) {
    // A file that claims INT_MAX stations is refused from its 276-byte header alone.
    formats::EventFileHead head = recorderHead(100, kStart);
    auto bytes = formats::encodeEventFileHead(head);
    // These four bytes hold the station count, lowest byte first: FF FF FF 7F is 0x7FFFFFFF, or
    // 2147483647, the number the message must quote.
    bytes[120] = 0xFF;
    bytes[121] = 0xFF;
    bytes[122] = 0xFF;
    bytes[123] = 0x7F;
    testsupport::writeFileBytes(file("hostile.dat"), std::string(bytes.begin(), bytes.end()));
    EventFileReader r;
    const auto probe = r.open(file("hostile.dat"));
    EXPECT_EQ(probe.kind, formats::EventFileKind::Broken);
    EXPECT_NE(probe.detail.find("station count 2147483647"), std::string::npos) << probe.detail;
}

// The index counts samples of the given width, not bytes: index 1 at 16 bits is bytes 2 and 3, 00
// 80, which is -32768. An index past the data or a width that is not supported gives 0.
TEST(EventSample, SampleAtReadsEachWidthSignedAndNothingOutside) {
    const auto data = formats_test::hexBytes("FF 80 00 80 FF FF FF 7F");
    struct Case {
        std::size_t index;
        int bits;
        std::int32_t value;
    };
    // At 24 bits, index 1 reads bytes 4 to 7 just as 32 bits does, since such a sample takes four
    // bytes. At 16 bits, index 4 would start at byte 8, just past the data.
    const Case cases[] = {
        {0, 8, -1},          {1, 8, -128},         {2, 8, 0},           {7, 8, 127},
        {8, 8, 0},           {0, 16, -32513},      {1, 16, -32768},     {3, 16, 32767},
        {4, 16, 0},          {0, 32, -2147450625}, {1, 32, 2147483647}, {2, 32, 0},
        {1, 24, 2147483647}, {0, 12, 0},           {0, 64, 0},          {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formats::sampleAt(data, c.index, c.bits), c.value) << c.index << " @" << c.bits;
    }
}

}  // namespace
