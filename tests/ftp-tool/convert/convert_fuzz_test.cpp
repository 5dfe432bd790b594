// Random mutations of recorder files and "digital event" files through the converters and
// exports. Under AddressSanitizer and UndefinedBehaviorSanitizer: no crash, no read past the
// input (packets are handed to the decoder in heap buffers of exactly their size), and output
// bounded by what the input can hold, however its times and counts are damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "formats/event_file_reader.h"
#include "ftp-tool/convert/channel_text.h"
#include "ftp-tool/convert/convert.h"
#include "ftp-tool/convert/ctn_packet.h"
#include "ftp-tool/convert/instrument_event_file.h"
#include "ftp-tool/convert/sac_export.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/recorder_files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
// Has to equal the start time the file generator puts in a head by default: ctnSeeds sets none, so
// packet times counted from here would otherwise fall before the start or leave a gap. mutate also
// plants it, which gives a damaged word a plausible time.
constexpr std::int32_t kStart = 1700000000;
// The biggest record the converters write: three channels at 500 samples per second.
constexpr std::uint64_t kMaxRecordBytes = 4 + 3 * 500 * 4;
constexpr std::uint64_t kMaxHeadBytes = 276 + 120 + 3 * 12312;

// A new file each time: replacing one in place would have the file system flush it on close.
void writeBytes(const fs::path& path, const Bytes& bytes) {
    fs::remove(path);
    testsupport::writeFileBytes(path, bytes);
}

// One to four damages of a kind that breaks lengths, counts and times.
Bytes mutate(Bytes bytes, std::mt19937& rng) {
    const int damages = 1 + static_cast<int>(rng() % 4);
    // The emptiness check comes before each damage because a truncation at place 0 leaves nothing,
    // and rng() % 0 on the next round would be undefined.
    for (int d = 0; d < damages && !bytes.empty(); ++d) {
        const std::size_t at = rng() % bytes.size();
        switch (rng() % 6) {
            case 0:
                bytes[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            case 1:
                bytes[at] = static_cast<std::uint8_t>(rng());
                break;
            case 2: {  // an interesting 32-bit value at an aligned place
                // Several of these sit on or just past a limit the conversion tests exercise:
                // 30200 bytes fit a packet and 30201 are refused, as are 501 samples per second, 4
                // channels and 56 response entries.
                static const std::int32_t values[] = {0,     -1,  1, INT_MAX, INT_MIN, 30200,
                                                      30201, 501, 4, 56,      kStart};
                const std::int32_t v = values[rng() % std::size(values)];
                // Rounds down to a multiple of four, so place 10 gives word 8. The value goes in
                // low byte first, and near the end only the bytes that exist are changed: in a
                // 10-byte input just 8 and 9.
                const std::size_t word = at & ~std::size_t{3};
                for (std::size_t k = 0; k < 4 && word + k < bytes.size(); ++k)
                    bytes[word + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
                break;
            }
            case 3:
                bytes.resize(at);
                break;
            case 4:
                // Removes one to eight bytes, clamped to the end: at place 18 of 20 the range may
                // ask for up to 26 and stops at 20. What follows moves down, so later fields are
                // read from the wrong places.
                bytes.erase(
                    bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + 1 + rng() % 8)));
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 1 + rng() % 8,
                             static_cast<std::uint8_t>(rng()));
                break;
        }
    }
    return bytes;
}

// The random numbers are seeded afresh on every call, so the files come out the same each time.
// The export test takes index 0, the file with three channels.
std::vector<Bytes> ctnSeeds() {
    std::vector<Bytes> seeds;
    std::mt19937 rng(7);
    for (const auto& [rate, channels, seconds] :
         {std::tuple{2, 3, 2}, std::tuple{1, 1, 1}, std::tuple{10, 2, 3}}) {
        testsupport::CtnFileSpec spec;
        spec.rate = rate;
        spec.channels = channels;
        spec.packetCount = 4;
        auto bytes = testsupport::ctnHead(spec);
        for (int p = 0; p < 4; ++p) {
            testsupport::CtnPacketSpec packet;
            // Packets follow one another without a gap or overlap: with seconds 2 they start at 0,
            // 2, 4 and 6 and cover eight seconds.
            packet.time = kStart + p * seconds;
            packet.seconds = seconds;
            packet.sampleCode = p;
            for (int c = 0; c < channels; ++c) {
                std::vector<std::int32_t> samples;
                for (int x = 0; x < rate * seconds; ++x)
                    samples.push_back(static_cast<std::int32_t>(rng() % 2000) - 1000);
                packet.samples.push_back(samples);
            }
            testsupport::append(bytes, testsupport::ctnPacket(packet));
        }
        seeds.push_back(bytes);
    }
    return seeds;
}

