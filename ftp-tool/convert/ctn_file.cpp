/*
 * Builds the head of a "digital event" file from the first bytes of a continuous-record file.
 * parseCtnHead tests the magic text, then the length, then the rate and channel count, and only
 * then sizes and reads the channel records, so each read lies in bytes already known to be there.
 * The station header is rearranged into one station block, each channel record becomes a channel
 * block, and the file header takes its position from the finished station block. Nothing is kept
 * between calls; a refusal leaves the head empty and gives the reason in words.
 */
#include "ftp-tool/convert/ctn_file.h"

#include <algorithm>
#include <array>
#include <bit>

#include "platform/bytes/le_reader.h"
#include "platform/text/fixed_field.h"

namespace ftptool {
namespace {

// Field widths of the texts in the station header: each ends where the next field starts.
constexpr std::size_t kSiteNameWidth = 8;
constexpr std::size_t kStationCodeOffset = 28;
constexpr std::size_t kStationCodeWidth = 4;
constexpr std::size_t kCarriedOffset = 32;  // station-header bytes 32.. are station-block bytes 24..
constexpr std::size_t kTextIOffset = 116;
constexpr std::size_t kTextIWidth = 8;
constexpr std::size_t kChannelNameWidth = 48;
constexpr std::size_t kListBytes = 440;

// Takes the four little-endian bytes as the float's bit pattern, with no numeric conversion. The
// caller must have checked that offset + 4 lies within the bytes, because subspan does not check
// it.
float f32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    bytes::LeReader r(bytes.subspan(offset, 4));
    return std::bit_cast<float>(r.u32());
}
std::int32_t i32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    bytes::LeReader r(bytes.subspan(offset, 4));
    return r.i32();
}

// The 8-bit text of a field up to its NUL, cut to at most `limit` bytes without splitting a
// double-byte (GBK) character.
std::string_view textOf(std::span<const std::uint8_t> field, std::size_t limit) {
    const std::string_view all = text::fixedFieldBytes(field);
    std::size_t end = 0;
    while (end < all.size()) {
        // A byte from 0x81 up leads a two-byte character, so both bytes are taken or neither. With
        // a limit of 7, four such characters give 6 bytes; a lead byte left alone at the end of
        // the field is dropped.
        const std::size_t step = static_cast<unsigned char>(all[end]) >= 0x81 ? 2 : 1;
        if (end + step > limit || end + step > all.size()) break;
        end += step;
    }
    return all.substr(0, end);
}

// Clears the whole field first, so a short text is followed by zeros. A text longer than the field
// is cut at N bytes, which can leave no NUL; a caller that needs one must pass a shorter text.
template <std::size_t N>
void putText(std::array<std::uint8_t, N>& field, std::string_view bytes) {
    field.fill(0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), field.begin());
}

// Assembles the block as raw bytes in its file layout and lets the format's own decoder read them.
// The wide copy of the carried bytes must come before the width and the text at 108 are set, as it
// covers both places.
formats::EventStationBlock stationBlockOf(std::span<const std::uint8_t> station) {
    std::array<std::uint8_t, formats::kEventStationBytes> raw{};
    std::copy_n(station.begin() + 8, 4, raw.begin());  // station number
    // The field is 4 bytes wide, so the limit of 19 is not reached here; it matches the room from
    // byte 4 to the carried bytes at 24, less one for a NUL.
    const std::string_view code = textOf(station.subspan(kStationCodeOffset, kStationCodeWidth), 19);
    std::copy(code.begin(), code.end(), raw.begin() + 4);
    // The 96 bytes at 32..127 land at 24..119, each 8 bytes lower: the rate at 48 goes to 40, the
    // channel count at 52 to 44.
    std::copy(station.begin() + kCarriedOffset, station.end(), raw.begin() + 24);
    raw[34] = 32;  // samples are written in 32 bits, whatever the recorder's width
    raw[35] = 0;
    // Station-header bytes 116..123 were just copied to 108..115 whole. They are cleared and
    // written again only up to the NUL, so stray bytes behind it do not reach the event file.
    std::fill(raw.begin() + 108, raw.begin() + 116, std::uint8_t{0});
    const std::string_view textI = textOf(station.subspan(kTextIOffset, kTextIWidth), kTextIWidth);
    std::copy(textI.begin(), textI.end(), raw.begin() + 108);
    return *formats::decodeEventStationBlock(raw);
}

}  // namespace

std::string recorderRateProblem(std::int32_t samplesPerSecond) {
    if (samplesPerSecond >= 1 && samplesPerSecond <= kMaxRecorderRate) return {};
    return "samples per second " + std::to_string(samplesPerSecond) + " is outside 1.." +
           std::to_string(kMaxRecorderRate);
}

std::string recorderChannelsProblem(std::int32_t channelCount) {
    if (channelCount >= 1 && channelCount <= kMaxRecorderChannels) return {};
    return "channel count " + std::to_string(channelCount) + " is outside 1.." +
           std::to_string(kMaxRecorderChannels);
}

