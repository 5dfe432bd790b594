/*
 * Tests the coding of a block of 32-bit samples into a packed bit stream and back. A block holds
 * the first sample in 32 bits, a 5-bit scheme, a 2-bit selector for each group of ten sample
 * positions, and then the values, lowest bits first. Schemes below the raw one store differences
 * between neighbours; the raw one stores the samples themselves in 32 bits. Fixed byte vectors pin
 * the format, and generated signals then go through encoder and decoder with sizes checked against
 * a separate bit count. Failing calls must return their error and leave the output as it was.
 */
#include "formats/sample_coding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "formats/hex_bytes.h"

namespace {

using formats::CodingError;
using formats::decodeSamples;
using formats::encodeSamples;
using formats_test::hexBytes;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Decodes into a buffer filled with a marker, so a caller that expects an error can see whether
// anything was written. The result is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::vector<std::int32_t> decodeAll(const std::vector<std::uint8_t>& stream, int count,
                                    CodingError expected = CodingError::None) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(count), 0x5A5A5A5A);
    const auto r = decodeSamples(stream, count, out);
    EXPECT_EQ(r.error, expected);
    return out;
}

// Bits a block takes: first sample, scheme, selectors and every value.
std::size_t expectedBytes(int count, int scheme, const std::vector<std::uint8_t>& selectors) {
    // The 37 bits are the first sample (32) and the scheme (5). Three samples at width 5 take 37 +
    // 2 + 2 x 5 = 49 bits, rounded up to 7 bytes.
    std::size_t bits = 37 + 2 * selectors.size();
    // Value j belongs to group j / 10. Sample 0 is stored whole, so the first group has only nine
    // values, 1 to 9.
    for (int j = 1; j < count; ++j)
        bits += static_cast<std::size_t>(
            formats::sampleWidth(scheme, selectors[static_cast<std::size_t>(j / 10)]));
    return (bits + 7) / 8;
}

