/*
 * Turns configured channels into the raw bytes of one simulated second. appendSecond draws
 * samples, encodes them as payloads and hands each payload to appendFrame, which adds the
 * requested garbage and checksum faults and appends the result to the caller's buffer. The source
 * works on its own copy of the options, so applyChannelList affects one connection only; it
 * belongs before the first appendSecond, because the stored stream positions count samples at the
 * channel's rate. Seconds are expected in ascending order.
 */
#include "tools/instrument-sim/sim_packets.h"

#include <algorithm>

#include "formats/waveform_packet.h"
#include "formats/waveform_packet_builder.h"
#include "protocol/instrument_frame.h"

namespace sim {
namespace {

// SplitMix64 step: a fixed bit scrambler relying on unsigned wraparound. It keeps no state, so
// equal inputs give equal bytes and a run can be repeated.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

// If a channel number is listed twice, the first entry's signal kind serves both streams.
SignalShape channelShape(const SimulatorOptions& options, int channel) {
    SignalShape shape = options.signal;
    for (const SimChannel& c : options.channels) {
        if (c.number == channel) {
            shape.kind = c.signal;
            break;
        }
    }
    return shape;
}

// The caller supplies the rate, because a rate learnt through applyChannelList lives only in the
// PacketSource's copy of the options.
std::int32_t sentSample(const SimulatorOptions& options, int channel, std::int64_t time, int offset,
                        int rate) {
    return signalSampleAt(channelShape(options, channel), channel, time, offset, rate);
}

// Eight slots let channel numbers 1..7 index learntLengths_ directly, with slot 0 unused. cursors_
// runs parallel to options_.channels, so that list must not change in size or order afterwards.
PacketSource::PacketSource(const SimulatorOptions& options)
    : options_(options), learntLengths_(8, 0), cursors_(options.channels.size()) {}

void PacketSource::applyChannelList(std::string_view list) {
    std::size_t start = 0;
    while (start <= list.size()) {
        // A missing comma gives npos, which min turns into the end of the list, so the last item
        // needs no separator.
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, end - start);
        int values[4] = {};
        int n = 0;
        std::size_t p = 0;
        bool ok = true;
        while (n < 4 && ok) {
            const std::size_t slash = std::min(item.find('/', p), item.size());
            const std::string_view part = item.substr(p, slash - p);
            // The six-digit cap also keeps std::stoi below from throwing on overflow.
            if (part.empty() || part.size() > 6 ||
                !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                ok = false;
                break;
            }
            values[n] = std::stoi(std::string(part));
            ++n;
            p = slash + 1;
            if (slash == item.size()) break;
        }
        // Example: "3/200/2/40" gives channel 3 rate 200, phase 2 and length 40. Parsing stops
        // after four fields, so anything after a fourth slash is ignored.
        if (ok && n == 4 && values[0] >= 1 && values[0] <= 7) {
            const int number = values[0];
            // Each value is judged separately: an unusable count leaves the earlier length in
            // place, while a good rate or phase from the same item still applies.
            if (values[3] >= 1 && values[3] <= formats::kMaxPacketSamples) {
                learntLengths_[static_cast<std::size_t>(number)] = values[3];
            }
            for (SimChannel& c : options_.channels) {
                if (c.number != number) continue;
                if (formats::rateCodeForSampleRate(values[1]) != 0) c.rate = values[1];
                if (values[2] == 1 || values[2] == 2) c.phase = values[2];
            }
        }
        if (end == list.size()) break;
        start = end + 1;
    }
}

int PacketSource::frameLength(const SimChannel& channel) const {
    // The configured length wins over a learnt one, but is cut to the packet maximum.
    if (channel.frameLength > 0) return std::min(channel.frameLength, formats::kMaxPacketSamples);
    if (options_.mode == SimMode::Client) {
        const int learnt = channel.number >= 1 && channel.number <= 7
                               ? learntLengths_[static_cast<std::size_t>(channel.number)]
                               : 0;
        return learnt > 0 ? learnt : 20;
    }
    // Server mode: the monitor counts rate / 5 (at least 10) for rates above 1.
    return channel.rate > 1 ? formats::frameSampleCount(channel.rate) : 1;
}

void PacketSource::appendGarbage(std::size_t count, std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; i < count; ++i) {
        // The counter carries on between calls, so successive runs of garbage differ while the
        // seed still fixes the whole sequence.
        auto byte = static_cast<std::uint8_t>(mix(++garbageCounter_ ^ options_.signal.seed));
        if (byte == monitor::kFrameSync[0]) byte = 0x3F;  // no sync can ever start in garbage
        out.push_back(byte);
    }
}

