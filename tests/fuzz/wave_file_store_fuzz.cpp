// The recorder's waveform store fed any ring nodes. The first byte chooses the save mode and the
// stream's rate, the second where in the hour the nodes begin; then every 6 bytes make one node
// (64 at most): a step of its second from the one before (16 bits, signed), its offset, its
// count, its rate (mostly the stream's, sometimes any, 0 included) and its status. Each sample
// carries a value that only its second and position give (never 0), so a record shows which
// samples it holds.
// Properties (local time is UTC):
//   - every file the store makes reads back with the project's reader: a whole head of one
//     channel at its rate, whole records only, the final header counting them all;
//   - a record only ever gains samples: once written, a later write of the same second holds
//     every sample it held (a whole second is never written again with part of it), and every
//     sample sits at its own second and position;
//   - output is bounded by the nodes: a file holds fewer records than the nodes' distinct
//     seconds plus kMaxGapSeconds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "formats/event_file_head.h"
#include "formats/event_file_reader.h"
#include "formats/event_file_writer.h"
#include "formats/event_second_record.h"
#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "monitor/core/recorder/wave_file_store.h"
#include "platform/text/fixed_field.h"

namespace {

namespace fs = std::filesystem;

// 2024-03-04 23:00:00 UTC.
constexpr std::int32_t kT0 = 1709593200;
constexpr int kMaxNodes = 64;

std::int32_t sampleValue(std::int32_t second, int position) {
    const std::uint32_t mixed =
        static_cast<std::uint32_t>(second) * 2654435761u + static_cast<std::uint32_t>(position) * 40503u;
    return 1 + static_cast<std::int32_t>(mixed % 2000000000u);
}

formats::EventFileHead headFor(std::int32_t start, int rate) {
    formats::EventFileHead head;
    auto& h = head.header;
    text::writeFixedField(h.typeText, formats::kEventTypeText);
    h.stationCount = 1;
    formats::setStartTime(h, start);
    formats::EventStation station;
    station.block.bitsPerSample = 32;
    station.block.samplesPerSecond = rate;
    station.block.channelCount = 1;
    station.channels.emplace_back();
    head.stations.push_back(std::move(station));
    return head;
}

// One file the store made, and the samples each of its records held when last looked at.
struct SeenFile {
    fs::path path;
    std::int32_t start = 0;
    int rate = 0;
    bool closed = false;
    std::vector<std::uint32_t> held;  // per record, a bit per position (rates below 32)
};

// Checks record i (its bytes in `bytes`) against what it held before.
void checkRecord(SeenFile& f, const formats::EventFileLayout& layout, std::uint64_t i,
                 std::span<const std::uint8_t> bytes) {
    std::uint32_t& held = f.held[static_cast<std::size_t>(i)];
    // Most records are fillers: the station's status word, then zeros only.
    static const std::vector<std::uint8_t> zeros(4 * monitor::kMaxSecondSamples, 0);
    const std::span<const std::uint8_t> data = bytes.subspan(4);
    if (std::memcmp(data.data(), zeros.data(), data.size()) == 0) {
        FUZZ_CHECK(held == 0);  // a sample once written stays
        return;
    }
    const auto record = formats::decodeEventSecondRecord(layout, bytes);
    FUZZ_CHECK(record.has_value() && record->stations.size() == 1);
    const std::vector<std::int32_t>& samples = record->stations[0].samples;
    FUZZ_CHECK(samples.size() == static_cast<std::size_t>(f.rate));
    const auto second = static_cast<std::int32_t>(f.start + static_cast<std::int64_t>(i));
    for (std::size_t p = 0; p < samples.size(); ++p) {
        const std::uint32_t bit = 1u << p;
        if (samples[p] == 0) {
            FUZZ_CHECK((held & bit) == 0);
            continue;
        }
        FUZZ_CHECK(samples[p] == sampleValue(second, static_cast<int>(p)));
        held |= bit;
    }
}

// Reads the records written since the last look, and those of the nodes' seconds (the only ones
// the store writes again), and checks them.
void look(SeenFile& f, const std::set<std::int32_t>& seconds) {
    formats::EventFileReader reader;
    FUZZ_CHECK(reader.open(f.path).mine());
    const formats::EventFileLayout& layout = reader.layout();
    FUZZ_CHECK(layout.stations.size() == 1 && layout.stations[0].channelCount == 1);
    FUZZ_CHECK(layout.stations[0].samplesPerSecond == f.rate);
    FUZZ_CHECK(reader.head().header.startTime == f.start);
    const std::uint64_t count = reader.recordsInLength();
    const std::uint64_t seen = f.held.size();
    FUZZ_CHECK(count >= seen);
    const auto recordBytes = static_cast<std::size_t>(layout.recordBytes);
    f.held.resize(static_cast<std::size_t>(count), 0);
    if (count > seen) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count - seen) * recordBytes);
        FUZZ_CHECK(reader.readRecords(seen, count - seen, bytes));
        for (std::uint64_t i = seen; i < count; ++i)
            checkRecord(
                f, layout, i,
                std::span(bytes).subspan(static_cast<std::size_t>(i - seen) * recordBytes, recordBytes));
    }
    std::vector<std::uint8_t> bytes(recordBytes);
    for (const std::int32_t second : seconds) {
        const std::int64_t i = static_cast<std::int64_t>(second) - f.start;
        if (i < 0 || static_cast<std::uint64_t>(i) >= seen) continue;
        FUZZ_CHECK(reader.readRecords(static_cast<std::uint64_t>(i), 1, bytes));
        checkRecord(f, layout, static_cast<std::uint64_t>(i), bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const bool utc = [] {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        return true;
    }();
    (void)utc;
    const fs::path dir = fuzzsupport::fuzzFolder() / "store";
    fs::remove_all(dir);
    fs::create_directories(dir);

    const monitor::SaveMode mode =
        (data[0] & 1) != 0 ? monitor::SaveMode::Hourly : monitor::SaveMode::Continuous;
    const int streamRate = 1 + (data[0] >> 1) % 19;
    std::int32_t time = kT0 + 3600 - 1 - data[1] * 14;
    data += 2;
    size -= 2;

    std::vector<std::unique_ptr<SeenFile>> files;
    monitor::StoreHooks hooks;
    hooks.openFile = [&](formats::EventFileWriter& writer, std::int32_t start, int rate) {
        auto f = std::make_unique<SeenFile>();
        f->path = dir / (std::to_string(files.size()) + ".dat");
        f->start = start;
        f->rate = rate;
        files.push_back(std::move(f));
        return writer.create(files.back()->path, headFor(start, rate));
    };
    hooks.fileClosed = [&](const monitor::ClosedStreamFile& closed) {
        FUZZ_CHECK(closed.headerWritten);
        for (auto& f : files) {
            if (f->path == closed.path) f->closed = true;
        }
    };
    monitor::CWaveFileStore store(mode, hooks);

    std::set<std::int32_t> seconds;
    std::uint64_t written = 0;
    for (int n = 0; n < kMaxNodes && size >= 6; ++n, data += 6, size -= 6) {
        monitor::BlockRingNode node;
        time += static_cast<std::int16_t>(data[0] | data[1] << 8);
        node.time = time;
        node.offset = static_cast<std::int16_t>(data[2] % 24);
        node.count = static_cast<std::int16_t>(data[3] % 24);
        node.rate = static_cast<std::int16_t>(data[4] < 224 ? streamRate : data[4] % 24);
        node.status = static_cast<std::int16_t>(data[5] % 8);
        for (int i = 0; i < node.count && node.offset + i < monitor::kMaxValuesPerNode; ++i)
            node.area[static_cast<std::size_t>(i)] = sampleValue(node.time, node.offset + i);
        seconds.insert(node.time);
        const monitor::StoreStatus status = store.ConsumeNode(node);
        FUZZ_CHECK(status.ok);
        // Look at the open files whenever a record was written.
        if (store.counters().secondsWritten != written) {
            written = store.counters().secondsWritten;
            for (auto& f : files) {
                if (!f->closed) look(*f, seconds);
            }
        }
    }
    FUZZ_CHECK(store.Close().ok);

    for (auto& f : files) {
        FUZZ_CHECK(f->closed);
        look(*f, seconds);
        formats::EventFileReader reader;
        FUZZ_CHECK(reader.open(f->path).mine());
        FUZZ_CHECK(reader.closedCleanly() && !reader.hasPartialRecord());
        FUZZ_CHECK(reader.recordsInLength() < seconds.size() + monitor::kMaxGapSeconds);
    }
    return 0;
}