// The three type names differ in suffix and case; the rest is the same. lastSecond is the time of
// the last of the five records, not the second after it.
std::vector<Bytes> eventSeeds() {
    std::vector<Bytes> seeds;
    for (const char* type : {"TEP_KLSMA", "TEP_KLSMA2", "tep_klsmar"}) {
        testsupport::InstrumentEventSpec spec;
        spec.type = type;
        spec.rate = 2;
        spec.firstSecond = kStart;
        spec.lastSecond = kStart + 4;
        auto bytes = testsupport::instrumentEventHead(spec);
        for (int s = 0; s < 5; ++s)
            testsupport::append(
                bytes, testsupport::instrumentEventRecord(kStart + s, std::vector<std::int32_t>(6, s)));
        seeds.push_back(bytes);
    }
    return seeds;
}

// What an event file the converter wrote must be: whole records after a valid head, within the
// bound, and a header that counts them all; a failed conversion leaves none.
void checkOutput(const fs::path& path, const ftptool::ConvertResult& result, std::uint64_t maxRecords) {
    // A failure ends the check here because there is no file to open. Callers must remove the
    // previous round's output first, or a stale file would look like one the failed conversion
    // left behind.
    if (!result.ok) {
        EXPECT_FALSE(fs::exists(path));
        return;
    }
    const std::uint64_t size = fs::file_size(path);
    EXPECT_LE(size, kMaxHeadBytes + maxRecords * kMaxRecordBytes);
    formats::EventFileReader reader;
    const auto probe = reader.open(path);
    // ASSERT leaves this function only; the calling test goes on with its next damaged input.
    ASSERT_TRUE(probe.mine()) << probe.detail;
    EXPECT_FALSE(reader.hasPartialRecord());
    EXPECT_LE(reader.recordsInLength(), maxRecords);
    EXPECT_LE(result.records, reader.recordsInLength());
    if (result.ok) {
        EXPECT_TRUE(reader.closedCleanly());
    }
}

// The folder is rebuilt on each call, so files from an earlier input can't mix with this one's.
// Refusal is a valid answer to damaged input; what is required is that a failed export lists no
// files.
void exportBoth(const fs::path& eventPath, const fs::path& parent) {
    const fs::path folder = parent / "exports";
    fs::remove_all(folder);
    fs::create_directory(folder);
    const auto text = ftptool::WriteChannelText(eventPath, folder / "t");
    if (!text.ok) {
        EXPECT_TRUE(text.names.empty());
    }
    const auto sac = ftptool::writeSacFiles(eventPath, folder / "s");
    if (!sac.ok) {
        EXPECT_TRUE(sac.files.empty());
    }
}

TEST(ConverterFuzz, DamagedContinuousRecordFiles) {
    testsupport::TempFolder dir;
    testsupport::ScopedFileSizeLimit limit(512ull << 20);  // a safety net: no runaway output
    std::mt19937 rng(2604);
    int converted = 0;
    for (const Bytes& seed : ctnSeeds()) {
        for (int i = 0; i < 400; ++i) {
            const Bytes input = mutate(seed, rng);
            writeBytes(dir.path() / "in.dat", input);
            fs::remove(dir.path() / "out.evt");
            ftptool::CConvert c;
            c.SetPaths(dir.path() / "out.evt", dir.path() / "in.dat");
            const auto result = c.ConvertCtnToEvent();
            if (!result.ok) {
                EXPECT_FALSE(result.detail.empty());
            }
            // A packet spans at most 15 seconds and takes at least 19 bytes.
            checkOutput(dir.path() / "out.evt", result, 15 * (input.size() / 19 + 1));
            if (result.ok && i % 8 == 0) exportBoth(dir.path() / "out.evt", dir.path());
            converted += result.ok ? 1 : 0;
        }
    }
    // Guards the test itself: if every damaged input were refused, the checks on written files
    // would never run and the test would still pass.
    EXPECT_GT(converted, 0);
}

