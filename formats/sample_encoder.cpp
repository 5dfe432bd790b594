// Encoder of the compressed sample coding: used by the instrument simulator and the tests.
#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "formats/sample_coding.h"

namespace formats {
namespace {

constexpr int kMaxGroups = kMaxBlockSamples / kSamplesPerGroup;

// Smallest width w with -2^(w-1) <= d < 2^(w-1).
int signedWidth(std::int64_t d) {
    const auto magnitude = static_cast<std::uint64_t>(d < 0 ? ~d : d);
    return static_cast<int>(std::bit_width(magnitude)) + 1;
}

// For each group, the width its widest difference needs (samples 1.. of the block).
struct GroupNeeds {
    int groups = 0;
    std::array<int, kMaxGroups> width{};
    std::array<int, kMaxGroups> values{};
};

GroupNeeds measureGroups(std::span<const std::int32_t> samples,
                         SingleSampleSelector single = SingleSampleSelector::Absent) {
    GroupNeeds needs;
    const int count = static_cast<int>(samples.size());
    needs.groups = selectorCount(count, single);
    for (int j = 1; j < count; ++j) {
        const auto g = static_cast<std::size_t>(j / kSamplesPerGroup);
        const std::int64_t d = std::int64_t{samples[static_cast<std::size_t>(j)]} -
                               std::int64_t{samples[static_cast<std::size_t>(j) - 1]};
        needs.width[g] = std::max(needs.width[g], signedWidth(d));
        ++needs.values[g];
    }
    return needs;
}

// The narrowest selector of `scheme` whose width holds `need` bits, or -1.
int narrowestSelector(int scheme, int need) {
    for (int s = 0; s < 4; ++s)
        if (sampleWidth(scheme, s) >= need) return s;
    return -1;
}

// Bits the values take with `scheme` and the narrowest selectors, or -1 when a group does not fit.
long valueBits(const GroupNeeds& needs, int scheme) {
    long bits = 0;
    for (int g = 0; g < needs.groups; ++g) {
        const auto i = static_cast<std::size_t>(g);
        const int s = narrowestSelector(scheme, needs.width[i]);
        if (s < 0) return -1;
        bits += static_cast<long>(sampleWidth(scheme, s)) * needs.values[i];
    }
    return bits;
}

int bestScheme(const GroupNeeds& needs) {
    int best = kRawScheme;
    long bestBits = std::numeric_limits<long>::max();
    for (int k = 0; k < kRawScheme; ++k) {
        const long bits = valueBits(needs, k);
        if (bits >= 0 && bits < bestBits) {
            best = k;
            bestBits = bits;
        }
    }
    return best;
}

class BitWriter {
  public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // Appends the low n bits (1..32) of v, least significant first.
    void put(std::uint32_t v, unsigned n) {
        acc_ |= (std::uint64_t{v} & ((std::uint64_t{1} << n) - 1)) << bits_;
        bits_ += n;
        while (bits_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            bits_ -= 8;
        }
    }

    // Pads the last byte with zero bits.
    void finish() {
        if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_));
        acc_ = 0;
        bits_ = 0;
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;
    unsigned bits_ = 0;
};

}  // namespace

int chooseScheme(std::span<const std::int32_t> samples) {
    if (samples.empty() || samples.size() > static_cast<std::size_t>(kMaxBlockSamples)) return -1;
    return bestScheme(measureGroups(samples));
}

CodingError encodeSamples(std::span<const std::int32_t> samples, std::vector<std::uint8_t>& out,
                          const EncodeChoice& choice) {
    if (samples.empty() || samples.size() > static_cast<std::size_t>(kMaxBlockSamples))
        return CodingError::BadCount;
    if (choice.scheme < -1 || choice.scheme > kRawScheme) return CodingError::BadScheme;
    const GroupNeeds needs = measureGroups(samples, choice.single);
    const int scheme = choice.scheme >= 0 ? choice.scheme : bestScheme(needs);
    const bool raw = scheme == kRawScheme;

    // Settle every selector before anything is written, so a failure leaves `out` untouched.
    std::array<std::uint8_t, kMaxGroups> selectors{};
    if (!choice.selectors.empty()) {
        if (choice.scheme < 0 || choice.selectors.size() != static_cast<std::size_t>(needs.groups))
            return CodingError::BadSelector;
        for (int g = 0; g < needs.groups; ++g) {
            const auto i = static_cast<std::size_t>(g);
            const std::uint8_t s = choice.selectors[i];
            if (s > 3) return CodingError::BadSelector;
            if (!raw && sampleWidth(scheme, s) < needs.width[i]) return CodingError::ValueTooWide;
            selectors[i] = s;
        }
    } else if (!raw) {
        for (int g = 0; g < needs.groups; ++g) {
            const auto i = static_cast<std::size_t>(g);
            const int s = narrowestSelector(scheme, needs.width[i]);
            if (s < 0) return CodingError::ValueTooWide;
            selectors[i] = static_cast<std::uint8_t>(s);
        }
    }

    BitWriter writer(out);
    writer.put(static_cast<std::uint32_t>(samples[0]), 32);
    writer.put(static_cast<std::uint32_t>(scheme), 5);
    for (int g = 0; g < needs.groups; ++g) writer.put(selectors[static_cast<std::size_t>(g)], 2);
    for (std::size_t j = 1; j < samples.size(); ++j) {
        const auto w = static_cast<unsigned>(sampleWidth(scheme, selectors[j / kSamplesPerGroup]));
        // A difference fits w bits here, so its low 32 bits carry it whole.
        const std::uint32_t v =
            raw ? static_cast<std::uint32_t>(samples[j])
                : static_cast<std::uint32_t>(samples[j]) - static_cast<std::uint32_t>(samples[j - 1]);
        writer.put(v, w);
    }
    writer.finish();
    return CodingError::None;
}

}  // namespace formats