TEST(SampleCoding, KnownVectorsDecodeAndEncode) {
    struct Case {
        const char* name;
        const char* stream;
        std::vector<std::int32_t> samples;
        int scheme;                           // forced for the encoder; -1 lets it choose
        std::vector<std::uint8_t> selectors;  // forced for the encoder
    };
    // In the first vector the bytes 80 E1 01 form 0x01E180. Bits 0-4 are scheme 0 and bits 5-6
    // selector 0; from bit 7 on come 00011 (3) and 11110 (-2), which turn 100 into 103 and then
    // 101.
    const Case cases[] = {
        {"differences 3 and -2", "64 00 00 00 80 E1 01", {100, 103, 101}, 0, {0}},
        {"one group of nine",
         "64 00 00 00 80 20 06 29 E6 A0 04",
         {100, 101, 103, 106, 110, 115, 121, 128, 136, 145},
         -1,
         {}},
        {"single sample: no selector", "F9 FF FF FF 00", {-7}, -1, {}},
        {"raw values, selector 2", "05 00 00 00 D7 FF FF FF FF FF FF FF 3F", {5, -1, kMax}, 23, {2}},
        // Width 5: 10000 is -16, 01111 is 15.
        {"width-5 sign", "00 00 00 00 00 F8 00", {0, -16, -1}, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stream = hexBytes(c.stream);
        const int n = static_cast<int>(c.samples.size());
        std::vector<std::int32_t> out(c.samples.size());
        const auto r = decodeSamples(stream, n, out);
        ASSERT_TRUE(r);
        EXPECT_EQ(r.bytesUsed, stream.size());
        EXPECT_EQ(out, c.samples);

        std::vector<std::uint8_t> encoded;
        ASSERT_EQ(encodeSamples(c.samples, encoded, {c.scheme, c.selectors}), CodingError::None);
        // The bytes must match exactly, so the unused bits of the last byte have to be zero. The
        // raw vector also shows that a forced selector is stored even where it does not change the
        // width.
        EXPECT_EQ(encoded, stream);
    }
}

TEST(SampleCoding, GroupBoundaries) {
    // N = 10: one selector; N = 11: two, the second group holding only sample 10.
    for (int n : {10, 11}) {
        std::vector<std::int32_t> samples(static_cast<std::size_t>(n));
        // Squares have the differences 1, 3, 5 and so on, at most 19 here, so every value but the
        // last fits the narrowest width.
        for (int j = 0; j < n; ++j) samples[static_cast<std::size_t>(j)] = j * j;
        samples.back() += 100000;  // the last value alone needs a wide selector
        std::vector<std::uint8_t> stream;
        ASSERT_EQ(encodeSamples(samples, stream, {11, {}}), CodingError::None);
        // Scheme 11: widths 12, 15, 18, 20. Group 0 fits 12 bits unless it holds the jump.
        const std::vector<std::uint8_t> selectors =
            n == 10 ? std::vector<std::uint8_t>{2} : std::vector<std::uint8_t>{0, 2};
        // The jump of about 100,000 needs 18 bits. For 10 samples it widens all nine values: 37 +
        // 2 + 9 x 18 = 201 bits, 26 bytes. For 11 it sits alone in group 1: 37 + 4 + 9 x 12 + 18 =
        // 167 bits, only 21 bytes.
        EXPECT_EQ(stream.size(), expectedBytes(n, 11, selectors)) << n;
        EXPECT_EQ(decodeAll(stream, n), samples);
    }
}

TEST(SampleCoding, DifferencesWrapAsTwosComplement) {
    // first = INT32_MAX, scheme 0, one value +1: wraps to INT32_MIN (no signed overflow).
    EXPECT_EQ(decodeAll(hexBytes("FF FF FF 7F 80 00"), 2), (std::vector<std::int32_t>{kMax, kMin}));
    // first = INT32_MIN, value -1 (11111): wraps to INT32_MAX.
    EXPECT_EQ(decodeAll(hexBytes("00 00 00 80 80 0F"), 2), (std::vector<std::int32_t>{kMin, kMax}));
}

TEST(SampleCoding, RejectsInvalidBlocksWithoutWriting) {
    // Schemes 24..31 are invalid: patch the scheme bits of a valid block.
    for (unsigned scheme = 24; scheme < 32; ++scheme) {
        auto stream = hexBytes("64 00 00 00 80 E1 01");
        // The mask keeps the top three bits, which hold the selector and the first bit of the
        // values, so the scheme is the only thing wrong with the block.
        stream[4] = static_cast<std::uint8_t>((stream[4] & 0xE0) | scheme);
        const auto out = decodeAll(stream, 3, CodingError::BadScheme);
        EXPECT_EQ(out[0], 0x5A5A5A5A) << "wrote on failure";
    }
    const auto good = hexBytes("64 00 00 00 80 E1 01");
    std::vector<std::int32_t> out(3);
    // A block holds 1 to 2500 samples. The buffer for 2501 is large enough, so the count itself is
    // what gets refused there.
    EXPECT_EQ(decodeSamples(good, 0, out).error, CodingError::BadCount);
    EXPECT_EQ(decodeSamples(good, -1, out).error, CodingError::BadCount);
    std::vector<std::int32_t> big(2501);
    EXPECT_EQ(decodeSamples(good, 2501, big).error, CodingError::BadCount);
    // The stream is valid for three samples, but the span offers room for two.
    EXPECT_EQ(decodeSamples(good, 3, std::span<std::int32_t>(out.data(), 2)).error,
              CodingError::DestinationTooSmall);
    // The same 56 bits read as five samples need 59.
    std::vector<std::int32_t> five(5);
    EXPECT_EQ(decodeSamples(good, 5, five).error, CodingError::Truncated);
}

// The size is rounded up to whole bytes, so even the last byte carries at least one needed bit and
// dropping it must be noticed. Both the encoder's own choice and the raw scheme are cut at every
// length from 0 up.
TEST(SampleCoding, EveryCutOfABlockIsTruncated) {
    std::mt19937 rng(7);
    for (int n : {1, 2, 11, 500, 2500}) {
        std::vector<std::int32_t> samples(static_cast<std::size_t>(n));
        std::uniform_int_distribution<std::int32_t> step(-3000, 3000);
        for (std::size_t j = 1; j < samples.size(); ++j) samples[j] = samples[j - 1] + step(rng);
        for (int scheme : {-1, 23}) {
            std::vector<std::uint8_t> stream;
            ASSERT_EQ(encodeSamples(samples, stream, {scheme, {}}), CodingError::None);
            for (std::size_t len = 0; len < stream.size(); ++len) {
                // An exact-size copy: a read past it is caught by AddressSanitizer.
                const std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + static_cast<long>(len));
                std::vector<std::int32_t> out(samples.size(), 0x5A5A5A5A);
                const auto r = decodeSamples(cut, n, out);
                ASSERT_EQ(r.error, CodingError::Truncated) << n << " samples, " << len << " bytes";
                // The length has to be checked before the first sample is stored, even when the
                // cut comes long after it.
                ASSERT_EQ(out[0], 0x5A5A5A5A);
            }
            // Extra bytes after the block are ignored.
            stream.push_back(0xFF);
            std::vector<std::int32_t> out(samples.size());
            const auto r = decodeSamples(stream, n, out);
            ASSERT_TRUE(r);
            // bytesUsed leaves out the added byte, so a caller can find where the block ends in a
            // longer buffer.
            EXPECT_EQ(r.bytesUsed, stream.size() - 1);
            EXPECT_EQ(out, samples);
        }
    }
}

