// Frames scanned per second: a stream of waveform packets (100 to 600 bytes), short replies and
// events, with some garbage between frames, received in socket-sized pieces into the scanner.
// The reference is memcpy of the same stream in one move, at memory speed: the scanner copies
// every byte in. (Copies of the pieces themselves are no limit: glibc copies pieces of 2 KiB to
// a few MiB with "rep movsb", which runs at about 1.5 GB/s on this processor, a twentieth of
// what a copy of the same bytes in smaller or larger moves reaches.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/memcpy_reference.h"
#include "protocol/frame_scanner.h"
#include "protocol/instrument_frame.h"

namespace {

constexpr std::int64_t kStreamBytes = 4 * 1024 * 1024;  // at least; the last frame ends it

struct Stream {
    std::vector<std::uint8_t> bytes;
    std::size_t frames = 0;
};

Stream makeStream() {
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Stream s;
    while (s.bytes.size() < static_cast<std::size_t>(kStreamBytes)) {
        const int kind = pick(0, 9);
        std::uint16_t code = 0;
        std::size_t payload = 0;
        if (kind < 7) {  // waveform packets dominate the stream
            const std::uint16_t codes[] = {0x55DF, 0x55FF, 0x55EF, 0x55AF};
            code = codes[pick(0, 3)];
            payload = static_cast<std::size_t>(pick(100, 600));
        } else if (kind < 9) {  // replies and status reports
            code = static_cast<std::uint16_t>(0xC000 + pick(0, 0x70));
            payload = static_cast<std::size_t>(pick(0, 60));
        } else {  // events
            code = static_cast<std::uint16_t>(0xD000 + pick(0, 8));
            payload = static_cast<std::size_t>(pick(4, 40));
        }
        std::vector<std::uint8_t> body(payload);
        for (auto& b : body) b = static_cast<std::uint8_t>(pick(0, 255));
        const auto frame = monitor::InstrumentFrame::build(code, body);
        s.bytes.insert(s.bytes.end(), frame.begin(), frame.end());
        ++s.frames;
        if (pick(0, 19) == 0) {  // now and then some garbage between frames
            for (int i = pick(1, 64); i > 0; --i) s.bytes.push_back(static_cast<std::uint8_t>(pick(0, 255)));
        }
    }
    return s;
}

void BM_FrameScan(benchmark::State& state) {
    static const Stream stream = makeStream();
    const auto piece = static_cast<std::size_t>(state.range(0));
    std::size_t found = 0;
    for (auto _ : state) {
        monitor::FrameScanner scanner;
        std::size_t fed = 0;
        found = 0;
        while (fed < stream.bytes.size()) {
            auto room = scanner.writableSpace();
            const std::size_t n = std::min({room.size(), piece, stream.bytes.size() - fed});
            std::copy_n(stream.bytes.data() + fed, n, room.data());
            scanner.commit(n);
            fed += n;
            for (auto r = scanner.next(); r.status != monitor::ScanStatus::NeedMore; r = scanner.next()) {
                if (r.status == monitor::ScanStatus::Frame) {
                    benchmark::DoNotOptimize(r.frame.code);
                    ++found;
                }
            }
        }
    }
    if (found != stream.frames) state.SkipWithError("frames lost");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.frames));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.bytes.size()));
    state.SetLabel(memcpyReference(kStreamBytes, kStreamBytes));
}
// A TCP segment's worth, a typical socket read, and a large read.
BENCHMARK(BM_FrameScan)->Arg(1460)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Args({kStreamBytes, kStreamBytes})->Unit(benchmark::kMillisecond);

}  // namespace
