/*
 * Turns records stored second by second into runs of samples per channel. Each chunk is read once
 * into a byte buffer, then walked station by station and channel by channel; both buffers are
 * reused, so a visitor must copy what it keeps.
 */
#include "formats/event_channel_reader.h"

#include <algorithm>
#include <vector>

#include "formats/event_second_record.h"

namespace formats {

bool readEventChannels(const EventFileReader& reader, std::uint64_t count, EventChannelVisitor& visitor,
                       std::string& problem) {
    const EventFileLayout& layout = reader.layout();
    std::vector<std::uint8_t> buffer;
    std::vector<std::int32_t> samples;
    for (std::uint64_t done = 0; done < count;) {
        // The last chunk may be shorter: 600 records are read as 256, 256 and 88.
        const std::uint64_t chunk = std::min(kEventChannelChunkRecords, count - done);
        buffer.resize(static_cast<std::size_t>(chunk * layout.recordBytes));
        if (!reader.readRecords(done, chunk, buffer, &problem)) return false;
        std::size_t channel = 0;
        for (const EventStationLayout& station : layout.stations) {
            const auto rate = static_cast<std::size_t>(station.samplesPerSecond);
            samples.resize(static_cast<std::size_t>(chunk) * rate);
            for (int c = 0; c < station.channelCount; ++c, ++channel) {
                for (std::size_t k = 0; k < chunk; ++k) {
                    // The 4 skips the record code in front of the station's samples.
                    const auto data = std::span<const std::uint8_t>(buffer).subspan(
                        static_cast<std::size_t>(k * layout.recordBytes) + station.recordOffset + 4,
                        station.dataBytes);
                    for (std::size_t i = 0; i < rate; ++i) {
                        // Within a second the channels lie one after another. At rate 100, sample
                        // 5 of channel 2 is stored at index 205, and for k = 3 it lands in
                        // samples[305].
                        samples[k * rate + i] =
                            sampleAt(data, static_cast<std::size_t>(c) * rate + i, station.bitsPerSample);
                    }
                }
                if (!visitor.channelSamples(channel, samples, problem)) return false;
            }
        }
        done += chunk;
        if (!visitor.chunkDone(done, problem)) return false;
    }
    return true;
}

std::size_t eventChannelCount(const EventFileLayout& layout) {
    std::size_t channels = 0;
    // A negative count adds nothing; cast directly it would wrap to a huge number.
    for (const EventStationLayout& station : layout.stations)
        channels += static_cast<std::size_t>(std::max(station.channelCount, 0));
    return channels;
}

}  // namespace formats
