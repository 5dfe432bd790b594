// The head of a "digital event" data file: the file header, then for each station its station
// block followed by that station's channel blocks. After the head come the per-second records
// (event_second_record.h).
//
//   EventFileHeader     276 bytes at offset 0
//   EventStationBlock   120 bytes, one per station
//   EventChannelBlock 12312 bytes, as many as the station block counts, right after it
//
// All numbers are little-endian (i16, i32, IEEE f32). Text fields hold the file's 8-bit text
// (GBK) byte for byte, zero padded; read them with text::readFixedField and write them with
// text::writeFixedField (platform/text/fixed_field.h), which stop at the field's width even when
// no terminator is inside. Fields that no reader interprets (reserved words, the lettered
// station values, the response area, the per-component values K and L) are carried unchanged,
// so that a head read and written again is the same bytes.
//
// The structures are plain values; the functions are pure and safe on any thread, except
// setStartTime, which reads the process's time zone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

inline constexpr std::size_t kEventHeaderBytes = 276;
inline constexpr std::size_t kEventStationBytes = 120;
inline constexpr std::size_t kEventChannelBytes = 12312;
// The response area: channel-block bytes 20 to 12303, laid out by the writer.
inline constexpr std::size_t kResponseAreaOffset = 20;
inline constexpr std::size_t kResponseAreaBytes = 12284;

// The type text at offset 0 by which a reader knows the file (compared without regard to case).
inline constexpr std::string_view kEventTypeText = "digital event";
// The recording source the monitor writes.
inline constexpr std::string_view kMonitorSource = "PC";

// What a head may hold. Beyond these a head is refused: it would size reads and allocations
// from untrusted numbers. Every writer of the system writes one station of one to three
// channels at 1 to 500 samples per second; the rate bound leaves room above that.
inline constexpr int kMaxEventStations = 16;
inline constexpr int kMaxEventChannels = 3;
inline constexpr int kMaxEventSampleRate = 1000;

struct EventFileHeader {
    std::array<std::uint8_t, 16> typeText{};  // "digital event"
    std::array<std::uint8_t, 16> source{};    // "PC" from the monitor; empty from the FTP tool
    std::int32_t reserved32 = 0;
    std::int32_t reserved36 = 0;
    std::array<std::uint8_t, 80> siteName{};
    std::int32_t stationCount = 0;  // station blocks that follow
    float latitude = 0.0f;          // degrees
    float longitude = 0.0f;         // degrees
    float elevation = 0.0f;         // metres
    std::array<std::uint8_t, 120> reserved136{};
    std::int32_t startTime = 0;  // seconds since 1970-01-01 UTC of record 0
    // The start time in the writer's local time (month 1..12).
    std::int16_t year = 0;
    std::int16_t month = 0;
    std::int16_t day = 0;
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    std::int16_t second = 0;
    std::int32_t recordCount = 0;  // 0 while recording; the final count once the file is closed

    friend bool operator==(const EventFileHeader&, const EventFileHeader&) = default;
};

struct EventStationBlock {
    std::int32_t stationNumber = 0;
    std::array<std::uint8_t, 20> stationCode{};
    std::array<std::uint8_t, 10> instrumentType{};
    std::int16_t bitsPerSample = 0;  // 8, 16, 24 or 32; 24 is stored in four bytes
    float valueA = 0.0f;
    std::int32_t samplesPerSecond = 0;  // of every channel of the station
    std::int32_t channelCount = 0;      // channel blocks that follow
    std::int16_t valueB = 0;
    std::array<std::uint8_t, 12> textC{};
    std::int16_t valueD = 0;
    std::array<std::uint8_t, 12> textE{};
    float reserved76 = 0.0f;
    float latitude = 0.0f;
    float longitude = 0.0f;
    float elevation = 0.0f;
    float reserved92 = 0.0f;
    float reserved96 = 0.0f;
    std::int16_t valueF = 0;
    std::int16_t valueG = 0;
    std::int32_t valueH = 0;
    std::array<std::uint8_t, 8> textI{};  // may fill all 8 bytes with no terminator
    std::int32_t valueJ = 0;

    friend bool operator==(const EventStationBlock&, const EventStationBlock&) = default;
};

struct EventChannelBlock {
    std::array<std::uint8_t, 12> componentName{};
    std::int32_t componentNumber = 0;  // 0..count-1 in block order
    float factor = 0.0f;               // counts per physical unit
    // Bytes 20..12303 of the block; see the layout helpers below.
    std::array<std::uint8_t, kResponseAreaBytes> responseArea{};
    std::uint32_t valueK = 0;  // four bytes carried as they are
    std::uint32_t valueL = 0;

    friend bool operator==(const EventChannelBlock&, const EventChannelBlock&) = default;
};

struct EventStation {
    EventStationBlock block;
    std::vector<EventChannelBlock> channels;

    friend bool operator==(const EventStation&, const EventStation&) = default;
};

// A whole head. header.stationCount and each block.channelCount must match the vectors for the
// head to be written (validateEventFileHead).
struct EventFileHead {
    EventFileHeader header;
    std::vector<EventStation> stations;

    friend bool operator==(const EventFileHead&, const EventFileHead&) = default;
};

// ---- the response area ------------------------------------------------------------------------

// One entry of the monitor's response list: written as f32 first, f32 second, i32 0.
struct ResponseEntry {
    float first = 0.0f;
    float second = 0.0f;
};
inline constexpr std::size_t kMaxResponseEntries = 1022;

