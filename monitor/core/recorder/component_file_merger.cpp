/*
 * Merges three one-channel files into one by copying the records of the seconds they share. Merge
 * opens and checks the inputs, finds the common range, builds the output head from input 0, then
 * copies in rounds: the same records from each input, interleaved into outBuf, then one write.
 * Until the writer is open a failure leaves through refused; after that through failWrite, which
 * also closes the writer. The head must be complete before the writer is created, because the
 * writer's layout gives the output record size.
 */
#include "monitor/core/recorder/component_file_merger.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "formats/event_file_reader.h"
#include "formats/event_file_writer.h"
#include "platform/bytes/le_reader.h"
#include "platform/file/folder_below.h"

namespace monitor {
namespace {

using formats::EventFileReader;

// Records merged per round of reads and writes: about 1 MB of input per file at 500 samples
// per second.
constexpr std::uint64_t kChunkRecords = 512;

MergeResult refused(MergeOutcome outcome, std::string detail) {
    MergeResult result;
    result.outcome = outcome;
    result.detail = std::move(detail);
    return result;
}

std::int32_t codeAt(std::span<const std::uint8_t> record) {
    return bytes::LeReader(record).i32();
}

}  // namespace

MergeResult CComponentFileMerger::Merge(const std::array<std::filesystem::path, 3>& inputs,
                                        const std::filesystem::path& output,
                                        const file::OpenFolder* outputFolder) {
    // The inputs first: a missing or damaged one must not leave an empty output behind.
    std::array<EventFileReader, 3> in;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const formats::EventFileProbe probe = in[i].open(inputs[i]);
        if (!probe.mine()) {
            return refused(MergeOutcome::InputUnreadable, probe.refusal(inputs[i]));
        }
        const formats::EventFileHead& head = in[i].head();
        // The size test comes first, so front() is not reached on an empty station list.
        if (head.stations.size() != 1 || head.stations.front().channels.size() != 1) {
            return refused(MergeOutcome::InputNotMergeable,
                           inputs[i].string() + ": holds " + std::to_string(head.stations.size()) +
                               " stations; one station of one channel is merged");
        }
    }
    const formats::EventStationLayout& first = in[0].layout().stations.front();
    for (std::size_t i = 1; i < in.size(); ++i) {
        const formats::EventStationLayout& other = in[i].layout().stations.front();
        // The copy loop uses input 0's record size and sample bytes for all three inputs, so rate
        // and byte width must agree before a record is read.
        if (other.samplesPerSecond != first.samplesPerSecond ||
            other.bytesPerSample != first.bytesPerSample) {
            return refused(MergeOutcome::FormatsDiffer,
                           inputs[i].string() + ": " + std::to_string(other.samplesPerSecond) +
                               " samples per second of " + std::to_string(other.bitsPerSample) +
                               " bits, but " + inputs[0].string() + ": " +
                               std::to_string(first.samplesPerSecond) + " of " +
                               std::to_string(first.bitsPerSample));
        }
    }