CtnHeadResult parseCtnHead(std::span<const std::uint8_t> bytes) {
    CtnHeadResult result;
    // Six bytes take in the NUL after the five letters, so a longer word that merely starts with
    // the magic text does not match. The min keeps first() valid for a file of fewer than six
    // bytes.
    const std::size_t magicWidth = 6;
    if (text::fixedFieldBytes(bytes.first(std::min(bytes.size(), magicWidth))) != kCtnMagic) {
        result.problem = "no \"KOVRA\" magic text: not a continuous-record file";
        return result;
    }
    result.mine = true;
    if (bytes.size() < kCtnFileHeaderBytes + kCtnStationHeaderBytes) {
        result.problem = "the file is shorter than its header";
        return result;
    }
    CtnHead head;
    head.startTime = i32At(bytes, 16);
    head.packetCount = i32At(bytes, 20);
    if (head.packetCount < 1) head.packetCount = kCtnDefaultPacketCount;

    const auto station = bytes.subspan(kCtnFileHeaderBytes, kCtnStationHeaderBytes);
    head.samplesPerSecond = i32At(station, 48);
    head.channelCount = i32At(station, 52);
    // Both limits are tested before the channel count is turned into a size: a negative count
    // would become a huge one. When both are wrong, the rate is the one reported.
    result.problem = recorderRateProblem(head.samplesPerSecond);
    if (result.problem.empty()) result.problem = recorderChannelsProblem(head.channelCount);
    if (!result.problem.empty()) return result;
    const auto channels = static_cast<std::size_t>(head.channelCount);
    // For three channels this is 24 + 128 + 3 x 568 + 240 = 2096; for one channel, 960.
    head.dataOffset =
        kCtnFileHeaderBytes + kCtnStationHeaderBytes + channels * kCtnChannelRecordBytes + kCtnSkippedBytes;
    // The 240 skipped bytes need not be present: with three channels, 1856 bytes are enough for a
    // head, though the first packet would lie at 2096.
    if (bytes.size() < head.dataOffset - kCtnSkippedBytes) {
        result.problem = "the file is shorter than its channel records";
        return result;
    }

    formats::EventStation out;
    out.block = stationBlockOf(station);
    for (std::size_t j = 0; j < channels; ++j) {
        const auto record =
            bytes.subspan(kCtnFileHeaderBytes + kCtnStationHeaderBytes + j * kCtnChannelRecordBytes,
                          kCtnChannelRecordBytes);
        formats::EventChannelBlock block;
        // One byte less than the field is allowed, so the name in the block always ends in a NUL.
        putText(block.componentName, textOf(record.first(kChannelNameWidth), block.componentName.size() - 1));
        block.componentNumber = static_cast<std::int32_t>(j);
        block.factor = f32At(record, 48);
        const std::int32_t count1 = i32At(record, 120);
        const std::int32_t count2 = i32At(record, 124);
        std::span<const std::uint8_t> list1, list2;
        if (count1 > 0 && count2 > 0) {
            // Added in 64 bits, as two large 32-bit counts could overflow. Counts of 30 and 25
            // just fill the 440 bytes; 30 and 26 are refused, which keeps the two cuts below
            // inside the lists.
            const auto entries = static_cast<std::int64_t>(count1) + count2;
            if (entries > static_cast<std::int64_t>(formats::kMaxContinuousRecordEntries)) {
                result.problem = "channel " + std::to_string(j) + ": response lists of " +
                                 std::to_string(count1) + " and " + std::to_string(count2) +
                                 " entries do not fit the channel record";
                return result;
            }
            const auto lists = record.subspan(128, kListBytes);
            list1 = lists.first(static_cast<std::size_t>(count1) * 8);
            // The second list follows the first with no space between: with counts of 20 and 15,
            // the first takes bytes 0..159 and the second 160..279.
            list2 = lists.subspan(list1.size(), static_cast<std::size_t>(count2) * 8);
        }
        // Called for a channel without usable lists too; both spans are then empty.
        formats::writeContinuousRecordResponse(block, i32At(record, 52), f32At(record, 92), list1, list2);
        out.channels.push_back(block);
    }

    formats::EventFileHeader& header = head.eventHead.header;
    putText(header.typeText, formats::kEventTypeText);
    putText(header.siteName, textOf(station.first(kSiteNameWidth), kSiteNameWidth));
    header.stationCount = 1;
    // Read from the decoded block, so header and station block agree. This must come before the
    // block is moved into the event head below.
    header.latitude = out.block.latitude;
    header.longitude = out.block.longitude;
    header.elevation = out.block.elevation;
    formats::setStartTime(header, head.startTime);
    // The number of seconds is not known from the head, since it depends on the packets that can
    // be read.
    header.recordCount = 0;
    head.eventHead.stations.push_back(std::move(out));

    result.head = std::move(head);
    return result;
}

}  // namespace ftptool
