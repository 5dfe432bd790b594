/*
 * Decodes one packet of a continuous-record file into 32-bit samples, one channel after the other.
 * DecodeCtnPacket reads the time, the number of seconds and the channel positions, checks the
 * sample count against the limits and the buffer, and only then hands each channel's bytes to the
 * sample decoder. The first failure ends the packet, even when earlier channels have already been
 * written to the buffer.
 */
#include "ftp-tool/convert/ctn_packet.h"

#include "formats/sample_coding.h"
#include "ftp-tool/convert/ctn_file.h"
#include "platform/bytes/le_reader.h"

namespace ftptool {
namespace {

// Starts from a fresh result, so a refused packet never carries the time or seconds that were read
// before the refusal.
CtnPacketResult refused(std::string problem) {
    CtnPacketResult result;
    result.problem = std::move(problem);
    return result;
}

}  // namespace

// At 100 samples per second and 3 channels this gives 101 x 3 x 20 + 10 = 6070 bytes: a packet of
// 5 seconds (6000 bytes) fits, one of 6 (7200) does not.
std::size_t ctnSampleBufferBytes(int samplesPerSecond, int channelCount) {
    if (samplesPerSecond < 1 || channelCount < 1) return 0;
    return (static_cast<std::size_t>(samplesPerSecond) + 1) * static_cast<std::size_t>(channelCount) * 20 +
           10;
}

CtnPacketResult DecodeCtnPacket(std::span<const std::uint8_t> packet, int samplesPerSecond, int channelCount,
                                std::span<std::int32_t> samples, std::size_t samplesBytes) {
    if (samplesPerSecond < 1 || samplesPerSecond > kMaxRecorderRate)
        return refused("samples per second " + std::to_string(samplesPerSecond) + " out of range");
    if (channelCount < 1 || channelCount > kMaxRecorderChannels)
        return refused("channel count " + std::to_string(channelCount) + " out of range");
    if (packet.size() < kCtnPacketHeadBytes) return refused("the packet is shorter than its head");

    bytes::LeReader r(packet);
    r.skip(4);  // the length: the caller has cut the packet to it
    CtnPacketResult result;
    result.packet.time = r.i32();
    // The low half comes first in the bit stream: 0x21 means 1 second and sample code 2.
    const std::uint8_t first = r.u8();
    result.packet.seconds = first & 0x0F;
    result.packet.sampleCode = first >> 4;
    std::uint64_t offsets = 0;  // bytes 9..13: the 20-bit channel positions
    // Five bytes give 40 bits: channel 1's position in bits 0..19 and channel 2's in bits 20..39.
    for (int i = 0; i < 5; ++i) offsets |= std::uint64_t{r.u8()} << (8 * i);

    const int perChannel = samplesPerSecond * result.packet.seconds;
    // At most 500 x 15 = 7500, so the product cannot overflow; with the rate already checked, it
    // is below 1 only when the seconds are 0.
    if (perChannel < 1) return refused("the packet holds no seconds");
    if (perChannel > formats::kMaxBlockSamples)
        return refused(std::to_string(perChannel) + " samples per channel are more than a block holds");
    const auto total = static_cast<std::size_t>(perChannel) * static_cast<std::size_t>(channelCount);
    if (total * 4 > samplesBytes || total > samples.size())
        return refused(std::to_string(result.packet.seconds) + " seconds do not fit the sample buffer");

    for (int c = 0; c < channelCount; ++c) {
        std::size_t start = kCtnPacketHeadBytes;
        if (c > 0) start += static_cast<std::size_t>((offsets >> (20 * (c - 1))) & 0xFFFFF);
        // Also catches channel 0 in a packet of exactly 14 bytes, which passes the head check but
        // holds no data.
        if (start >= packet.size())
            return refused("channel " + std::to_string(c) + " starts past the end of the packet");
        const auto out = samples.subspan(static_cast<std::size_t>(c) * static_cast<std::size_t>(perChannel),
                                         static_cast<std::size_t>(perChannel));
        // The decoder gets everything from the channel's start to the packet's end, not just up to
        // the next channel; the sample count says where the block stops.
        const formats::SampleDecodeResult d = formats::decodeSamples(packet.subspan(start), perChannel, out,
                                                                     formats::SingleSampleSelector::Present);
        if (!d)
            return refused("channel " + std::to_string(c) + ": " + std::string(formats::describe(d.error)));
    }
    result.ok = true;
    return result;
}

}  // namespace ftptool
