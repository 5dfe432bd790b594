// Decoding speed of the compressed sample coding on a seismic-like signal, beside libmseed's
// Steim2 and Steim1 decoders and memcpy on the same samples, all in the same run. Read the
// "items_per_second" column: decoded samples per second. Every row names the Steim2 row in its
// label; scripts/bench prints the two side by side.
//
// The signal is a random walk of small steps (background noise) with an occasional large step
// (an event), 2048 distinct 500-sample blocks in a row, so that the decoders meet many different
// blocks as they do on a link, not one block the branch predictor has learnt. Each iteration
// decodes every block once.
//   BM_SampleDecode     blocks as the encoder codes them (the scheme and selectors it picks)
//   BM_SampleDecodeRaw  the same blocks as raw samples (scheme 23)
//   BM_Steim2Decode     the same signal in full 4096-byte Steim2 miniSEED records, as a miniSEED
//                       writer fills them (the reference)
//   BM_Steim1Decode     the same in full Steim1 records
//   BM_MemcpySamples    memcpy of each block's samples (the bytes the decoder writes) from a
//                       source the size of the coded blocks: the bound of any decoder
// The Steim rows go through msr_unpack_data, libmseed's public entry to its decoders, on records
// whose headers were parsed once outside the loop.
#include <benchmark/benchmark.h>
#include <libmseed.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "formats/sample_coding.h"

namespace {

constexpr int kBlock = 500;
constexpr int kBlocks = 2048;

// The walk: steps of a few tens of counts, and about once in 400 samples a step of up to 2^20.
const std::vector<std::int32_t>& signal() {
    static const std::vector<std::int32_t> samples = [] {
        std::mt19937 rng(20231115);
        std::normal_distribution<double> noise(0.0, 40.0);
        std::uniform_int_distribution<int> event(0, 399);
        std::uniform_int_distribution<std::int32_t> jump(-(1 << 20), 1 << 20);
        std::vector<std::int32_t> s(static_cast<std::size_t>(kBlock) * kBlocks);
        std::int64_t v = 12345;
        for (auto& x : s) {
            v += static_cast<std::int64_t>(noise(rng));
            if (event(rng) == 0) v += jump(rng);
            v = std::clamp<std::int64_t>(v, -(std::int64_t{1} << 28), std::int64_t{1} << 28);
            x = static_cast<std::int32_t>(v);
        }
        return s;
    }();
    return samples;
}

std::span<const std::int32_t> block(int b) {
    return std::span<const std::int32_t>(signal()).subspan(static_cast<std::size_t>(b) * kBlock, kBlock);
}

struct CodedBlocks {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> starts;  // kBlocks + 1 offsets
};

CodedBlocks encodeAll(int scheme) {
    CodedBlocks coded;
    for (int b = 0; b < kBlocks; ++b) {
        coded.starts.push_back(coded.bytes.size());
        if (formats::encodeSamples(block(b), coded.bytes, {scheme, {}}) != formats::CodingError::None)
            throw std::runtime_error("a block does not encode");
    }
    coded.starts.push_back(coded.bytes.size());
    return coded;
}

void runOurDecoder(benchmark::State& state, int scheme) {
    const CodedBlocks coded = encodeAll(scheme);
    std::vector<std::int32_t> out(kBlock);
    for (int b = 0; b < kBlocks; ++b) {
        const std::span<const std::uint8_t> stream(
            coded.bytes.data() + coded.starts[static_cast<std::size_t>(b)],
            coded.bytes.size() - coded.starts[static_cast<std::size_t>(b)]);
        if (!formats::decodeSamples(stream, kBlock, out) ||
            !std::equal(out.begin(), out.end(), block(b).begin())) {
            state.SkipWithError("round trip failed");
            return;
        }
    }
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            const std::size_t start = coded.starts[static_cast<std::size_t>(b)];
            const auto r = formats::decodeSamples(
                std::span<const std::uint8_t>(coded.bytes.data() + start, coded.bytes.size() - start), kBlock,
                out);
            benchmark::DoNotOptimize(r);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock * kBlocks);
    state.counters["bytes_per_sample"] = static_cast<double>(coded.bytes.size()) / (kBlock * kBlocks);
    state.SetLabel("vs BM_Steim2Decode");
}

void BM_SampleDecode(benchmark::State& state) {
    runOurDecoder(state, -1);
}
BENCHMARK(BM_SampleDecode);

void BM_SampleDecodeRaw(benchmark::State& state) {
    runOurDecoder(state, formats::kRawScheme);
}
BENCHMARK(BM_SampleDecodeRaw);

