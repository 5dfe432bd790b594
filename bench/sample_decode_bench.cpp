// Decoding speed of the compressed sample coding, 500-sample blocks, for schemes 0, 11, 22 and 23,
// against libmseed's Steim2 decoder on the same samples (one 4096-byte record per block).
// Read the "items_per_second" column: decoded samples per second. Each row of ours names its
// Steim2 row in its label; scripts/bench prints the two side by side.
//
// The Steim2 figure goes through msr_unpack_data, libmseed's public entry to its decoders, on a
// record whose header was parsed once outside the loop.
#include <benchmark/benchmark.h>
#include <libmseed.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/sample_coding.h"

namespace {

constexpr int kBlock = 500;

// A random walk whose steps use most of the widths a scheme offers: mostly small steps with
// bursts, as seismic traces have. Steps stay below 2^29 so that Steim2 can code them too.
std::vector<std::int32_t> samplesFor(int scheme) {
    const int topBits = scheme == 0 ? 8 : scheme == 11 ? 19 : 29;
    std::mt19937 rng(static_cast<unsigned>(1000 + topBits));  // schemes 22 and 23 share their samples
    std::vector<std::int32_t> s(kBlock);
    std::int64_t v = 12345;
    for (int j = 0; j < kBlock; ++j) {
        const int bits = (j / 10) % 4 == 3 ? topBits : topBits - 3;
        const std::int64_t limit = (std::int64_t{1} << (bits - 1)) - 1;
        v += std::uniform_int_distribution<std::int64_t>(-limit, limit)(rng);
        v = std::clamp<std::int64_t>(v, -(std::int64_t{1} << 30), std::int64_t{1} << 30);
        s[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(v);
    }
    return s;
}

std::vector<std::uint8_t> encodeAs(const std::vector<std::int32_t>& samples, int scheme) {
    std::vector<std::uint8_t> stream;
    if (formats::encodeSamples(samples, stream, {scheme, {}}) != formats::CodingError::None)
        throw std::runtime_error("samples do not fit scheme " + std::to_string(scheme));
    return stream;
}

void BM_SampleDecode(benchmark::State& state) {
    const int scheme = static_cast<int>(state.range(0));
    const auto samples = samplesFor(scheme);
    const auto stream = encodeAs(samples, scheme);
    std::vector<std::int32_t> out(kBlock);
    if (!formats::decodeSamples(stream, kBlock, out) || out != samples) {
        state.SkipWithError("round trip failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(stream.data());
        const auto r = formats::decodeSamples(stream, kBlock, out);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
    state.counters["bytes_per_block"] = static_cast<double>(stream.size());
    // Steim2 decodes the samples of this scheme; scheme 23 shares the samples of scheme 22.
    state.SetLabel("vs BM_Steim2Decode/" + std::to_string(scheme == 23 ? 22 : scheme));
}
BENCHMARK(BM_SampleDecode)->Arg(0)->Arg(11)->Arg(22)->Arg(23);

void keepRecord(char* record, int length, void* handlerData) {
    auto* records = static_cast<std::vector<std::vector<char>>*>(handlerData);
    records->emplace_back(record, record + length);
}

// The samples of the same scheme packed as Steim2 into one miniSEED record.
std::vector<char> steim2Record(std::vector<std::int32_t> samples) {
    MSRecord* msr = msr_init(nullptr);
    std::strcpy(msr->network, "XX");
    std::strcpy(msr->station, "BENCH");
    std::strcpy(msr->channel, "HHZ");
    msr->samprate = 500.0;
    msr->reclen = 4096;
    msr->encoding = DE_STEIM2;
    msr->byteorder = 1;
    msr->datasamples = samples.data();
    msr->numsamples = kBlock;
    msr->sampletype = 'i';
    std::vector<std::vector<char>> records;
    std::int64_t packed = 0;
    const int count = msr_pack(msr, keepRecord, &records, &packed, 1, 0);
    msr->datasamples = nullptr;  // ours, not libmseed's
    msr_free(&msr);
    if (count != 1 || packed != kBlock) throw std::runtime_error("Steim2 packing did not give one record");
    return records.front();
}

void BM_Steim2Decode(benchmark::State& state) {
    const int scheme = static_cast<int>(state.range(0));
    const auto samples = samplesFor(scheme);
    auto record = steim2Record(samples);
    MSRecord* msr = nullptr;
    if (msr_unpack(record.data(), static_cast<int>(record.size()), &msr, 0, 0) != MS_NOERROR) {
        state.SkipWithError("msr_unpack failed");
        return;
    }
    // miniSEED data are big-endian: swap on a little-endian host.
    const int swap = ms_bigendianhost() ? 0 : 1;
    if (msr_unpack_data(msr, swap, 0) != kBlock ||
        std::memcmp(msr->datasamples, samples.data(), kBlock * sizeof(std::int32_t)) != 0) {
        msr_free(&msr);
        state.SkipWithError("Steim2 round trip failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.data());
        const int n = msr_unpack_data(msr, swap, 0);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
    msr_free(&msr);
}
// Steim2 takes the samples generated for each scheme; it has no raw 32-bit form, so the
// scheme-23 row decodes the samples of scheme 22 (the same ones the raw scheme codes).
BENCHMARK(BM_Steim2Decode)->Arg(0)->Arg(11)->Arg(22);

}  // namespace
