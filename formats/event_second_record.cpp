/*
 * Converts between one second of samples in memory and its bytes in the file. The layout supplies
 * each station's offset, sample width and sample count, and the encoders check the sizes against
 * it before storing samples, because the low-level store has no bounds check of its own. Decoding
 * goes through the same bounded sample lookup that is offered to other callers.
 */
#include "formats/event_second_record.h"

#include <algorithm>

#include "platform/bytes/le_reader.h"
#include "platform/bytes/le_writer.h"

namespace formats {
namespace {

using bytes::LeReader;
using bytes::LeWriter;

// Stores the low bytes, lowest first. In two bytes, -2 becomes FE FF; in one byte, 200 becomes C8,
// which reads back as -56.
void putSample(std::uint8_t* out, std::int32_t value, int bytes) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Two channels at 100 samples a second need exactly 200 values; one more would be written past the
// station's part of the record.
bool fits(const EventStationLayout& station, std::size_t sampleCount) {
    return sampleCount == static_cast<std::size_t>(station.channelCount) *
                              static_cast<std::size_t>(station.samplesPerSecond);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodeEventSecondRecord(const EventFileLayout& layout,
                                                                 const EventSecondRecord& record) {
    if (record.stations.size() != layout.stations.size()) return std::nullopt;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(layout.recordBytes));
    for (std::size_t s = 0; s < layout.stations.size(); ++s) {
        const EventStationLayout& station = layout.stations[s];
        const EventStationSecond& second = record.stations[s];
        if (!fits(station, second.samples.size())) return std::nullopt;
        // Each station starts at its own offset from the layout, not where the previous one ended.
        std::uint8_t* p = out.data() + station.recordOffset;
        putSample(p, second.code, 4);
        p += 4;
        for (std::int32_t v : second.samples) {
            putSample(p, v, station.bytesPerSample);
            p += station.bytesPerSample;
        }
    }
    return out;
}

bool encodeStationSecond(const EventFileLayout& layout, std::int32_t code,
                         std::span<const std::int32_t> samples, std::span<std::uint8_t> out) {
    // With a single station the record starts with its code, so writing begins at the front of the
    // buffer. Both checks come before the first store, which is why a refusal leaves the buffer as
    // it was.
    if (layout.stations.size() != 1 || out.size() != layout.recordBytes) return false;
    const EventStationLayout& station = layout.stations.front();
    if (!fits(station, samples.size())) return false;
    std::uint8_t* p = out.data();
    putSample(p, code, 4);
    p += 4;
    for (std::int32_t v : samples) {
        putSample(p, v, station.bytesPerSample);
        p += station.bytesPerSample;
    }
    return true;
}

std::optional<EventSecondRecord> decodeEventSecondRecord(const EventFileLayout& layout,
                                                         std::span<const std::uint8_t> bytes) {
    // Extra bytes are accepted and ignored, so a caller may pass a longer buffer that starts at
    // the record.
    if (bytes.size() < layout.recordBytes) return std::nullopt;
    EventSecondRecord record;
    record.stations.reserve(layout.stations.size());
    for (const EventStationLayout& station : layout.stations) {
        LeReader r(bytes.subspan(station.recordOffset, 4 + station.dataBytes));
        EventStationSecond second;
        second.code = r.i32();
        const std::span<const std::uint8_t> data = r.bytes(station.dataBytes);
        // The count comes from the stored bytes: 800 bytes at 4 a sample are 200 samples.
        const std::size_t count = station.dataBytes / static_cast<std::size_t>(station.bytesPerSample);
        second.samples.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            second.samples[i] = sampleAt(data, i, station.bytesPerSample * 8);
        record.stations.push_back(std::move(second));
    }
    return record;
}

std::vector<std::uint8_t> fillerRecord(const EventFileLayout& layout) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(layout.recordBytes), 0);
    // The buffer is already zero, so only the codes need writing.
    for (const EventStationLayout& station : layout.stations)
        putSample(out.data() + station.recordOffset, 1, 4);
    return out;
}

std::int32_t sampleAt(std::span<const std::uint8_t> data, std::size_t index, int bits) {
    const int bytes = storedSampleBytes(bits);
    // Must precede the division below, as an unsupported width gives 0 bytes.
    if (bytes == 0) return 0;
    const std::size_t width = static_cast<std::size_t>(bytes);
    // Dividing counts whole samples only and avoids overflow in index * width: 10 bytes at width 4
    // hold 2, so index 2 reads as 0.
    if (index >= data.size() / width) return 0;
    LeReader r(data.subspan(index * width, width));
    // The signed readers extend the sign to 32 bits, so a one-byte FF comes back as -1.
    switch (bytes) {
        case 1:
            return r.i8();
        case 2:
            return r.i16();
        default:
            return r.i32();
    }
}

}  // namespace formats
