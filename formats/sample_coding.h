// The compressed sample coding of the instrument's waveform data, shared by the monitor's link
// (waveform packets) and the FTP tool's converter (continuous-record files).
//
// Bit stream: bytes in order, bit 0 of each byte first; an n-bit field is assembled least
// significant bit first. A block of N samples (1 <= N <= kMaxBlockSamples) is
//   first sample   32 bits, two's complement (sample 0)
//   scheme k        5 bits, 0 to 23 (24 to 31: invalid block)
//   selectors       2 bits each, one per group of ten samples, all before any value:
//                   ceil(N / 10), except that a block of one sample carries none in waveform
//                   packets and one in the recorder's continuous-record files (the caller says
//                   which, SingleSampleSelector)
//   values          samples 1 to N - 1 group by group; group 0 holds samples 1 to 9, group i >= 1
//                   samples 10i to 10i + 9. A value of group i is sampleWidth(k, selector i) bits
//                   wide and sign-extended from that width.
// For k = 0 to 22 the values are differences (sample j = sample j - 1 + value j, summed as 32-bit
// two's complement, wrapping); for k = 23 they are the samples themselves. Bits after the last
// value up to the end of its byte are padding; the encoder writes zeros there.
//
// Everything here is pure and thread-safe: no state is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace formats {

inline constexpr int kSchemeCount = 24;  // schemes 0 to 23
inline constexpr int kRawScheme = 23;    // values are the samples, 32 bits each
inline constexpr int kSamplesPerGroup = 10;
inline constexpr int kMaxBlockSamples = 2500;  // 250 groups: the most one block may hold

// Width in bits (5 to 32) of a value coded with `scheme` (0..23) and `selector` (0..3).
// Out-of-range arguments give 0.
int sampleWidth(int scheme, int selector);

// Whether a block of exactly one sample carries a selector: none in the instrument's waveform
// packets, one in the recorder's continuous-record files, which write a selector for every
// block. It changes nothing for longer blocks.
enum class SingleSampleSelector { Absent, Present };

// Number of selectors of a block of `count` samples: ceil(count / 10); for one sample 0, or 1
// when `single` is Present.
int selectorCount(int count, SingleSampleSelector single = SingleSampleSelector::Absent);

enum class CodingError {
    None = 0,
    BadCount,             // sample count outside 1..kMaxBlockSamples
    BadScheme,            // scheme above 23
    Truncated,            // the block needs more bytes than were given
    DestinationTooSmall,  // the output holds fewer than `count` samples
    BadSelector,          // encoder: wrong number of forced selectors or a selector above 3
    ValueTooWide,         // encoder: a difference does not fit the forced scheme and selector
    FieldOutOfRange,      // packet builder: a header field does not fit its bits
};

// A short English text for logs and error details.
std::string_view describe(CodingError error);

struct SampleDecodeResult {
    CodingError error = CodingError::None;
    // Bytes of the stream the block occupies (its bits rounded up to whole bytes); 0 on failure.
    std::size_t bytesUsed = 0;
    explicit operator bool() const noexcept { return error == CodingError::None; }
};

// Decodes one block of `count` samples from `stream` (the bytes available) into out[0..count).
// Fails without reading past `stream` and without writing to `out` when the block is invalid
// (BadCount, BadScheme), when it needs more bytes than `stream` holds (Truncated) or when `out`
// is too small. Bytes after the block are ignored. `single` says whether a one-sample block
// carries a selector (its two bits are then part of the block).
SampleDecodeResult decodeSamples(std::span<const std::uint8_t> stream, int count, std::span<std::int32_t> out,
                                 SingleSampleSelector single = SingleSampleSelector::Absent);

// How the encoder codes a block. By default it picks the scheme and the selectors that give the
// fewest bits (differences of 0..22, or raw samples when some difference needs 32 bits or more).
struct EncodeChoice {
    int scheme = -1;  // -1: choose; 0..23: use this scheme (differences must fit it)
    // Empty: choose the narrowest width that fits each group (selector 0 for raw samples).
    // Otherwise exactly selectorCount(count) values 0..3, written as given; every value of the
    // group must fit the width they select.
    std::span<const std::uint8_t> selectors;
    // Whether a one-sample block gets a selector (written as 0 unless forced).
    SingleSampleSelector single = SingleSampleSelector::Absent;
};

// Appends the coded block of `samples` to `out`, padded with zero bits to a whole byte.
// Differences are taken exactly (not wrapped): a block whose neighbouring samples differ by
// 2^31 or more codes as raw samples. On failure `out` is left as it was.
CodingError encodeSamples(std::span<const std::int32_t> samples, std::vector<std::uint8_t>& out,
                          const EncodeChoice& choice = {});

// The scheme the encoder picks by default for `samples` (1..kMaxBlockSamples of them), or -1 for
// a bad count.
int chooseScheme(std::span<const std::int32_t> samples);

}  // namespace formats
