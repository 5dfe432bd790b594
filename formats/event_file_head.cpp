/*
 * Converts the head of an event file between bytes and structures, and works out where its records
 * lie. The append functions and the decode functions walk the same fields in the same order, so a
 * change to one side needs the same change on the other. Validation of a head built in memory and
 * parsing of one read from a file share the same range checks and the same addStation, which grows
 * the layout one checked station at a time. Parsing moves from foreign to broken to accepted, and
 * hands out a layout only at the end.
 */
#include "formats/event_file_head.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <ctime>

#include "platform/bytes/le_reader.h"
#include "platform/bytes/le_writer.h"
#include "platform/text/fixed_field.h"

namespace formats {
namespace {

using bytes::LeReader;
using bytes::LeWriter;

// Moves the bit pattern rather than converting the value, so the four bytes come back from getF32
// as they were.
void putF32(LeWriter& w, float v) {
    w.u32(std::bit_cast<std::uint32_t>(v));
}
float getF32(LeReader& r) {
    return std::bit_cast<float>(r.u32());
}

template <std::size_t N>
void putText(LeWriter& w, const std::array<std::uint8_t, N>& field) {
    w.bytes(field);
}

// The width comes from the array type, so resizing a field in the structure changes the file
// format. If the reader gives fewer than N bytes, the field keeps its earlier content.
template <std::size_t N>
void getText(LeReader& r, std::array<std::uint8_t, N>& field) {
    const auto in = r.bytes(N);
    if (in.size() == N) std::copy(in.begin(), in.end(), field.begin());
}

// The fields are written without padding and add up to kEventHeaderBytes: 136 bytes up to
// reserved136, 120 for it, then 4 + 12 + 4 for the times and the record count, 276 in all.
void appendHeader(LeWriter& w, const EventFileHeader& h) {
    putText(w, h.typeText);
    putText(w, h.source);
    w.i32(h.reserved32).i32(h.reserved36);
    putText(w, h.siteName);
    w.i32(h.stationCount);
    putF32(w, h.latitude);
    putF32(w, h.longitude);
    putF32(w, h.elevation);
    putText(w, h.reserved136);
    w.i32(h.startTime).i16(h.year).i16(h.month).i16(h.day).i16(h.hour).i16(h.minute).i16(h.second);
    w.i32(h.recordCount);
}

// Adds up to kEventStationBytes: 76 bytes up to reserved76, 24 for the six floats, then 20 for the
// rest. The order of the floats in the loop is their order in the file.
void appendStation(LeWriter& w, const EventStationBlock& b) {
    w.i32(b.stationNumber);
    putText(w, b.stationCode);
    putText(w, b.instrumentType);
    w.i16(b.bitsPerSample);
    putF32(w, b.valueA);
    w.i32(b.samplesPerSecond).i32(b.channelCount).i16(b.valueB);
    putText(w, b.textC);
    w.i16(b.valueD);
    putText(w, b.textE);
    for (float v : {b.reserved76, b.latitude, b.longitude, b.elevation, b.reserved92, b.reserved96}) {
        putF32(w, v);
    }
    w.i16(b.valueF).i16(b.valueG).i32(b.valueH);
    putText(w, b.textI);
    w.i32(b.valueJ);
}

// 20 bytes come before the response area, matching kResponseAreaOffset; with its 12284 bytes and
// the two closing words the block is 12312 bytes.
void appendChannel(LeWriter& w, const EventChannelBlock& c) {
    putText(w, c.componentName);
    w.i32(c.componentNumber);
    putF32(w, c.factor);
    putText(w, c.responseArea);
    w.u32(c.valueK).u32(c.valueL);
}

// Why a station block cannot be trusted, or empty.
std::string stationProblem(const EventStationBlock& b, std::size_t index) {
    // `index` counts from 0, the message from 1.
    const std::string which = "station " + std::to_string(index + 1) + ": ";
    if (b.channelCount < 1 || b.channelCount > kMaxEventChannels) {
        return which + "channel count " + std::to_string(b.channelCount) + " is outside 1.." +
               std::to_string(kMaxEventChannels);
    }
    // storedSampleBytes is the one list of accepted widths; 0 marks a width it does not know.
    if (storedSampleBytes(b.bitsPerSample) == 0) {
        return which + "bits per sample " + std::to_string(b.bitsPerSample) + " is not 8, 16, 24 or 32";
    }
    if (b.samplesPerSecond < 1 || b.samplesPerSecond > kMaxEventSampleRate) {
        return which + "samples per second " + std::to_string(b.samplesPerSecond) + " is outside 1.." +
               std::to_string(kMaxEventSampleRate);
    }
    return {};
}

std::string stationCountProblem(std::int32_t count) {
    if (count >= 1 && count <= kMaxEventStations) return {};
    return "station count " + std::to_string(count) + " is outside 1.." + std::to_string(kMaxEventStations);
}

// Adds a checked station to the layout.
void addStation(EventFileLayout& layout, const EventStationBlock& b) {
    EventStationLayout s;
    s.samplesPerSecond = b.samplesPerSecond;
    s.channelCount = b.channelCount;
    s.bitsPerSample = b.bitsPerSample;
    s.bytesPerSample = storedSampleBytes(b.bitsPerSample);
    // Taken before recordBytes grows below, so it is the total size of the stations already added.
    // The first station starts at 0; if that one has 3 channels at 200 samples per second in 24
    // bits, its data is 3 x 200 x 4 = 2400 bytes and the second station starts at 2404.
    s.recordOffset = static_cast<std::size_t>(layout.recordBytes);
    s.dataBytes = static_cast<std::size_t>(s.channelCount) * static_cast<std::size_t>(s.samplesPerSecond) *
                  static_cast<std::size_t>(s.bytesPerSample);
    layout.headBytes += kEventStationBytes + static_cast<std::uint64_t>(s.channelCount) * kEventChannelBytes;
    // The 4 is the station's record code, which dataBytes leaves out.
    layout.recordBytes += 4 + s.dataBytes;
    layout.stations.push_back(s);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, and text bytes above 127
               // are negative where char is signed, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void writeRecorderResponse(EventChannelBlock& block, std::span<const ResponseEntry> entries) {
    // With the limit of 1022 entries the list takes 12 + 1022 x 12 = 12276 bytes, which fits the
    // 12284 of the area; one more entry would not.
    const std::size_t n = std::min(entries.size(), kMaxResponseEntries);
    LeWriter w;
    w.i32(1).i32(1).i32(static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        putF32(w, entries[i].first);
        putF32(w, entries[i].second);
        w.i32(0);
    }
    // Cleared first, so that nothing of a longer earlier list remains behind the new one.
    block.responseArea.fill(0);
    std::copy(w.data().begin(), w.data().end(), block.responseArea.begin());
}

bool writeContinuousRecordResponse(EventChannelBlock& block, std::int32_t recorderWord, float normalisation,
                                   std::span<const std::uint8_t> list1, std::span<const std::uint8_t> list2) {
    block.responseArea.fill(0);
    LeWriter w;
    w.i32(recorderWord);
    // Checked apart from the counts because the division drops a remainder: 12 bytes would pass as
    // one entry.
    const bool whole = list1.size() % 8 == 0 && list2.size() % 8 == 0;
    const std::size_t count1 = list1.size() / 8;
    const std::size_t count2 = list2.size() / 8;
    // At the limit the words and entries take 20 + 55 x 8 = 460 bytes, well inside the area.
    const bool fits = whole && count1 + count2 <= kMaxContinuousRecordEntries;
    // An empty list is not a failure: only the recorder word is written, and the result is still
    // true if the sizes fit.
    if (fits && count1 > 0 && count2 > 0) {
        w.i32(0);
        putF32(w, normalisation);
        w.i32(static_cast<std::int32_t>(count1)).bytes(list1);
        // The second count has no fixed place, as it follows the first list. With count1 = 3 it
        // lies at area offset 16 + 24 = 40 and its entries start at 44.
        w.i32(static_cast<std::int32_t>(count2)).bytes(list2);
    }
    std::copy(w.data().begin(), w.data().end(), block.responseArea.begin());
    return fits;
}

void setStartTime(EventFileHeader& header, std::int32_t t) {
    header.startTime = t;
    const std::time_t when = t;
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr) {
        header.year = header.month = header.day = 0;
        // 0 is a valid hour, minute and second, so -1 marks these as unset.
        header.hour = header.minute = header.second = -1;
        return;
    }
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
    header.year = static_cast<std::int16_t>(local.tm_year + 1900);
    header.month = static_cast<std::int16_t>(local.tm_mon + 1);
    header.day = static_cast<std::int16_t>(local.tm_mday);
    header.hour = static_cast<std::int16_t>(local.tm_hour);
    header.minute = static_cast<std::int16_t>(local.tm_min);
    header.second = static_cast<std::int16_t>(local.tm_sec);
}

// Gives the stored width, which for 24 bits is larger than the sample itself. Record sizes are
// computed from it, so a new width here changes what the checks accept as well as the layout.
int storedSampleBytes(int bitsPerSample) {
    switch (bitsPerSample) {
        case 8:
            return 1;
        case 16:
            return 2;
        case 24:  // written in four bytes, and read so
        case 32:
            return 4;
        default:
            return 0;
    }
}

EventLayoutResult validateEventFileHead(const EventFileHead& head) {
    EventLayoutResult result;
    // The range is checked before the cast below, so a negative count never reaches the comparison
    // as a huge unsigned number.
    if (std::string problem = stationCountProblem(head.header.stationCount); !problem.empty()) {
        result.problem = std::move(problem);
        return result;
    }
    if (static_cast<std::size_t>(head.header.stationCount) != head.stations.size()) {
        result.problem = "station count " + std::to_string(head.header.stationCount) + " but " +
                         std::to_string(head.stations.size()) + " station blocks";
        return result;
    }
    EventFileLayout layout;
    layout.headBytes = kEventHeaderBytes;
    for (std::size_t i = 0; i < head.stations.size(); ++i) {
        const EventStation& station = head.stations[i];
        if (std::string problem = stationProblem(station.block, i); !problem.empty()) {
            result.problem = std::move(problem);
            return result;
        }
        // The encoder writes the blocks that are in the vector while a reader follows the count,
        // so the two must agree.
        if (static_cast<std::size_t>(station.block.channelCount) != station.channels.size()) {
            result.problem = "station " + std::to_string(i + 1) + ": channel count " +
                             std::to_string(station.block.channelCount) + " but " +
                             std::to_string(station.channels.size()) + " channel blocks";
            return result;
        }
        // Reached only by a station that passed both checks, because addStation itself checks
        // nothing.
        addStation(layout, station.block);
    }
    // Set only when every station passed; on the earlier returns it stays empty and `problem` says
    // why.
    result.layout = std::move(layout);
    return result;
}

std::vector<std::uint8_t> encodeEventFileHeader(const EventFileHeader& header) {
    LeWriter w;
    appendHeader(w, header);
    return w.take();
}

std::vector<std::uint8_t> encodeEventStationBlock(const EventStationBlock& block) {
    LeWriter w;
    appendStation(w, block);
    return w.take();
}

std::vector<std::uint8_t> encodeEventChannelBlock(const EventChannelBlock& block) {
    LeWriter w;
    appendChannel(w, block);
    return w.take();
}

// Does not compare the counts with the vectors, so call validateEventFileHead first. One station
// with three channels gives 276 + 120 + 3 x 12312 = 37332 bytes.
std::vector<std::uint8_t> encodeEventFileHead(const EventFileHead& head) {
    LeWriter w;
    appendHeader(w, head.header);
    for (const EventStation& station : head.stations) {
        appendStation(w, station.block);
        for (const EventChannelBlock& channel : station.channels) appendChannel(w, channel);
    }
    return w.take();
}

// The size is checked once up front, then the fields are read in the order appendHeader writes
// them. Extra bytes are ignored, which lets callers pass the whole rest of a buffer. The values
// are not range checked here.
std::optional<EventFileHeader> decodeEventFileHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kEventHeaderBytes) return std::nullopt;
    LeReader r(bytes.first(kEventHeaderBytes));
    EventFileHeader h;
    getText(r, h.typeText);
    getText(r, h.source);
    h.reserved32 = r.i32();
    h.reserved36 = r.i32();
    getText(r, h.siteName);
    h.stationCount = r.i32();
    h.latitude = getF32(r);
    h.longitude = getF32(r);
    h.elevation = getF32(r);
    getText(r, h.reserved136);
    h.startTime = r.i32();
    h.year = r.i16();
    h.month = r.i16();
    h.day = r.i16();
    h.hour = r.i16();
    h.minute = r.i16();
    h.second = r.i16();
    h.recordCount = r.i32();
    return h;
}

