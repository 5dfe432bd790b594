// Cost of the block rings: pushing a block, reading it back, storing a decoded data block (cut
// into nodes), and the memory the rings of twelve 500-sps channels hold. Each copy is measured
// beside memcpy of as many bytes, its limit.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "bench/memcpy_reference.h"
#include "monitor/core/link/block_ring.h"
#include "monitor/core/link/channel_group.h"
#include "monitor/core/link/sample_block_split.h"

namespace {

using namespace monitor;

BlockHeader header() {
    BlockHeader h;
    h.time = 1700000000;
    h.rate = 500;
    h.phase = 2;
    h.packetCode = 0x55DF;
    return h;
}

void BM_PushSamples(benchmark::State& state) {
    BlockRing ring;
    RingAlloc(ring, kSampleNodeValues, 5);
    std::vector<std::int32_t> samples(static_cast<std::size_t>(state.range(0)));
    std::iota(samples.begin(), samples.end(), 0);
    const BlockHeader h = header();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring.pushSamples(h, samples));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0) * 4);
    state.SetLabel(memcpyReference(state.range(0) * 4, state.range(0) * 4));
}
BENCHMARK(BM_PushSamples)->Arg(20)->Arg(100)->Arg(500);

void BM_ReadSamples(benchmark::State& state) {
    BlockRing ring;
    RingAlloc(ring, kSampleNodeValues, 5);
    std::vector<std::int32_t> samples(static_cast<std::size_t>(state.range(0)));
    std::iota(samples.begin(), samples.end(), 0);
    for (std::size_t i = 0; i < ring.nodeCount(); ++i) ring.pushSamples(header(), samples);
    BlockRingCursor cursor;
    BlockRingNode node;
    for (auto _ : state) {
        if (!ring.read(cursor, node)) {
            ring.seek(cursor, ring.oldestIntact());  // start the full ring over
            ring.read(cursor, node);
        }
        benchmark::DoNotOptimize(node.area.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0) * 4);
    state.SetLabel(memcpyReference(state.range(0) * 4, state.range(0) * 4));
}
BENCHMARK(BM_ReadSamples)->Arg(20)->Arg(100)->Arg(500);

void BM_PushReply(benchmark::State& state) {
    BlockRing ring;
    RingAlloc(ring, kReplyNodeValues, kReplyBlocksPerSecond);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring.pushBytes(frame));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetLabel(memcpyReference(state.range(0), state.range(0)));
}
BENCHMARK(BM_PushReply)->Arg(64)->Arg(2000);

void BM_ReadReply(benchmark::State& state) {
    BlockRing ring;
    RingAlloc(ring, kReplyNodeValues, kReplyBlocksPerSecond);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (std::size_t i = 0; i < ring.nodeCount(); ++i) ring.pushBytes(frame);
    BlockRingCursor cursor;
    BlockRingNode node;
    for (auto _ : state) {
        if (!ring.read(cursor, node)) {
            ring.seek(cursor, ring.oldestIntact());
            ring.read(cursor, node);
        }
        benchmark::DoNotOptimize(node.area.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetLabel(memcpyReference(state.range(0), state.range(0)));
}
BENCHMARK(BM_ReadReply)->Arg(64)->Arg(2000);

// One decoded 0x55DF block of 100 samples at 500 sps, cut by the frame length into nodes.
void BM_StoreChannelSamples(benchmark::State& state) {
    ChannelGroup group;
    RingAlloc(group.sampleRing, kSampleNodeValues, 5);
    std::vector<std::int32_t> samples(100);
    std::iota(samples.begin(), samples.end(), 0);
    const SampleBlockLayout block{0x55DF, 1700000000, 0, 500, 100, static_cast<std::int32_t>(state.range(0))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(StoreChannelSamples(group, block, 0, 2, samples));
    }
    const auto bytes = static_cast<std::int64_t>(samples.size() * sizeof(std::int32_t));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(memcpyReference(bytes, bytes));
}
BENCHMARK(BM_StoreChannelSamples)->Arg(100)->Arg(20)->Arg(1);

// The references: one block of 20, 100 or 500 samples, a short and a long reply frame.
BENCHMARK(BM_Memcpy)->Args({80, 80})->Args({400, 400})->Args({2000, 2000})->Args({64, 64});

// Memory held by the sample rings of 12 channels at 500 samples per second, for a frame length
// (data_cnt) of state.range(0), plus the one reply ring, sized as the channel groups size them
// (values for 60 s at the channel's rate). The rings are really allocated and measured.
void BM_RingMemory12Channels(benchmark::State& state) {
    const int dataCnt = static_cast<int>(state.range(0));
    const int blocks = blocksPerSecond(500, dataCnt);
    const std::size_t reply = RingMemoryBytes(kReplyNodeValues, kReplyBlocksPerSecond);
    std::size_t measured = 0;
    for (auto _ : state) {
        std::array<BlockRing, 12> rings;
        measured = 0;
        for (auto& ring : rings) {
            RingAlloc(ring, kSampleNodeValues, blocks, 500);
            measured += ring.memoryBytes();
        }
        benchmark::DoNotOptimize(rings.data());
    }
    state.counters["blocks_per_s"] = blocks;
    state.counters["nodes_per_ring"] = 60.0 * blocks;
    state.counters["MiB_12_rings"] = static_cast<double>(measured) / (1024.0 * 1024.0);
    state.counters["MiB_with_reply"] = static_cast<double>(measured + reply) / (1024.0 * 1024.0);
    state.counters["KiB_reply_ring"] = static_cast<double>(reply) / 1024.0;
    state.SetLabel("vs BM_SampleBuffers12Channels");
}
BENCHMARK(BM_RingMemory12Channels)
    ->Arg(100)
    ->Arg(50)
    ->Arg(20)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The reference of the rings' memory: twelve plain buffers of exactly 60 s of samples at 500
// samples per second, allocated the same way.
void BM_SampleBuffers12Channels(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(kRingSeconds) * 500 * sizeof(std::int32_t);
    std::size_t measured = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<std::int32_t[], decltype(&std::free)>> buffers;
        measured = 0;
        for (int c = 0; c < 12; ++c) {
            buffers.emplace_back(static_cast<std::int32_t*>(std::calloc(bytes, 1)), &std::free);
            measured += bytes;
        }
        benchmark::DoNotOptimize(buffers.data());
    }
    state.counters["MiB_12_rings"] = static_cast<double>(measured) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SampleBuffers12Channels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