void keepRecord(char* record, int length, void* handlerData) {
    auto* records = static_cast<std::vector<std::vector<char>>*>(handlerData);
    records->emplace_back(record, record + length);
}

// The whole signal packed into full 4096-byte miniSEED records of `encoding`, as a miniSEED
// writer fills them (each record as many samples as its frames hold).
std::vector<std::vector<char>> steimRecords(std::int8_t encoding) {
    std::vector<std::int32_t> samples(signal());
    MSRecord* msr = msr_init(nullptr);
    std::strcpy(msr->network, "XX");
    std::strcpy(msr->station, "BENCH");
    std::strcpy(msr->channel, "HHZ");
    msr->samprate = 500.0;
    msr->reclen = 4096;
    msr->encoding = encoding;
    msr->byteorder = 1;
    msr->datasamples = samples.data();
    msr->numsamples = static_cast<std::int64_t>(samples.size());
    msr->sampletype = 'i';
    std::vector<std::vector<char>> records;
    std::int64_t packed = 0;
    msr_pack(msr, keepRecord, &records, &packed, 1, 0);
    msr->datasamples = nullptr;  // ours, not libmseed's
    msr_free(&msr);
    if (packed != static_cast<std::int64_t>(samples.size()))
        throw std::runtime_error("the signal does not pack");
    return records;
}

void runSteim(benchmark::State& state, std::int8_t encoding) {
    std::vector<std::vector<char>> records = steimRecords(encoding);
    std::vector<MSRecord*> parsed(records.size(), nullptr);
    // miniSEED data are big-endian: swap on a little-endian host.
    const int swap = ms_bigendianhost() ? 0 : 1;
    std::size_t decoded = 0;
    std::size_t codedBytes = 0;
    for (std::size_t r = 0; r < records.size(); ++r) {
        MSRecord*& msr = parsed[r];
        const int n =
            msr_unpack(records[r].data(), static_cast<int>(records[r].size()), &msr, 0, 0) == MS_NOERROR
                ? msr_unpack_data(msr, swap, 0)
                : -1;
        if (n <= 0 || std::memcmp(msr->datasamples, signal().data() + decoded,
                                  static_cast<std::size_t>(n) * sizeof(std::int32_t)) != 0) {
            state.SkipWithError("Steim round trip failed");
            for (MSRecord*& m : parsed) msr_free(&m);
            return;
        }
        decoded += static_cast<std::size_t>(n);
        codedBytes += records[r].size();
    }
    if (decoded != signal().size()) {
        state.SkipWithError("Steim records lost samples");
        for (MSRecord*& m : parsed) msr_free(&m);
        return;
    }
    for (auto _ : state) {
        for (MSRecord* msr : parsed) {
            const int n = msr_unpack_data(msr, swap, 0);
            benchmark::DoNotOptimize(n);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock * kBlocks);
    state.counters["bytes_per_sample"] = static_cast<double>(codedBytes) / (kBlock * kBlocks);
    state.counters["samples_per_record"] = static_cast<double>(decoded) / static_cast<double>(records.size());
    for (MSRecord*& m : parsed) msr_free(&m);
}

void BM_Steim2Decode(benchmark::State& state) {
    runSteim(state, DE_STEIM2);
}
BENCHMARK(BM_Steim2Decode);

void BM_Steim1Decode(benchmark::State& state) {
    runSteim(state, DE_STEIM1);
    state.SetLabel("vs BM_Steim2Decode");
}
BENCHMARK(BM_Steim1Decode);

// Copies each block's 500 samples (the bytes the decoder writes, into one block-sized buffer as
// the decoder does) from a source as large as the coded blocks the decoder reads, so that the
// copy meets the caches as the decoder does.
void BM_MemcpySamples(benchmark::State& state) {
    const CodedBlocks coded = encodeAll(-1);
    const std::size_t blockBytes = kBlock * sizeof(std::int32_t);
    std::vector<std::uint8_t> source(std::max(coded.bytes.size(), blockBytes));
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 31);
    const std::size_t lastStart = source.size() - blockBytes;
    std::vector<std::int32_t> out(kBlock);
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            const std::size_t start = std::min(coded.starts[static_cast<std::size_t>(b)], lastStart);
            std::memcpy(out.data(), source.data() + start, blockBytes);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock * kBlocks);
    state.SetLabel("vs BM_Steim2Decode");
}
BENCHMARK(BM_MemcpySamples);

}  // namespace