void PacketSource::appendFrame(std::uint16_t code, const std::vector<std::uint8_t>& payload,
                               std::vector<std::uint8_t>& out) {
    // Checked before anything is written, so a dropped block leaves neither garbage nor a gap in
    // the bad-checksum count.
    if (payload.size() + monitor::kFrameCrcSize > monitor::kMaxFrameLength) {
        ++oversized_;
        return;
    }
    if (options_.faults.garbageBytes > 0)
        appendGarbage(static_cast<std::size_t>(options_.faults.garbageBytes), out);
    std::vector<std::uint8_t> frame = monitor::InstrumentFrame::build(code, payload);
    ++dataFrames_;
    // The count spans all packet kinds and seconds: with badCrcEvery = 3, frames 3, 6, 9 and so on
    // are spoiled.
    if (options_.faults.badCrcEvery > 0 &&
        dataFrames_ % static_cast<std::uint64_t>(options_.faults.badCrcEvery) == 0) {
        // XOR with a nonzero value is certain to change the byte, and the frame keeps its length.
        frame.back() ^= 0x5A;
    }
    out.insert(out.end(), frame.begin(), frame.end());
}

int PacketSource::appendSecond(std::int64_t time, std::vector<std::uint8_t>& out) {
    // Oversized blocks count towards the return value although they add no bytes; payloads that
    // fail to encode do not.
    const std::uint64_t before = dataFrames_ + oversized_;
    std::vector<std::uint8_t> payload;
    std::vector<std::int32_t> samples;
    for (std::size_t i = 0; i < options_.channels.size(); ++i) {
        const SimChannel& c = options_.channels[i];
        const SignalShape shape = channelShape(options_, c.number);
        formats::ChannelBlockHeader header;
        header.rateCode = formats::rateCodeForSampleRate(c.rate);
        header.phase = c.phase;
        header.channel = c.number;
        header.status = c.status;
        if (c.packet == ChannelPacket::Second) {
            samples.resize(static_cast<std::size_t>(c.rate));
            for (int j = 0; j < c.rate; ++j)
                samples[static_cast<std::size_t>(j)] = signalSampleAt(shape, c.number, time, j, c.rate);
            header.time = static_cast<std::uint32_t>(time);
            header.offset = 0;
            payload.clear();
            if (formats::appendChannelBlockPayload(header, samples, payload) == formats::CodingError::None) {
                appendFrame(formats::kSecondPacket, payload, out);
            }
            continue;
        }
        // 0x55FF: blocks go on from where the last one ended, across second boundaries.
        const int length = frameLength(c);
        const std::int64_t secondStart = time * c.rate;
        std::optional<std::int64_t>& cursor = cursors_[i];
        // Example at rate 100 with length 30: second 10 starts blocks at 1000, 1030, 1060 and
        // 1090, leaving the cursor at 1120, so second 11 opens with offset 20. After skipped
        // seconds the cursor jumps forward instead of filling the gap.
        if (!cursor || *cursor < secondStart) cursor = secondStart;  // a block longer than a second may
        // still cover this one: then no block starts in it
        while (*cursor < secondStart + c.rate) {
            samples.resize(static_cast<std::size_t>(length));
            for (int j = 0; j < length; ++j)
                samples[static_cast<std::size_t>(j)] = signalSample(shape, c.number, *cursor + j, c.rate);
            // Splits the running sample index back into the second and the offset within it.
            header.time = static_cast<std::uint32_t>(*cursor / c.rate);
            header.offset = static_cast<int>(*cursor % c.rate);
            payload.clear();
            if (formats::appendChannelBlockPayload(header, samples, payload) == formats::CodingError::None) {
                appendFrame(formats::kFramePacket, payload, out);
            }
            *cursor += length;
        }
    }
    if (!options_.multiChannels.empty()) {
        std::vector<formats::ChannelValue> values;
        // Entries after the sixth are left out, without an error.
        for (std::size_t i = 0; i < options_.multiChannels.size() && i < 6; ++i) {
            const int channel = options_.multiChannels[i];
            values.push_back({channel, 0, sentSample(options_, channel, time, 0, 1)});
        }
        payload.clear();
        if (formats::appendMultiChannelPayload(static_cast<std::uint32_t>(time), values, payload) ==
            formats::CodingError::None) {
            appendFrame(formats::kMultiChannelPacket, payload, out);
        }
    }
    if (options_.lowRate) {
        payload.clear();
        formats::appendLowRatePayload(
            static_cast<std::uint32_t>(time),
            {sentSample(options_, 13, time, 0, 1), sentSample(options_, 14, time, 0, 1),
             sentSample(options_, 15, time, 0, 1)},
            payload);
        appendFrame(formats::kLowRatePacket, payload, out);
    }
    return static_cast<int>(dataFrames_ + oversized_ - before);
}

}  // namespace sim
