// The limit of a benchmark that copies bytes: memcpy of as many bytes, in the same pieces, measured
// in the same run. A benchmark names it as its reference with SetLabel("vs BM_Memcpy/<piece>/<total>").
// Pieces of 2 KiB up to a few MiB are no limit on this processor: glibc copies them with
// "rep movsb", which runs at about 1.5 GB/s here, a twentieth of smaller or larger copies; a
// benchmark whose pieces are that size takes the whole copy in one move as its reference.
//   range(0)  bytes copied at a time (into one buffer of that size)
//   range(1)  bytes copied per iteration
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline void BM_Memcpy(benchmark::State& state) {
    const auto piece = static_cast<std::size_t>(state.range(0));
    const auto total = static_cast<std::size_t>(state.range(1));
    const std::vector<std::uint8_t> source(total, 0x5A);
    std::vector<std::uint8_t> target(piece);
    for (auto _ : state) {
        for (std::size_t done = 0; done < total; done += piece) {
            std::memcpy(target.data(), source.data() + done, std::min(piece, total - done));
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(1));
}

// The label that names BM_Memcpy of `total` bytes in pieces of `piece` bytes as the reference.
inline std::string memcpyReference(std::int64_t piece, std::int64_t total) {
    return "vs BM_Memcpy/" + std::to_string(piece) + "/" + std::to_string(total);
}
