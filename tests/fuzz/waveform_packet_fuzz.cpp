// Waveform packets and the sample coding on any bytes: the decoder never reads past what it is
// given (the input is copied into a buffer of exactly its size), and every block it accepts
// agrees with a bit-by-bit reference decoder written from the coding's description; a block the
// reference reads whole is never refused by the decoder. Packets of every waveform code go
// through the packet decoder with channel formats taken from the input, on both link sides.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "formats/sample_coding.h"
#include "formats/waveform_packet.h"
#include "fuzz_check.h"

namespace {

constexpr int kWidths[24][4] = {{5, 7, 8, 9},     {6, 8, 9, 10},    {7, 9, 10, 11},   {8, 10, 11, 12},
                                {8, 10, 12, 13},  {9, 11, 13, 14},  {9, 11, 14, 15},  {10, 12, 15, 16},
                                {10, 12, 15, 17}, {11, 13, 16, 18}, {11, 14, 17, 19}, {12, 15, 18, 20},
                                {13, 16, 19, 21}, {14, 17, 20, 22}, {15, 18, 21, 23}, {16, 19, 22, 24},
                                {17, 20, 23, 25}, {18, 21, 24, 26}, {19, 22, 25, 27}, {20, 23, 26, 28},
                                {21, 24, 27, 29}, {22, 25, 28, 30}, {23, 26, 29, 31}, {32, 32, 32, 32}};

class BitReader {
  public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // n bits, least significant first; nullopt past the end.
    std::optional<std::uint32_t> take(int n) {
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i, ++bit_) {
            if (bit_ / 8 >= bytes_.size()) return std::nullopt;
            value |= static_cast<std::uint32_t>((bytes_[bit_ / 8] >> (bit_ % 8)) & 1U) << i;
        }
        return value;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t bit_ = 0;
};

std::int32_t signExtend(std::uint32_t value, int width) {
    if (width == 32) return static_cast<std::int32_t>(value);
    const std::uint32_t sign = 1U << (width - 1);
    return static_cast<std::int32_t>((value ^ sign) - sign);
}

std::optional<std::vector<std::int32_t>> referenceDecode(std::span<const std::uint8_t> stream, int count) {
    if (count < 1 || count > 2500) return std::nullopt;
    BitReader r(stream);
    const auto first = r.take(32);
    const auto scheme = r.take(5);
    if (!first || !scheme || *scheme > 23) return std::nullopt;
    const int groups = count == 1 ? 0 : (count + 9) / 10;
    std::vector<int> selectors;
    for (int g = 0; g < groups; ++g) {
        const auto s = r.take(2);
        if (!s) return std::nullopt;
        selectors.push_back(static_cast<int>(*s));
    }
    std::vector<std::int32_t> out{static_cast<std::int32_t>(*first)};
    for (int j = 1; j < count; ++j) {
        const int width = kWidths[*scheme][selectors[static_cast<std::size_t>(j / 10)]];
        const auto v = r.take(width);
        if (!v) return std::nullopt;
        const std::int32_t value = signExtend(*v, width);
        out.push_back(*scheme == 23 ? value
                                    : static_cast<std::int32_t>(static_cast<std::uint32_t>(out.back()) +
                                                                static_cast<std::uint32_t>(value)));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Byte 0-1: the sample count for the coding check; byte 2: the packet code; byte 3: the side
    // and the channel formats' pattern; the rest is a packet's payload, in a buffer of exactly its
    // size so that a read past it is caught.
    const int count = 1 + ((data[0] | (data[1] << 8)) % 2500);
    const std::uint8_t kind = data[2];
    const std::uint8_t pattern = data[3];
    const std::size_t rest = size - 4;
    auto bytes = std::make_unique<std::uint8_t[]>(rest == 0 ? 1 : rest);
    std::copy(data + 4, data + size, bytes.get());
    const std::span<const std::uint8_t> stream(bytes.get(), rest);

    // The coding on its own: the bytes after a packet's 7-byte header, where a block's samples
    // start (the seeds are real packets).
    const auto coded = stream.subspan(std::min<std::size_t>(7, stream.size()));
    std::vector<std::int32_t> decoded(static_cast<std::size_t>(count));
    const formats::SampleDecodeResult d = formats::decodeSamples(coded, count, decoded);
    const auto reference = referenceDecode(coded, count);
    FUZZ_CHECK(static_cast<bool>(d) == reference.has_value());
    if (d) FUZZ_CHECK(decoded == *reference);

    static constexpr std::uint16_t kCodes[] = {formats::kLowRatePacket, formats::kSecondPacket,
                                               formats::kMultiChannelPacket, formats::kFramePacket};
    std::array<formats::ChannelSampleCounts, 12> channels{};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        static constexpr int kRates[] = {1, 10, 20, 50, 100, 125, 200, 500};
        const int rate = kRates[(pattern + i) % 8];
        channels[i].samp = rate;
        channels[i].dataCnt = (pattern >> (i % 8)) & 1 ? std::max(1, rate / 5) : rate;
    }
    formats::SampleCountRules rules;
    rules.side = (pattern & 0x80) != 0 ? formats::LinkSide::Server : formats::LinkSide::Client;
    rules.channels = channels;
    std::vector<std::int32_t> samples(formats::kMaxPacketSamples);
    const formats::PacketDecodeResult p =
        formats::decodeWaveformPacket(kCodes[kind % 4], stream, rules, samples);
    if (p) {
        FUZZ_CHECK(p.sampleCount <= samples.size());
        FUZZ_CHECK(p.info.rate >= 1 && p.info.rate <= 500 && p.info.offset >= 0 &&
                   p.info.offset < p.info.rate);
    }
    return 0;
}