TEST(ConverterFuzz, DamagedInstrumentEventFiles) {
    testsupport::TempFolder dir;
    testsupport::ScopedFileSizeLimit limit(512ull << 20);
    std::mt19937 rng(2605);
    int converted = 0;
    for (const Bytes& seed : eventSeeds()) {
        for (int i = 0; i < 400; ++i) {
            const Bytes input = mutate(seed, rng);
            writeBytes(dir.path() / "in.evt", input);
            fs::remove(dir.path() / "out.evt");
            ftptool::CConvert c;
            c.SetPaths(dir.path() / "out.evt", dir.path() / "in.evt");
            const auto result = c.ConvertInstrumentEvent();
            if (!result.ok) {
                EXPECT_FALSE(result.detail.empty());
            }
            // Here the bound is a fixed number of seconds that does not grow with the input, so
            // damaged times must not stretch the output beyond it.
            checkOutput(dir.path() / "out.evt", result, ftptool::kMaxInstrumentEventSeconds);
            if (result.ok && i % 8 == 0) exportBoth(dir.path() / "out.evt", dir.path());
            converted += result.ok ? 1 : 0;
        }
    }
    EXPECT_GT(converted, 0);
}

// The exports read event files that may be foreign or damaged: mutate the head mostly.
TEST(ConverterFuzz, DamagedEventFilesThroughTheExports) {
    testsupport::TempFolder dir;
    testsupport::ScopedFileSizeLimit limit(512ull << 20);
    writeBytes(dir.path() / "in.dat", ctnSeeds()[0]);
    ftptool::CConvert c;
    c.SetPaths(dir.path() / "seed.evt", dir.path() / "in.dat");
    ASSERT_TRUE(c.ConvertCtnToEvent().ok);
    const std::string text = testsupport::readFileBytes(dir.path() / "seed.evt");
    const Bytes seed(text.begin(), text.end());
    std::mt19937 rng(2606);
    for (int i = 0; i < 300; ++i) {
        // Damage falls within the first 400 bytes and the rest is joined on again unchanged,
        // though an insertion or removal shifts it. The seed has to be longer than 400 bytes,
        // which its three channel blocks of 12312 ensure.
        Bytes head(seed.begin(), seed.begin() + 400);
        head = mutate(head, rng);
        Bytes input = head;
        input.insert(input.end(), seed.begin() + 400, seed.end());
        if (rng() % 4 == 0) input.resize(rng() % input.size());
        writeBytes(dir.path() / "x.evt", input);
        exportBoth(dir.path() / "x.evt", dir.path());
    }
}

// The packet decoder on damaged packets and plain noise, each in a buffer of exactly its size.
TEST(ConverterFuzz, PacketDecoderStaysInsideThePacket) {
    std::mt19937 rng(2607);
    std::vector<Bytes> packets;
    for (int rate : {1, 2, 10}) {
        testsupport::CtnPacketSpec p;
        p.time = kStart;
        p.seconds = 2;
        for (int c = 0; c < 3; ++c)
            p.samples.push_back(std::vector<std::int32_t>(static_cast<std::size_t>(2 * rate), c * 7));
        packets.push_back(testsupport::ctnPacket(p));
    }
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        Bytes bytes;
        if (i % 4 == 0) {
            bytes.resize(rng() % 64);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        } else {
            bytes = mutate(packets[static_cast<std::size_t>(i) % packets.size()], rng);
        }
        const std::size_t n = bytes.size();
        // A vector may own spare capacity past its size, where a stray read could go unnoticed;
        // this block ends right at the last byte. An empty input gets one byte of storage, yet the
        // span below still has length 0.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[n == 0 ? 1 : n]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        // Rate and channel count are drawn without regard to the packet, so the decoder also meets
        // packets whose sample counts don't match what it is told to expect.
        const int rate = 1 + static_cast<int>(rng() % 12);
        const int channels = 1 + static_cast<int>(rng() % 3);
        const std::size_t bufferBytes = ftptool::ctnSampleBufferBytes(rate, channels);
        std::vector<std::int32_t> samples(bufferBytes / 4);
        const auto r = ftptool::DecodeCtnPacket(std::span<const std::uint8_t>(exact.get(), n), rate, channels,
                                                samples, bufferBytes);
        if (r.ok) {
            ++accepted;
            EXPECT_GE(r.packet.seconds, 1);
            // Recomputes the space the decoded samples need, at four bytes each: rate 10, 2
            // seconds and 3 channels take 240 bytes.
            EXPECT_LE(static_cast<std::size_t>(rate * r.packet.seconds * channels) * 4, bufferBytes);
        } else {
            EXPECT_FALSE(r.problem.empty());
        }
    }
    EXPECT_GT(accepted, 0);
}

}  // namespace