// Samples whose differences reach both ends of each group's width: +(2^(w-1) - 1) and -2^(w-1).
std::vector<std::int32_t> extremeSamples(int n, int scheme, const std::vector<std::uint8_t>& selectors) {
    std::vector<std::int32_t> s(static_cast<std::size_t>(n));
    // Raw values are not differences, so the samples themselves are set to the ends of the 32-bit
    // range, with jumps that no difference scheme could hold.
    if (scheme == formats::kRawScheme) {
        const std::int32_t raw[] = {kMin, kMax, 0, -1, kMax, kMin, 1};
        for (int j = 0; j < n; ++j) s[static_cast<std::size_t>(j)] = raw[j % 7];
        return s;
    }
    for (int j = 1; j < n; ++j) {
        const int w = formats::sampleWidth(scheme, selectors[static_cast<std::size_t>(j / 10)]);
        // For width 5 this is 15, and the even steps use -15 - 1 = -16. Because the steps
        // alternate in sign, the running sum stays within 32 bits even at width 31.
        const std::int64_t top = (std::int64_t{1} << (w - 1)) - 1;
        const std::int64_t d = j % 2 ? top : -top - 1;
        s[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(s[static_cast<std::size_t>(j) - 1] + d);
    }
    return s;
}

TEST(SampleCoding, RoundTripEverySchemeSizeAndSelector) {
    for (int scheme = 0; scheme < formats::kSchemeCount; ++scheme) {
        for (int n : {1, 2, 9, 10, 11, 20, 21, 500}) {
            const std::size_t groups = static_cast<std::size_t>(formats::selectorCount(n));
            // All groups on one selector, then a mix that changes width from group to group.
            for (int pattern = 0; pattern < 5; ++pattern) {
                std::vector<std::uint8_t> selectors(groups);
                // Patterns 0 to 3 give every group the same selector. Pattern 4 runs 1, 0, 3, 2
                // and repeats, so the width changes at each group boundary.
                for (std::size_t g = 0; g < groups; ++g)
                    selectors[g] = static_cast<std::uint8_t>(pattern < 4 ? pattern : (g * 3 + 1) % 4);
                SCOPED_TRACE(::testing::Message()
                             << "scheme " << scheme << ", n " << n << ", pattern " << pattern);
                const auto samples = extremeSamples(n, scheme, selectors);
                std::vector<std::uint8_t> stream;
                ASSERT_EQ(encodeSamples(samples, stream, {scheme, selectors}), CodingError::None);
                EXPECT_EQ(stream.size(), expectedBytes(n, scheme, selectors));
                std::vector<std::int32_t> out(samples.size());
                const auto r = decodeSamples(stream, n, out);
                ASSERT_TRUE(r);
                EXPECT_EQ(r.bytesUsed, stream.size());
                EXPECT_EQ(out, samples);
                // One sample has no difference to widen, and at 32 bits every value fits, so
                // neither case can be made too wide.
                if (n == 1 || scheme == formats::kRawScheme) continue;
                // One step beyond the narrowest group's range does not fit that selector.
                auto wider = samples;
                const int w = formats::sampleWidth(scheme, selectors[0]);
                // The step becomes one less than the lowest that fits: at width 5 it is -16 - 1 =
                // -17. The sum is done in 64 bits and only then narrowed.
                wider[1] =
                    static_cast<std::int32_t>(std::int64_t{wider[0]} - (std::int64_t{1} << (w - 1)) - 1);
                // The byte put in beforehand shows that a refused encode neither clears nor
                // appends to the caller's vector.
                std::vector<std::uint8_t> unchanged{0xAB};
                EXPECT_EQ(encodeSamples(wider, unchanged, {scheme, selectors}), CodingError::ValueTooWide);
                EXPECT_EQ(unchanged, std::vector<std::uint8_t>{0xAB});
            }
        }
    }
}

TEST(SampleCoding, ChosenSchemeRoundTripsAndFallsBackToRaw) {
    std::mt19937 rng(11);
    // Steps from tiny to INT32_MIN <-> INT32_MAX: the encoder must always pick a scheme that fits.
    for (int magnitude : {1, 15, 200, 40000, 1 << 20, 1 << 29, 1 << 30}) {
        for (int n : {1, 2, 9, 10, 11, 20, 21, 500, 2500}) {
            std::uniform_int_distribution<std::int64_t> step(-magnitude, magnitude);
            std::vector<std::int32_t> samples(static_cast<std::size_t>(n));
            std::int64_t v = 0;
            for (auto& s : samples) {
                // The running value is held within the 32-bit range, so large steps press against
                // both ends instead of overflowing.
                v = std::clamp<std::int64_t>(v + step(rng), kMin, kMax);
                s = static_cast<std::int32_t>(v);
            }
            std::vector<std::uint8_t> stream;
            ASSERT_EQ(encodeSamples(samples, stream), CodingError::None);
            EXPECT_EQ(decodeAll(stream, n), samples) << magnitude << " " << n;
        }
    }
    // Full-range steps need 33 bits as true differences: only the raw scheme holds them.
    const std::vector<std::int32_t> extremes{kMin, kMax, kMin, 0, kMax, -1, kMin};
    EXPECT_EQ(formats::chooseScheme(extremes), formats::kRawScheme);
    std::vector<std::uint8_t> stream;
    ASSERT_EQ(encodeSamples(extremes, stream), CodingError::None);
    EXPECT_EQ(decodeAll(stream, 7), extremes);
    // Forcing scheme 22, the widest one for differences, must fail and not quietly fall back to
    // raw.
    EXPECT_EQ(encodeSamples(extremes, stream, {22, {}}), CodingError::ValueTooWide);
    // A flat signal takes the narrowest scheme; differences of -2^30 and 2^30 - 1 need scheme
    // 22's 31 bits, 2^30 needs 32.
    EXPECT_EQ(formats::chooseScheme(std::vector<std::int32_t>(50, 42)), 0);
    // The steps are 2^30 - 1 and -2^30, the exact ends of a signed 31-bit range; the next line
    // goes one above the upper end.
    EXPECT_EQ(formats::chooseScheme(std::vector<std::int32_t>{0, (1 << 30) - 1, -1}), 22);
    EXPECT_EQ(formats::chooseScheme(std::vector<std::int32_t>{0, 1 << 30}), formats::kRawScheme);
}

TEST(SampleCoding, EncoderRejectsBadChoices) {
    const std::vector<std::int32_t> samples{1, 2, 3};
    std::vector<std::uint8_t> out;
    EXPECT_EQ(encodeSamples({}, out), CodingError::BadCount);
    EXPECT_EQ(encodeSamples(std::vector<std::int32_t>(2501), out), CodingError::BadCount);
    EXPECT_EQ(encodeSamples(samples, out, {24, {}}), CodingError::BadScheme);
    const std::uint8_t two[] = {0, 0};
    const std::uint8_t four[] = {4};
    const std::uint8_t one[] = {1};
    // Three samples form one group, so a forced list must hold exactly one selector, from 0 to 3.
    // A selector means nothing without a scheme to look its width up in, hence the refusal with
    // -1.
    EXPECT_EQ(encodeSamples(samples, out, {0, two}), CodingError::BadSelector);   // one group only
    EXPECT_EQ(encodeSamples(samples, out, {0, four}), CodingError::BadSelector);  // selector > 3
    EXPECT_EQ(encodeSamples(samples, out, {-1, one}), CodingError::BadSelector);  // needs a scheme
    // Checked once for all the calls above: none of them left a byte behind.
    EXPECT_TRUE(out.empty());
}

TEST(SampleCoding, WidthTableCorners) {
    EXPECT_EQ(formats::sampleWidth(0, 0), 5);
    EXPECT_EQ(formats::sampleWidth(4, 2), 12);
    EXPECT_EQ(formats::sampleWidth(8, 3), 17);
    EXPECT_EQ(formats::sampleWidth(22, 3), 31);
    EXPECT_EQ(formats::sampleWidth(23, 1), 32);
    // A scheme or selector outside the table gives width 0, which no real entry has, so the result
    // also tells whether the pair is valid.
    EXPECT_EQ(formats::sampleWidth(24, 0), 0);
    EXPECT_EQ(formats::sampleWidth(0, 4), 0);
    // One sample has no values after it and needs no selector. Otherwise the count is the samples
    // divided by ten, rounded up: 21 samples give 3, the last group holding only sample 20.
    EXPECT_EQ(formats::selectorCount(1), 0);
    EXPECT_EQ(formats::selectorCount(2), 1);
    EXPECT_EQ(formats::selectorCount(21), 3);
    EXPECT_EQ(formats::selectorCount(2500), 250);
}

}  // namespace

