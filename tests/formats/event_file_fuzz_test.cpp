// Random and bit-flipped "digital event" heads. Every input lives in a heap buffer of exactly its
// size, so AddressSanitizer reports any read past it; UBSan reports overflowing sizes. A head
// the parser accepts must be one that can be trusted: it lies inside the file, its counts are in
// range, it writes back as the same bytes, and its records decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/event_file_head.h"
#include "formats/event_file_reader.h"
#include "formats/event_second_record.h"
#include "support/event_files.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

using formats::EventFileKind;

constexpr std::int32_t kStart = 1709593209;

// Checks what an accepted head promises; returns the number of records decoded.
std::size_t checkAccepted(const std::vector<std::uint8_t>& file, const formats::EventHeadResult& r) {
    // The checks use EXPECT, so one bad head reports everything wrong with it and the fuzz loop
    // goes on.
    const auto& layout = r.layout;
    EXPECT_TRUE(r.detail.empty());
    EXPECT_LE(layout.headBytes, file.size());
    EXPECT_GT(layout.recordBytes, 0u);
    EXPECT_GE(r.head.header.stationCount, 1);
    EXPECT_LE(r.head.header.stationCount, formats::kMaxEventStations);
    EXPECT_EQ(r.head.stations.size(), static_cast<std::size_t>(r.head.header.stationCount));
    for (const auto& s : r.head.stations) {
        EXPECT_EQ(s.channels.size(), static_cast<std::size_t>(s.block.channelCount));
        EXPECT_GE(s.block.samplesPerSecond, 1);
        EXPECT_LE(s.block.samplesPerSecond, formats::kMaxEventSampleRate);
        // A stored size of 0 marks a width that cannot be stored, and such a head must not be
        // accepted.
        EXPECT_NE(formats::storedSampleBytes(s.block.bitsPerSample), 0);
    }
    // Encoding the parsed head must give the input back, flipped bits in uninterpreted fields
    // included. The size is compared first, so the byte comparison covers exactly the head.
    const auto again = formats::encodeEventFileHead(r.head);
    EXPECT_TRUE(again.size() == layout.headBytes && std::equal(again.begin(), again.end(), file.begin()));
    std::size_t decoded = 0;
    // Four records at most keep each round short; recordsIn bounds the loop so that the subspan
    // stays inside the file.
    for (std::uint64_t i = 0; i < layout.recordsIn(file.size()) && i < 4; ++i) {
        const auto bytes = std::span<const std::uint8_t>(file).subspan(
            static_cast<std::size_t>(layout.recordOffset(i)), static_cast<std::size_t>(layout.recordBytes));
        // A copy of just this record. Decoding from a view into file would let a read past the
        // record land in the next one unnoticed.
        const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
        if (formats::decodeEventSecondRecord(layout, exact)) ++decoded;
    }
    return decoded;
}

// Valid files to damage: the recorder's, a merged one, and two stations of other widths.
std::vector<std::vector<std::uint8_t>> seeds() {
    std::vector<formats::EventFileHead> heads;
    heads.push_back(testsupport::recorderHead(100, kStart));
    // Three channels in one station; count and list change together so that the head stays valid.
    auto merged = testsupport::recorderHead(50, kStart);
    merged.stations[0].block.channelCount = 3;
    merged.stations[0].channels.resize(3);
    heads.push_back(merged);
    auto two = testsupport::recorderHead(20, kStart);
    two.stations[0].block.bitsPerSample = 16;
    // Copied after the width is set to 16 bits, then changed to 8 bits and two channels. Both
    // stations take 4 + 40 = 44 bytes per record: 20 samples of two bytes, and 2 * 20 samples of
    // one byte.
    auto second = two.stations[0];
    second.block.bitsPerSample = 8;
    second.block.channelCount = 2;
    second.channels.resize(2);
    two.stations.push_back(second);
    two.header.stationCount = 2;
    heads.push_back(two);

    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& head : heads) {
        auto bytes = formats::encodeEventFileHead(head);
        // Dereferenced without a check, so every head built above has to validate; a new seed with
        // mismatched counts would break here.
        const auto layout = *formats::validateEventFileHead(head).layout;
        for (std::uint64_t i = 0; i < 2; ++i) {
            const auto rec = testsupport::numberedRecord(layout, 1, i, 0);
            const auto recBytes = *formats::encodeEventSecondRecord(layout, rec);
            bytes.insert(bytes.end(), recBytes.begin(), recBytes.end());
        }
        out.push_back(std::move(bytes));
    }
    return out;
}

