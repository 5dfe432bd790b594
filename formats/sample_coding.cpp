// Decoder of the compressed sample coding (see sample_coding.h for the layout).
//
// The decoder first reads the fixed part (first sample, scheme, selectors) through a 64-bit
// accumulator, works out how many bits the whole block takes, and refuses the block when the input
// is shorter. Only then are the values read, with unaligned 64-bit loads at the byte of a value's
// first bit, shifted into place and sign-extended: two values of up to 28 bits from one load while
// the group lies eight bytes or more before the end of the input, otherwise one a load, the last
// few bytes read through a zero-padded copy. The hot loop has no per-bit work and no refill
// branch.
#include "formats/sample_coding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace formats {
namespace {

constexpr std::array<std::array<std::uint8_t, 4>, kSchemeCount> kWidths{{
    {5, 7, 8, 9},     {6, 8, 9, 10},    {7, 9, 10, 11},   {8, 10, 11, 12},  {8, 10, 12, 13},
    {9, 11, 13, 14},  {9, 11, 14, 15},  {10, 12, 15, 16}, {10, 12, 15, 17}, {11, 13, 16, 18},
    {11, 14, 17, 19}, {12, 15, 18, 20}, {13, 16, 19, 21}, {14, 17, 20, 22}, {15, 18, 21, 23},
    {16, 19, 22, 24}, {17, 20, 23, 25}, {18, 21, 24, 26}, {19, 22, 25, 27}, {20, 23, 26, 28},
    {21, 24, 27, 29}, {22, 25, 28, 30}, {23, 26, 29, 31}, {32, 32, 32, 32},
}};

constexpr int kFixedBits = 32 + 5;  // first sample and scheme

std::uint64_t loadLittleEndian64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Reads fields LSB first from a byte range. The caller checks that the bits it takes exist:
// take(n) needs available() >= n after refill().
class BitAccumulator {
  public:
    explicit BitAccumulator(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

    // Tops the accumulator up to at least 56 bits, or to all that is left of the input.
    void refill() {
        if (size_ - next_ >= 8) {
            acc_ |= loadLittleEndian64(data_ + next_) << bits_;
            next_ += (63 - bits_) >> 3;
            bits_ |= 56;
        } else {
            while (bits_ <= 56 && next_ < size_) {
                acc_ |= std::uint64_t{data_[next_++]} << bits_;
                bits_ += 8;
            }
        }
    }

    unsigned available() const { return bits_; }

    // The next n bits (1..32) as an unsigned value.
    std::uint32_t take(unsigned n) {
        const auto v = static_cast<std::uint32_t>(acc_ & ((std::uint64_t{1} << n) - 1));
        acc_ >>= n;
        bits_ -= n;
        return v;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
    std::uint64_t acc_ = 0;
    unsigned bits_ = 0;
};

// The 64 bits from byte `at` of data[0..size) on, zeros past its end.
inline std::uint64_t load64Within(const std::uint8_t* data, std::size_t size, std::size_t at) {
    if (size - at >= 8) [[likely]]
        return loadLittleEndian64(data + at);
    std::array<std::uint8_t, 8> tail{};
    std::memcpy(tail.data(), data + at, size - at);
    return loadLittleEndian64(tail.data());
}

// The n-bit field (1..32) at bit `pos` of data[0..size), sign-extended, as 32 bits; the field
// lies inside the data.
inline std::uint32_t signedFieldAt(const std::uint8_t* data, std::size_t size, std::size_t pos, unsigned n) {
    const std::uint64_t bits = load64Within(data, size, pos >> 3) >> (pos & 7);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(bits << (64 - n)) >> (64 - n));
}

// Values of group g in a block of `count` samples (group 0 starts with the first sample).
inline int valuesInGroup(int g, int count) {
    const int first = g == 0 ? 1 : g * kSamplesPerGroup;
    const int end = std::min((g + 1) * kSamplesPerGroup, count);
    return end - first;
}

}  // namespace

int sampleWidth(int scheme, int selector) {
    if (scheme < 0 || scheme >= kSchemeCount || selector < 0 || selector > 3) return 0;
    return kWidths[static_cast<std::size_t>(scheme)][static_cast<std::size_t>(selector)];
}

int selectorCount(int count, SingleSampleSelector single) {
    if (count < 1) return 0;
    if (count == 1) return single == SingleSampleSelector::Present ? 1 : 0;
    return (count + kSamplesPerGroup - 1) / kSamplesPerGroup;
}

std::string_view describe(CodingError error) {
    switch (error) {
        case CodingError::None:
            return "no error";
        case CodingError::BadCount:
            return "sample count out of range";
        case CodingError::BadScheme:
            return "compression scheme above 23";
        case CodingError::Truncated:
            return "compressed block runs past the data";
        case CodingError::DestinationTooSmall:
            return "sample buffer too small";
        case CodingError::BadSelector:
            return "bad width selectors";
        case CodingError::ValueTooWide:
            return "difference too wide for the scheme";
        case CodingError::FieldOutOfRange:
            return "header field out of range";
    }
    return "unknown error";
}

SampleDecodeResult decodeSamples(std::span<const std::uint8_t> stream, int count, std::span<std::int32_t> out,
                                 SingleSampleSelector single) {
    if (count < 1 || count > kMaxBlockSamples) return {CodingError::BadCount};
    if (out.size() < static_cast<std::size_t>(count)) return {CodingError::DestinationTooSmall};
    const int groups = selectorCount(count, single);
    const std::size_t availableBits = stream.size() * 8;
    if (availableBits < static_cast<std::size_t>(kFixedBits)) return {CodingError::Truncated};

    BitAccumulator reader(stream);
    reader.refill();
    const std::uint32_t first = reader.take(32);
    const unsigned scheme = reader.take(5);
    if (scheme >= static_cast<unsigned>(kSchemeCount)) return {CodingError::BadScheme};
    const auto& row = kWidths[scheme];

    std::size_t totalBits = static_cast<std::size_t>(kFixedBits + 2 * groups);
    if (totalBits > availableBits) return {CodingError::Truncated};
    std::array<std::uint8_t, kMaxBlockSamples / kSamplesPerGroup> widths;
    for (int g = 0; g < groups; ++g) {
        if (reader.available() < 2) reader.refill();
        const std::uint8_t w = row[reader.take(2)];
        widths[static_cast<std::size_t>(g)] = w;
        totalBits += static_cast<std::size_t>(w) * static_cast<std::size_t>(valuesInGroup(g, count));
    }
    if (totalBits > availableBits) return {CodingError::Truncated};

    // The whole block is present: every value read below lies inside the checked bits.
    const std::uint8_t* data = stream.data();
    const std::size_t size = stream.size();
    std::size_t pos = static_cast<std::size_t>(kFixedBits + 2 * groups);
    std::int32_t* dst = out.data();
    dst[0] = static_cast<std::int32_t>(first);
    const bool differences = scheme != static_cast<unsigned>(kRawScheme);
    std::uint32_t sample = first;
    int j = 1;
    for (int g = 0; g < groups; ++g) {
        const unsigned w = widths[static_cast<std::size_t>(g)];
        const int end = std::min((g + 1) * kSamplesPerGroup, count);
        if (!differences) {
            for (; j < end; ++j, pos += w)
                dst[j] = static_cast<std::int32_t>(signedFieldAt(data, size, pos, w));
            continue;
        }
        // Two values that fit one 64-bit load together (the first starting at bit 0 to 7 of it)
        // are taken from one load, when the group lies far enough before the end of the input.
        if (2 * w + 7 <= 64 && (pos + static_cast<std::size_t>(end - j) * w) / 8 + 8 <= size) {
            const unsigned up = 64 - w;
            for (; j + 2 <= end; j += 2, pos += 2 * w) {
                const std::uint64_t bits = loadLittleEndian64(data + (pos >> 3)) >> (pos & 7);
                sample += static_cast<std::uint32_t>(static_cast<std::int64_t>(bits << up) >> up);
                dst[j] = static_cast<std::int32_t>(sample);
                sample += static_cast<std::uint32_t>(static_cast<std::int64_t>(bits << (up - w)) >> up);
                dst[j + 1] = static_cast<std::int32_t>(sample);
            }
        }
        for (; j < end; ++j, pos += w) {
            sample += signedFieldAt(data, size, pos, w);
            dst[j] = static_cast<std::int32_t>(sample);
        }
    }
    return {CodingError::None, (totalBits + 7) / 8};
}

}  // namespace formats
