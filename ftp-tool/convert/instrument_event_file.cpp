/*
 * Reads the head of an instrument event file and makes the matching "digital event" head. The type
 * text decides whether the file is accepted and how long its head is; the fields are then read in
 * file order through one reader, so reads and skips must keep their sequence. Channel count, rate
 * and time span are checked before the channel blocks are built and the record count is set. The
 * limits on rate and channels are those of the continuous-record files, through the same two
 * functions.
 */
#include "ftp-tool/convert/instrument_event_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>

#include "ftp-tool/convert/ctn_file.h"
#include "platform/bytes/le_reader.h"
#include "platform/text/fixed_field.h"

namespace ftptool {
namespace {

// The place in this list matters: kKlsma2 is the index of the one type whose head is 12 bytes
// longer.
constexpr std::string_view kTypeTexts[] = {"TEP_KLSMA", "TEP_KLSMA2", "TEP_KLSMAR"};
constexpr std::size_t kKlsma2 = 1;
constexpr std::string_view kInstrumentText = "ORVA_24KL";
constexpr std::string_view kComponentNames[] = {"UD", "EW", "NS"};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The lengths are compared first, so "TEP_KLSMA" does not match the start of "TEP_KLSMA2". The
    // casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

template <std::size_t N>
void putText(std::array<std::uint8_t, N>& field, std::string_view bytes) {
    field.fill(0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), field.begin());
}

}  // namespace

std::int64_t InstrumentEventHead::spanSeconds() const {
    // Worked out in 64 bits, as the difference of two 32-bit times can overflow. Seconds 100 to
    // 159 give 60; a last second before the first gives 0.
    return std::max<std::int64_t>(0, std::int64_t{lastSecond} - firstSecond + 1);
}

InstrumentEventHeadResult parseInstrumentEventHead(std::span<const std::uint8_t> bytes) {
    InstrumentEventHeadResult result;
    const std::size_t typeWidth = 16;
    const std::string_view type = text::fixedFieldBytes(bytes.first(std::min(bytes.size(), typeWidth)));
    const auto* match = std::find_if(std::begin(kTypeTexts), std::end(kTypeTexts),
                                     [&](std::string_view t) { return equalsIgnoringCase(type, t); });
    if (match == std::end(kTypeTexts)) {
        result.problem = "no \"TEP_KLSMA\" type text: not an instrument event file";
        return result;
    }
    result.mine = true;
    InstrumentEventHead head;
    head.dataOffset = kInstrumentEventHeaderBytes;
    if (static_cast<std::size_t>(match - std::begin(kTypeTexts)) == kKlsma2)
        head.dataOffset += kKlsma2ExtraBytes;
    if (bytes.size() < head.dataOffset) {
        result.problem = "the file is shorter than its header";
        return result;
    }

    // The reader covers only the 92 common bytes; the 12 extra ones are checked for above but not
    // read.
    bytes::LeReader r(bytes.first(kInstrumentEventHeaderBytes));
    r.skip(typeWidth);
    formats::EventStation station;
    formats::EventStationBlock& block = station.block;
    block.stationNumber = r.i32();
    // All 8 bytes are copied as they stand, without looking for a NUL, so a code that fills the
    // field stays whole.
    const auto code = r.bytes(8);
    std::copy(code.begin(), code.end(), block.stationCode.begin());
    head.samplesPerSecond = r.i32();
    head.channelCount = r.i32();
    head.firstSecond = r.i32();
    head.lastSecond = r.i32();
    r.skip(8);
    block.valueA = std::bit_cast<float>(r.u32());
    // This check also keeps the loop below inside kComponentNames and inside the 36 bytes of
    // component values.
    result.problem = recorderChannelsProblem(head.channelCount);
    if (result.problem.empty()) result.problem = recorderRateProblem(head.samplesPerSecond);
    if (!result.problem.empty()) return result;
    // Both ends count: from 0 to 86399 is 86400 seconds and passes, one second more is refused.
    // The limit also makes the narrowing to the 32-bit record count below lossless.
    if (head.spanSeconds() > kMaxInstrumentEventSeconds) {
        result.problem = "the event's span from " + std::to_string(head.firstSecond) + " to " +
                         std::to_string(head.lastSecond) + " is longer than a day";
        return result;
    }

    putText(block.instrumentType, kInstrumentText);
    block.bitsPerSample = 32;
    block.samplesPerSecond = head.samplesPerSecond;
    block.channelCount = head.channelCount;
    block.valueH = 2;
    block.valueJ = 2;
    for (int k = 0; k < head.channelCount; ++k) {
        formats::EventChannelBlock channel;
        putText(channel.componentName, kComponentNames[k]);
        channel.componentNumber = k;
        // Each pass takes 12 bytes in the order a, b, c, so component 1 starts at 68. With fewer
        // than three channels the remaining values are left unread.
        channel.factor = std::bit_cast<float>(r.u32());
        channel.valueL = r.u32();  // b goes to 12308 ...
        channel.valueK = r.u32();  // ... and c to 12304
        station.channels.push_back(channel);
    }

    formats::EventFileHeader& header = head.eventHead.header;
    putText(header.typeText, formats::kEventTypeText);
    header.stationCount = 1;
    formats::setStartTime(header, head.firstSecond);
    // A last second before the first is not refused here; it gives a count of 0.
    header.recordCount = static_cast<std::int32_t>(head.spanSeconds());
    head.eventHead.stations.push_back(std::move(station));
    result.head = std::move(head);
    return result;
}

}  // namespace ftptool