namespace {

// Continuous-record files give a one-sample block a selector too; longer blocks are the same
// either way.
TEST(SampleCoding, SingleSampleSelectorIsTheCallersChoice) {
    using formats::SingleSampleSelector;
    // The flag matters only for one sample, where the count goes from 0 to 1; 21 samples give 3
    // with or without it.
    EXPECT_EQ(formats::selectorCount(1, SingleSampleSelector::Present), 1);
    EXPECT_EQ(formats::selectorCount(21, SingleSampleSelector::Present), 3);

    const std::vector<std::uint8_t> selector{3};
    std::vector<std::uint8_t> stream;
    ASSERT_EQ(
        encodeSamples(std::vector<std::int32_t>{-7}, stream, {0, selector, SingleSampleSelector::Present}),
        CodingError::None);
    EXPECT_EQ(stream, hexBytes("F9 FF FF FF 60"));  // scheme 0 in bits 0-4, selector 3 in bits 5-6
    std::vector<std::int32_t> out(1);
    const auto r = decodeSamples(stream, 1, out, SingleSampleSelector::Present);
    ASSERT_TRUE(r);
    EXPECT_EQ(out[0], -7);
    // The selector adds no length: 37 + 2 = 39 bits still fit in five bytes. A reader must
    // therefore be told which form it has, since the size cannot show it.
    EXPECT_EQ(r.bytesUsed, 5u);
    // Without the flag a forced selector for one sample is refused: there is none to write.
    std::vector<std::uint8_t> unchanged;
    EXPECT_EQ(encodeSamples(std::vector<std::int32_t>{-7}, unchanged, {0, selector}),
              CodingError::BadSelector);

    // Twelve samples make two groups, so the comparison covers more than one selector.
    const std::vector<std::int32_t> longer{1, 5, -3, 200, 7, 7, 7, 7, 7, 7, 9, -100};
    std::vector<std::uint8_t> absent, present;
    ASSERT_EQ(encodeSamples(longer, absent), CodingError::None);
    ASSERT_EQ(encodeSamples(longer, present, {-1, {}, SingleSampleSelector::Present}), CodingError::None);
    EXPECT_EQ(absent, present);
}

}  // namespace