// The monitor's layout: @20 i32 present 1, @24 i32 kind 1, @28 i32 n, @32 n entries of 12
// bytes. Entries beyond kMaxResponseEntries are not written (the list must end before 12304).
// The rest of the area is zeroed.
void writeRecorderResponse(EventChannelBlock& block, std::span<const ResponseEntry> entries);

// The FTP tool's continuous-record layout: @20 the i32 copied from the recorder file; then, only
// when both lists hold entries, @24 i32 0, @28 f32 normalisation, @32 i32 count1, count1 entries
// of 8 bytes, i32 count2 and count2 entries of 8 bytes. `list1` and `list2` are the entries'
// bytes (8 per entry). False (and the area left zero but for the word at 20) when a list is not
// a whole number of entries or together they hold more than 55.
bool writeContinuousRecordResponse(EventChannelBlock& block, std::int32_t recorderWord, float normalisation,
                                   std::span<const std::uint8_t> list1, std::span<const std::uint8_t> list2);
inline constexpr std::size_t kMaxContinuousRecordEntries = 55;

// ---- building ---------------------------------------------------------------------------------

// start time := t and the local date and time fields := t in the process's time zone; when t
// cannot be converted, year, month and day 0 and hour, minute and second -1.
void setStartTime(EventFileHeader& header, std::int32_t t);

// ---- layout and validation ----------------------------------------------------------------------

struct EventStationLayout {
    int samplesPerSecond = 0;
    int channelCount = 0;
    int bitsPerSample = 0;         // as in the block: 8, 16, 24 or 32
    int bytesPerSample = 0;        // 1, 2 or 4 (24 bits are stored in four bytes)
    std::size_t recordOffset = 0;  // of the station's record code within a record
    std::size_t dataBytes = 0;     // channelCount x samplesPerSecond x bytesPerSample
};

// Where things are in a file with a given head. Record i lies at headBytes + i x recordBytes and
// holds the second (start time + i).
struct EventFileLayout {
    std::uint64_t headBytes = 0;
    std::uint64_t recordBytes = 0;
    std::vector<EventStationLayout> stations;

    std::uint64_t recordOffset(std::uint64_t index) const { return headBytes + index * recordBytes; }
    // Whole records in a file of `fileLength` bytes (0 when the head does not fit).
    std::uint64_t recordsIn(std::uint64_t fileLength) const {
        return fileLength <= headBytes ? 0 : (fileLength - headBytes) / recordBytes;
    }
};

// The layout of a head, or why it cannot be one: counts that do not match their vectors, a
// station count outside 1..kMaxEventStations, a channel count outside 1..kMaxEventChannels, bits
// not 8, 16, 24 or 32, a rate outside 1..kMaxEventSampleRate.
struct EventLayoutResult {
    std::optional<EventFileLayout> layout;
    std::string problem;  // empty when layout holds a value
};
EventLayoutResult validateEventFileHead(const EventFileHead& head);

// Bytes per stored sample for a bits-per-sample value: 8 -> 1, 16 -> 2, 24 and 32 -> 4; 0 for
// any other value.
int storedSampleBytes(int bitsPerSample);

// ---- bytes ------------------------------------------------------------------------------------

std::vector<std::uint8_t> encodeEventFileHeader(const EventFileHeader& header);
std::vector<std::uint8_t> encodeEventStationBlock(const EventStationBlock& block);
std::vector<std::uint8_t> encodeEventChannelBlock(const EventChannelBlock& block);
// The whole head as written to the file (the counts as they stand in the structures).
std::vector<std::uint8_t> encodeEventFileHead(const EventFileHead& head);

// Each reads its structure from the first bytes of `bytes`; nullopt when fewer are given.
std::optional<EventFileHeader> decodeEventFileHeader(std::span<const std::uint8_t> bytes);
std::optional<EventStationBlock> decodeEventStationBlock(std::span<const std::uint8_t> bytes);
std::optional<EventChannelBlock> decodeEventChannelBlock(std::span<const std::uint8_t> bytes);

// True when the header's type text is "digital event", without regard to case.
bool hasEventTypeText(const EventFileHeader& header);

// ---- reading a head from the start of a file ----------------------------------------------------

enum class EventFileKind {
    NotMine,  // no "digital event" type text: some other file
    Mine,     // a head that can be trusted
    Broken,   // the type text, but a head that is cut short or holds impossible counts
};

struct EventHeadResult {
    EventFileKind kind = EventFileKind::NotMine;
    std::string detail;  // why not mine or broken; empty for mine
    EventFileHead head;
    EventFileLayout layout;
};

// Reads and checks the head from `bytes`, the first bytes of a file that is `fileLength` bytes
// long (the whole head when the file holds it; fewer when the file is shorter). Nothing is
// allocated or read on the strength of a count before the count is checked: the station count,
// each station's channel count, bits and rate are checked first, and the whole head must lie
// inside the file.
EventHeadResult parseEventFileHead(std::span<const std::uint8_t> bytes, std::uint64_t fileLength);

// The most bytes a head with `stationCount` stations can take (every station with the most
// channels): how much of a file to hand to parseEventFileHead. 0 for a count out of range.
std::uint64_t maxEventHeadBytes(std::int32_t stationCount);

std::string_view describe(EventFileKind kind);

}  // namespace formats