TEST(EventFileFuzz, BitFlippedHeadsAreRefusedOrTrusted) {
    // A fixed seed makes a failing round come back on the next run.
    std::mt19937 random(20240305);
    const auto valid = seeds();
    int accepted = 0;
    int broken = 0;
    for (int round = 0; round < 6000; ++round) {
        // The rounds take the three seeds in turn, 2000 rounds each, and damage a fresh copy.
        std::vector<std::uint8_t> file = valid[static_cast<std::size_t>(round) % valid.size()];
        // Most flips go into the header and the station blocks, where the counts are.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int f = 0; f < flips; ++f) {
            // Three flips in four stay within the first 420 bytes: the 276-byte header, the
            // 120-byte station block and the first 24 bytes of a channel block. The rest may hit
            // any byte, records included.
            const std::size_t span =
                random() % 4 == 0 ? file.size() : std::min<std::size_t>(file.size(), 420);
            const std::size_t at = random() % span;
            file[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        // One round in five is cut to a length from 0 to the full size. The + 1 keeps the uncut
        // length possible, and the file never grows.
        if (random() % 5 == 0) file.resize(random() % (file.size() + 1));
        // Shrinking a vector keeps its capacity, so the parser gets a new buffer with nothing
        // spare behind the cut.
        const std::vector<std::uint8_t> exact(file.begin(), file.end());
        const auto r = formats::parseEventFileHead(exact, exact.size());
        if (r.kind == EventFileKind::Mine) {
            ++accepted;
            checkAccepted(exact, r);
        } else {
            // Flips in the type text can also give NotMine, which is counted on neither side but
            // still needs a detail.
            broken += r.kind == EventFileKind::Broken;
            EXPECT_FALSE(r.detail.empty());
        }
    }
    // Both sides were exercised.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(broken, 100);
}

TEST(EventFileFuzz, RandomHeadsWithTheTypeTextAreRefusedOrTrusted) {
    std::mt19937 random(7);
    int accepted = 0;
    for (int round = 0; round < 2000; ++round) {
        // At least 16 bytes, so that the type text below fits.
        std::vector<std::uint8_t> file(16 + random() % 50000);
        for (std::size_t i = 0; i < file.size(); i += 4) {
            const std::uint32_t word = random();
            // The last word may be partial: with 18 bytes the step at 16 copies only two.
            std::memcpy(file.data() + i, &word, std::min<std::size_t>(4, file.size() - i));
        }
        // Thirteen letters, the two written zeros and the literal's own terminator make the 16
        // bytes copied.
        std::memcpy(file.data(), "digital event\0\0", 16);
        // Counts near the edges of what is allowed, so that some heads pass.
        if (file.size() >= 276 + 120 && random() % 2 == 0) {
            auto putI32 = [&](std::size_t at, std::int32_t v) {
                for (int i = 0; i < 4; ++i)
                    file[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
            };
            // Station count from -1 to 2. Only 1 has a real chance, as a second station block
            // would consist of random bytes.
            putI32(120, static_cast<std::int32_t>(random() % 4) - 1);
            // Rate from -50 to 1049, which crosses both ends of the allowed 1 to 1000.
            putI32(276 + 40, static_cast<std::int32_t>(random() % 1100) - 50);
            // Channel count from -1 to 3.
            putI32(276 + 44, static_cast<std::int32_t>(random() % 5) - 1);
            // The four widths that can be stored, mixed with others such as 0 and 12 that are
            // refused.
            const std::int16_t bits[] = {8, 16, 24, 32, 0, 12, -8};
            const std::int16_t b = bits[random() % 7];
            file[276 + 34] = static_cast<std::uint8_t>(b);
            file[276 + 35] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(b) >> 8);
        }
        const std::vector<std::uint8_t> exact(file.begin(), file.end());
        const auto r = formats::parseEventFileHead(exact, exact.size());
        // Ownership is decided by the type text alone, so any other fault has to come out as
        // Broken.
        EXPECT_NE(r.kind, EventFileKind::NotMine) << "the type text is there";
        if (r.kind == EventFileKind::Mine) {
            ++accepted;
            checkAccepted(exact, r);
        }
    }
    EXPECT_GT(accepted, 20);
}

TEST(EventFileFuzz, ReaderOnDamagedFilesReadsOnlyWhatIsThere) {
    // The same damage on disk: the reader opens, counts and reads every record it reports.
    testsupport::TempFolder dir;
    std::mt19937 random(99);
    const auto valid = seeds();
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> file = valid[static_cast<std::size_t>(round) % valid.size()];
        for (int f = 0; f < 3; ++f) {
            // Only the first 420 bytes are hit, which include the counts and the header's record
            // count at offset 272.
            file[random() % std::min<std::size_t>(file.size(), 420)] ^=
                static_cast<std::uint8_t>(1u << (random() % 8));
        }
        // Cuts up to 2999 bytes from the end. The smallest seed has 12708 + 2 * 404 = 13516 bytes,
        // so the size cannot wrap, while its two records and part of its head can go.
        file.resize(file.size() - random() % 3000);
        const auto path = dir.path() / "damaged.dat";
        testsupport::writeFileBytes(path, std::string(file.begin(), file.end()));
        formats::EventFileReader reader;
        // A refused file is a fine outcome here; the rest concerns files the reader accepts.
        if (!reader.open(path).mine()) continue;
        // The header's count may have been damaged and the length may have been cut, yet under
        // either rule the reported records must all be readable.
        for (auto rule : {formats::EventRecordCount::Header, formats::EventRecordCount::Length}) {
            const std::uint64_t n = reader.recordCount(rule);
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(reader.layout().recordBytes));
            for (std::uint64_t i = 0; i < n; ++i) EXPECT_TRUE(reader.readRecords(i, 1, bytes)) << round;
            // The first index past the records that fit in the file's length has to fail.
            EXPECT_FALSE(reader.readRecords(reader.recordsInLength(), 1, bytes));
        }
    }
}

}  // namespace