// Mirrors appendStation. The counts come back as stored, so run stationProblem before sizing
// anything by them.
std::optional<EventStationBlock> decodeEventStationBlock(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kEventStationBytes) return std::nullopt;
    LeReader r(bytes.first(kEventStationBytes));
    EventStationBlock b;
    b.stationNumber = r.i32();
    getText(r, b.stationCode);
    getText(r, b.instrumentType);
    b.bitsPerSample = r.i16();
    b.valueA = getF32(r);
    b.samplesPerSecond = r.i32();
    b.channelCount = r.i32();
    b.valueB = r.i16();
    getText(r, b.textC);
    b.valueD = r.i16();
    getText(r, b.textE);
    b.reserved76 = getF32(r);
    b.latitude = getF32(r);
    b.longitude = getF32(r);
    b.elevation = getF32(r);
    b.reserved92 = getF32(r);
    b.reserved96 = getF32(r);
    b.valueF = r.i16();
    b.valueG = r.i16();
    b.valueH = r.i32();
    getText(r, b.textI);
    b.valueJ = r.i32();
    return b;
}

// Mirrors appendChannel, with the response area copied whole and not interpreted.
std::optional<EventChannelBlock> decodeEventChannelBlock(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kEventChannelBytes) return std::nullopt;
    LeReader r(bytes.first(kEventChannelBytes));
    EventChannelBlock c;
    getText(r, c.componentName);
    c.componentNumber = r.i32();
    c.factor = getF32(r);
    getText(r, c.responseArea);
    c.valueK = r.u32();
    c.valueL = r.u32();
    return c;
}

