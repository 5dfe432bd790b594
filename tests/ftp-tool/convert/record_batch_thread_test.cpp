#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "formats/event_file_writer.h"
#include "formats/event_second_record.h"
#include "ftp-tool/convert/record_batch.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using formats::EventFileWriter;
using ftptool::RecordBatch;

constexpr std::int32_t kStart = 1700000000;
constexpr int kRate = 500;  // records of 2004 bytes: about 520 in a batch

// The records to write, in order: (index, tag of its numbered samples).
using Plan = std::vector<std::pair<std::uint64_t, int>>;

void appendRun(Plan& plan, std::uint64_t first, std::uint64_t end, int tag) {
    for (std::uint64_t i = first; i < end; ++i) plan.emplace_back(i, tag);
}

std::vector<std::uint8_t> recordBytes(const formats::EventFileLayout& layout, std::uint64_t index, int tag) {
    return *formats::encodeEventSecondRecord(layout, testsupport::numberedRecord(layout, tag, index, 0));
}

// Writes `plan` through a batch; the status of the last add() and of flush().
std::pair<file::FileStatus, file::FileStatus> writeThroughBatch(EventFileWriter& writer, const Plan& plan) {
    const std::size_t words = writer.layout().recordBytes / 4;
    RecordBatch batch(writer, words);
    file::FileStatus added;
    for (const auto& [index, tag] : plan) {
        const auto bytes = recordBytes(writer.layout(), index, tag);
        std::memcpy(batch.room().data(), bytes.data(), bytes.size());
        added = batch.add(index, words);
        if (!added) break;
    }
    return {added, batch.flush()};
}

TEST(RecordBatch, WritesEveryRecordAtItsIndexAcrossBatchesGapsAndOverlaps) {
    testsupport::TempFolder dir;
    Plan plan;
    appendRun(plan, 0, 1200, 1);
    appendRun(plan, 1300, 2400, 1);  // a gap of 100 seconds: fillers
    appendRun(plan, 2000, 2100, 2);  // an overlap: written over in place
    appendRun(plan, 2400, 3000, 1);  // and on after the end

    EventFileWriter direct;
    ASSERT_TRUE(direct.create(dir.path() / "direct.evt", testsupport::recorderHead(kRate, kStart)));
    for (const auto& [index, tag] : plan)
        ASSERT_TRUE(direct.writeRecords(index, recordBytes(direct.layout(), index, tag)));
    ASSERT_TRUE(direct.finish());

    EventFileWriter batched;
    ASSERT_TRUE(batched.create(dir.path() / "batched.evt", testsupport::recorderHead(kRate, kStart)));
    const auto [added, flushed] = writeThroughBatch(batched, plan);
    EXPECT_TRUE(added) << added.detail;
    EXPECT_TRUE(flushed) << flushed.detail;
    EXPECT_EQ(batched.recordCount(), 3000u);
    ASSERT_TRUE(batched.finish());

    const std::string written = testsupport::readFileBytes(dir.path() / "batched.evt");
    EXPECT_EQ(written.size(), fs::file_size(dir.path() / "direct.evt"));
    EXPECT_TRUE(written == testsupport::readFileBytes(dir.path() / "direct.evt"));
}

TEST(RecordBatch, AFailedWriteIsReportedAndNothingIsWrittenAfterIt) {
    testsupport::TempFolder dir;
    Plan plan;
    appendRun(plan, 0, 3000, 1);  // about 6 MB
    EventFileWriter writer;
    ASSERT_TRUE(writer.create(dir.path() / "full.evt", testsupport::recorderHead(kRate, kStart)));
    std::pair<file::FileStatus, file::FileStatus> statuses;
    {
        // Room for about one and a half batches, as a disk that fills up meanwhile.
        testsupport::ScopedFileSizeLimit full(1600 * 1024);
        if (!full.active()) GTEST_SKIP() << "no file size limit here";
        statuses = writeThroughBatch(writer, plan);
    }
    const auto& [added, flushed] = statuses;
    EXPECT_FALSE(flushed);
    EXPECT_EQ(flushed.error, EFBIG) << flushed.detail;
    // The failure reached add() before the plan's end, unless it came with the last batch.
    if (!added) {
        EXPECT_EQ(added.error, EFBIG);
    }

    // What stays is the batches before the failed one, whole: the file ends after the records
    // the writer counts, and each of them is the one planned.
    const std::uint64_t records = writer.recordCount();
    EXPECT_GT(records, 0u);
    EXPECT_LT(records, 3000u);
    const std::string written = testsupport::readFileBytes(dir.path() / "full.evt");
    ASSERT_EQ(written.size(), writer.layout().recordOffset(records));
    for (std::uint64_t i : {std::uint64_t{0}, records / 2, records - 1}) {
        const auto expected = recordBytes(writer.layout(), i, 1);
        EXPECT_EQ(written.compare(writer.layout().recordOffset(i), expected.size(),
                                  std::string(expected.begin(), expected.end())),
                  0)
            << "record " << i;
    }
    EXPECT_TRUE(writer.close());
}

}  // namespace