    // Align on the latest start; every input skips the seconds before it.
    std::int32_t start = in[0].head().header.startTime;
    for (const EventFileReader& r : in) start = std::max(start, r.head().header.startTime);
    std::array<std::uint64_t, 3> skip{};
    std::int64_t count = INT64_MAX;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // start is the largest of the three, so the difference cannot be negative; 64 bits keep it
        // from overflowing. Starts 100, 102 and 101 with 10 records each give start 102, skips 2,
        // 0 and 1, and 8, 10 and 9 records left, so n is 8: seconds 102 to 109.
        skip[i] =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(start) - in[i].head().header.startTime);
        // Signed, so that an input ending before the common start yields a negative count instead
        // of a huge one: 5 records with 10 to skip give -5.
        count = std::min(
            count, static_cast<std::int64_t>(in[i].recordsInLength()) - static_cast<std::int64_t>(skip[i]));
    }
    if (count <= 0) {
        return refused(MergeOutcome::NoCommonSeconds, inputs[0].string() + ", " + inputs[1].string() + ", " +
                                                          inputs[2].string() + ": no second in common");
    }
    const auto n = static_cast<std::uint64_t>(count);

    formats::EventFileHead head = in[0].head();
    formats::setStartTime(head.header, start);
    head.header.recordCount = static_cast<std::int32_t>(std::min<std::uint64_t>(n, INT32_MAX));
    formats::EventStation& station = head.stations.front();
    station.block.channelCount = 3;
    // Input 0's own channel goes too: the loop adds it again as the first of three, which keeps
    // the order 0, 1, 2.
    station.channels.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        station.channels.push_back(in[i].head().stations.front().channels.front());
        station.channels.back().componentNumber = static_cast<std::int32_t>(i);
    }

    formats::EventFileWriter out;
    const std::string name = output.filename().string();
    if (outputFolder != nullptr && outputFolder->holdsLink(name))
        return refused(MergeOutcome::WriteFailed,
                       "the file " + output.string() + " is a symbolic link; it is not followed");
    // In a held-open folder the merged file is written aside: an earlier file of the name keeps
    // its contents until the new one is whole and durable, and a failure removes only the
    // temporary file.
    if (auto status =
            outputFolder != nullptr ? out.createAside(*outputFolder, name, head) : out.create(output, head);
        !status)
        return refused(MergeOutcome::WriteFailed, status.detail);
    // The writer is closed before the path is removed, and a failed removal is ignored so that the
    // first error stays the one reported. With a held folder nothing is removed by name here,
    // since that name may still belong to the earlier file.
    auto failWrite = [&](std::string detail) {
        out.close();
        if (outputFolder == nullptr) {
            std::error_code ignored;
            std::filesystem::remove(output, ignored);
        }
        return refused(MergeOutcome::WriteFailed, std::move(detail));
    };

    const std::size_t inSize = static_cast<std::size_t>(in[0].layout().recordBytes);
    // A record is four bytes of code followed by the samples. With a dataSize of 1000 the three
    // sample blocks start at bytes 4, 1004 and 2004 of the output record.
    const std::size_t dataSize = first.dataBytes;
    const std::size_t outSize = static_cast<std::size_t>(out.layout().recordBytes);
    std::array<std::vector<std::uint8_t>, 3> inBuf;
    std::vector<std::uint8_t> outBuf;
    std::uint64_t written = 0;
    bool shortRead = false;
    std::string readProblem;
    while (written < n && !shortRead) {
        // The last round takes what is left: 1200 records go as 512, 512 and 176.
        std::uint64_t chunk = std::min(kChunkRecords, n - written);
        for (std::size_t i = 0; i < in.size(); ++i) {
            inBuf[i].resize(static_cast<std::size_t>(chunk) * inSize);
            // skip turns an output record number into this input's own: with 2 skipped and 512
            // written, reading goes on at record 514. If one input fails, the whole round is
            // dropped, including what the others delivered.
            if (!in[i].readRecords(skip[i] + written, chunk, inBuf[i], &readProblem)) {
                // The file shrank since it was measured: the merge ends with the records
                // written so far, and the header counts those.
                shortRead = true;
                break;
            }
        }
        if (shortRead) break;
        outBuf.resize(static_cast<std::size_t>(chunk) * outSize);
        for (std::size_t k = 0; k < chunk; ++k) {
            std::uint8_t* o = outBuf.data() + k * outSize;
            std::int32_t code = 0;
            // Stops at the first non-zero code: 0, 5, 7 gives 5.
            for (std::size_t i = 0; i < in.size() && code == 0; ++i) {
                code = codeAt(std::span<const std::uint8_t>(inBuf[i]).subspan(k * inSize, 4));
            }
            // Low byte first, the order codeAt reads; the unsigned cast keeps the sign bit out of
            // the shifts.
            for (int b = 0; b < 4; ++b)
                o[b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(code) >> (8 * b));
            for (std::size_t i = 0; i < in.size(); ++i) {
                std::memcpy(o + 4 + i * dataSize, inBuf[i].data() + k * inSize + 4, dataSize);
            }
        }
        if (auto status = out.writeRecords(written, outBuf); !status) return failWrite(status.detail);
        written += chunk;
    }
    // n is at least 1 here, so nothing written means the first round's read failed. failWrite
    // cleans up, then the outcome is changed because an input, not the output, was at fault.
    if (written == 0) {
        MergeResult result = failWrite(readProblem);
        result.outcome = MergeOutcome::InputUnreadable;
        return result;
    }
    if (auto status = out.finish(); !status) return failWrite(status.detail);

    MergeResult result;
    result.startTime = start;
    result.records = written;
    return result;
}

std::string_view describe(MergeOutcome outcome) {
    switch (outcome) {
        case MergeOutcome::Merged:
            return "merged";
        case MergeOutcome::InputUnreadable:
            return "a component file cannot be read";
        case MergeOutcome::InputNotMergeable:
            return "a component file holds more than one channel";
        case MergeOutcome::FormatsDiffer:
            return "the component files differ in rate or sample width";
        case MergeOutcome::NoCommonSeconds:
            return "the component files share no second";
        case MergeOutcome::WriteFailed:
            return "the merged file cannot be written";
    }
    // Reached only by a value outside the enumerators; without a default label a compiler can warn
    // when an outcome has no text.
    return "unknown";
}

}  // namespace monitor