bool hasEventTypeText(const EventFileHeader& header) {
    return equalsIgnoringCase(text::fixedFieldBytes(header.typeText), kEventTypeText);
}

// Lets a caller choose a read size from the station count alone: 37332 bytes for 1 station, 593172
// for 16.
std::uint64_t maxEventHeadBytes(std::int32_t stationCount) {
    if (!stationCountProblem(stationCount).empty()) return 0;
    return kEventHeaderBytes + static_cast<std::uint64_t>(stationCount) *
                                   (kEventStationBytes + kMaxEventChannels * kEventChannelBytes);
}

EventHeadResult parseEventFileHead(std::span<const std::uint8_t> bytes, std::uint64_t fileLength) {
    EventHeadResult result;
    // A buffer may be longer than the file it was filled from; bytes past the file's end must not
    // count as part of the head.
    const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), fileLength));
    bytes = bytes.first(available);

    // The type text decides whether the file is ours, even when the rest of the header is
    // missing: a cut "digital event" file is broken, not foreign.
    const std::size_t typeWidth = std::tuple_size_v<decltype(EventFileHeader::typeText)>;
    // The min keeps first() within range for input shorter than the 16-byte field.
    if (!equalsIgnoringCase(text::fixedFieldBytes(bytes.first(std::min(bytes.size(), typeWidth))),
                            kEventTypeText)) {
        result.detail = "no \"digital event\" type text";
        return result;
    }
    // From here each early return reports a broken file; only the end of the function changes the
    // kind again.
    result.kind = EventFileKind::Broken;
    const auto header = decodeEventFileHeader(bytes);
    if (!header) {
        result.detail = "the file is shorter than its header (" + std::to_string(fileLength) + " bytes)";
        return result;
    }
    // Stored before the counts are checked, so a broken result can still carry the header, and
    // later the stations read before the fault.
    result.head.header = *header;
    if (std::string problem = stationCountProblem(header->stationCount); !problem.empty()) {
        result.detail = std::move(problem);
        return result;
    }

    EventFileLayout layout;
    layout.headBytes = kEventHeaderBytes;
    std::size_t pos = kEventHeaderBytes;
    for (std::int32_t i = 0; i < header->stationCount; ++i) {
        // `pos` never exceeds the size: the header was decoded in full, and each later advance
        // follows a length check.
        const auto block = decodeEventStationBlock(bytes.subspan(pos));
        if (!block) {
            result.detail = "the head runs past the end of the file (station " + std::to_string(i + 1) + ")";
            return result;
        }
        if (std::string problem = stationProblem(*block, static_cast<std::size_t>(i)); !problem.empty()) {
            result.detail = std::move(problem);
            return result;
        }
        pos += kEventStationBytes;
        const std::size_t channelBytes = static_cast<std::size_t>(block->channelCount) * kEventChannelBytes;
        // The subtraction cannot wrap, since the station block just decoded proves that its 120
        // bytes were there. The channel count is at most 3 by now, so channelBytes is at most
        // 36936.
        if (bytes.size() - pos < channelBytes) {
            result.detail =
                "the head runs past the end of the file (channels of station " + std::to_string(i + 1) + ")";
            return result;
        }
        EventStation station;
        station.block = *block;
        for (std::int32_t c = 0; c < block->channelCount; ++c) {
            // The length check above covers all channels of the station, so the optional holds a
            // value each time.
            station.channels.push_back(*decodeEventChannelBlock(bytes.subspan(pos)));
            pos += kEventChannelBytes;
        }
        addStation(layout, station.block);
        result.head.stations.push_back(std::move(station));
    }
    result.kind = EventFileKind::Mine;
    result.detail.clear();
    // Moved out only now, so a broken result has an empty layout with recordBytes 0, by which
    // recordsIn would divide; check `kind` before using it.
    result.layout = std::move(layout);
    return result;
}

std::string_view describe(EventFileKind kind) {
    switch (kind) {
        case EventFileKind::NotMine:
            return "not a \"digital event\" file";
        case EventFileKind::Mine:
            return "a \"digital event\" file";
        case EventFileKind::Broken:
            return "a damaged \"digital event\" file";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

}  // namespace formats
