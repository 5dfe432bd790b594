#include "ftp-tool/convert/convert.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "formats/event_file_writer.h"
#include "formats/status_code.h"
#include "ftp-tool/convert/ctn_file.h"
#include "ftp-tool/convert/ctn_packet.h"
#include "ftp-tool/convert/instrument_event_file.h"
#include "ftp-tool/convert/record_batch.h"
#include "ftp-tool/convert/sequential_reader.h"
#include "platform/bytes/le_reader.h"

namespace ftptool {
namespace {

// A packet's 4 bits of seconds: the most one packet can cover.
constexpr std::int64_t kMaxPacketSeconds = 15;
// The smallest packet that can decode: length and head, and one block of a first sample,
// scheme and selector (39 bits).
constexpr std::uint64_t kMinPacketBytes = 4 + (kCtnPacketHeadBytes - 4) + 5;

ConvertResult failed(ConvertResult result, std::string detail) {
    result.ok = false;
    result.detail = std::move(detail);
    return result;
}

void putI32(std::uint8_t* at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

std::int32_t i32Of(std::span<const std::uint8_t> four) {
    bytes::LeReader r(four);
    return r.i32();
}

// Opens the source and reads up to `headBytes` of it into `head`.
file::FileStatus readHead(SequentialReader& source, const std::filesystem::path& path, std::size_t headBytes,
                          std::vector<std::uint8_t>& head) {
    if (auto status = source.open(path); !status) return status;
    std::span<const std::uint8_t> piece;
    if (auto status = source.read(headBytes, piece); !status) return status;
    head.assign(piece.begin(), piece.end());
    return {};
}

// Opens the source, reads its head with `parse` (parseCtnHead, parseInstrumentEventHead) and
// creates the target from it. The parsed head, or nullopt with `result` failed; targetWritten
// is set once the target exists.
template <class Parse>
auto startTarget(ConvertResult& result, SequentialReader& source, const std::filesystem::path& sourcePath,
                 const std::filesystem::path& targetPath, std::size_t maxHeadBytes, Parse parse,
                 formats::EventFileWriter& writer) -> decltype(parse(std::span<const std::uint8_t>{}).head) {
    std::vector<std::uint8_t> headBytes;
    if (auto status = readHead(source, sourcePath, maxHeadBytes, headBytes); !status) {
        result = failed(std::move(result), status.detail);
        return std::nullopt;
    }
    auto parsed = parse(headBytes);
    if (!parsed.head) {
        result = failed(std::move(result), sourcePath.string() + ": " + parsed.problem);
        return std::nullopt;
    }
    if (auto status = writer.create(targetPath, parsed.head->eventHead); !status) {
        result = failed(std::move(result), status.detail);
        return std::nullopt;
    }
    result.targetWritten = true;
    return std::move(parsed.head);
}

// Stops on a failed write: the batch's writing ends and the target is closed as it stands.
ConvertResult abandonTarget(ConvertResult result, RecordBatch& batch, formats::EventFileWriter& writer,
                            std::string detail) {
    batch.flush();
    writer.close();
    return failed(std::move(result), std::move(detail));
}

// Finishes the event file after the source's seconds are in; the result keeps its detail.
ConvertResult finishTarget(ConvertResult result, formats::EventFileWriter& writer) {
    result.records = writer.recordCount();
    if (auto status = writer.finish(); !status) return failed(std::move(result), status.detail);
    return result;
}

// Writes out what the batch still holds and finishes the target. A non-empty `stopped` says why
// the source was left before its end: the seconds before stay in the finished file and the
// result fails with it.
ConvertResult endTarget(ConvertResult result, RecordBatch& batch, formats::EventFileWriter& writer,
                        std::string stopped = {}) {
    if (auto written = batch.flush(); !written)
        return abandonTarget(std::move(result), batch, writer, written.detail);
    if (stopped.empty()) {
        result.ok = true;
        return finishTarget(std::move(result), writer);
    }
    result = finishTarget(std::move(result), writer);
    return failed(std::move(result), std::move(stopped));
}

}  // namespace

ConvertResult CConvert::ConvertCtnToEvent() {
    ConvertResult result;
    SequentialReader source;
    formats::EventFileWriter writer;
    const std::optional<CtnHead> started =
        startTarget(result, source, sourcePath_, targetPath_, kMaxCtnHeadBytes, parseCtnHead, writer);
    if (!started) return result;
    const CtnHead& head = *started;

    const auto rate = static_cast<std::size_t>(head.samplesPerSecond);
    const auto channels = static_cast<std::size_t>(head.channelCount);
    // A record is its status word and then each channel's samples of the second, as 32-bit
    // words; the records of one packet are built in the batch's room.
    const std::size_t recordWords = 1 + rate * channels;
    const std::size_t bufferBytes = ctnSampleBufferBytes(head.samplesPerSecond, head.channelCount);
    std::vector<std::int32_t> samples(bufferBytes / 4);
    RecordBatch batch(writer, static_cast<std::size_t>(kMaxPacketSeconds) * recordWords);

    // How far the file's seconds can reach: 15 per packet that the header counts and the
    // file's length can hold.
    const std::uint64_t packetRoom =
        source.length() > head.dataOffset ? (source.length() - head.dataOffset) / kMinPacketBytes : 0;
    const std::int64_t maxSeconds = static_cast<std::int64_t>(std::min<std::uint64_t>(
                                        static_cast<std::uint64_t>(head.packetCount), packetRoom)) *
                                    kMaxPacketSeconds;

    source.seek(head.dataOffset);
    std::int64_t reached = 0;  // the first second after those written so far
    for (int i = 0; i < head.packetCount; ++i) {
        const std::uint64_t at = source.position();
        std::span<const std::uint8_t> piece;
        if (auto status = source.read(4, piece); !status) return failed(std::move(result), status.detail);
        if (piece.size() < 4) {
            if (!piece.empty())
                result.detail = "the file ends inside the length of packet " + std::to_string(i + 1);
            break;
        }
        const std::int32_t length = i32Of(piece);
        if (length < 1 || length > kMaxCtnPacketLength) {
            result.detail = "packet " + std::to_string(i + 1) + " at byte " + std::to_string(at) +
                            " has length " + std::to_string(length) + "; the rest of the file is left out";
            break;
        }
        source.seek(at);
        if (auto status = source.read(static_cast<std::size_t>(length) + 4, piece); !status)
            return failed(std::move(result), status.detail);
        if (piece.size() < static_cast<std::size_t>(length) + 4) {
            result.detail = "the file ends inside packet " + std::to_string(i + 1);
            break;
        }
        // A packet of one second (the usual kind) has the channels one after the other, as its
        // record does: it is decoded straight into the record. Longer ones are decoded into
        // `samples` and their seconds put together below.
        const bool oneSecond = piece.size() > 8 && (piece[8] & 0x0F) == 1;
        const std::span<std::int32_t> records = batch.room();
        const std::span<std::int32_t> decodeInto =
            oneSecond ? records.subspan(1, rate * channels) : std::span<std::int32_t>(samples);
        const CtnPacketResult decoded =
            DecodeCtnPacket(piece, head.samplesPerSecond, head.channelCount, decodeInto, bufferBytes);
        if (!decoded) {
            batch.flush();  // the seconds before the damage stay in the file
            result.records = writer.recordCount();
            writer.close();
            return failed(std::move(result), sourcePath_.string() + ": packet " + std::to_string(i + 1) +
                                                 " at byte " + std::to_string(at) + ": " + decoded.problem);
        }
        const CtnPacket& packet = decoded.packet;
        if (packet.time < head.startTime) continue;
        const std::int64_t index = std::int64_t{packet.time} - head.startTime;
        if (index + packet.seconds > maxSeconds || index - reached > kMaxCtnGapSeconds) {
            const std::string why =
                index + packet.seconds > maxSeconds
                    ? ", beyond what the file can span"
                    : ", more than " + std::to_string(kMaxCtnGapSeconds) + " s after the seconds before it";
            return endTarget(std::move(result), batch, writer,
                             sourcePath_.string() + ": packet " + std::to_string(i + 1) + " has the time " +
                                 std::to_string(packet.time) + why);
        }

        reached = std::max(reached, index + packet.seconds);
        const auto seconds = static_cast<std::size_t>(packet.seconds);
        const std::int32_t status = formats::statusWord(packet.sampleCode, 0);
        for (std::size_t sec = 0; sec < seconds; ++sec) {
            std::int32_t* record = records.data() + sec * recordWords;
            record[0] = status;
            if (oneSecond) continue;
            for (std::size_t c = 0; c < channels; ++c) {
                std::memcpy(record + 1 + c * rate, samples.data() + rate * (c * seconds + sec),
                            rate * sizeof(std::int32_t));
            }
        }
        const std::size_t words = seconds * recordWords;
        if constexpr (std::endian::native == std::endian::big) {
            for (std::size_t w = 0; w < words; ++w) {
                records[w] =
                    static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(records[w])));
            }
        }
        if (auto written = batch.add(static_cast<std::uint64_t>(index), words); !written)
            return abandonTarget(std::move(result), batch, writer, written.detail);
    }
    return endTarget(std::move(result), batch, writer);
}

ConvertResult CConvert::ConvertInstrumentEvent() {
    ConvertResult result;
    SequentialReader source;
    formats::EventFileWriter writer;
    const std::optional<InstrumentEventHead> started =
        startTarget(result, source, sourcePath_, targetPath_, kMaxInstrumentEventHeadBytes,
                    parseInstrumentEventHead, writer);
    if (!started) return result;
    const InstrumentEventHead& head = *started;

    const std::size_t dataBytes =
        4 * static_cast<std::size_t>(head.samplesPerSecond) * static_cast<std::size_t>(head.channelCount);
    // A record is its status word and the second's samples as they stand in the source.
    const std::size_t recordWords = 1 + dataBytes / 4;
    RecordBatch batch(writer, recordWords);

    source.seek(head.dataOffset);
    const std::int64_t span = head.spanSeconds();
    std::int64_t furthest = -1;  // the furthest second written so far
    for (std::int64_t i = 0; i < span; ++i) {
        std::span<const std::uint8_t> piece;
        if (auto status = source.read(4, piece); !status) return failed(std::move(result), status.detail);
        if (piece.size() < 4) {
            if (!piece.empty()) result.detail = "the file ends inside record " + std::to_string(i + 1);
            break;
        }
        const std::int32_t time = i32Of(piece);
        if (auto status = source.read(dataBytes, piece); !status)
            return failed(std::move(result), status.detail);
        if (piece.size() < dataBytes) {
            result.detail = "the file ends inside record " + std::to_string(i + 1);
            break;
        }
        if (time < head.firstSecond) continue;
        if (time > head.lastSecond) {
            return endTarget(std::move(result), batch, writer,
                             sourcePath_.string() + ": record " + std::to_string(i + 1) + " has the time " +
                                 std::to_string(time) + ", after the event's last second " +
                                 std::to_string(head.lastSecond));
        }
        const std::int64_t second = std::int64_t{time} - head.firstSecond;
        if (second - furthest > kMaxInstrumentEventGapSeconds) {
            return endTarget(std::move(result), batch, writer,
                             sourcePath_.string() + ": record " + std::to_string(i + 1) + " lies " +
                                 std::to_string(second - furthest) + " s after the seconds before it");
        }
        furthest = std::max(furthest, second);
        auto* record = reinterpret_cast<std::uint8_t*>(batch.room().data());
        putI32(record, formats::kNormalRecordCode);
        std::memcpy(record + 4, piece.data(), dataBytes);
        const auto index = static_cast<std::uint64_t>(second);
        if (auto written = batch.add(index, recordWords); !written)
            return abandonTarget(std::move(result), batch, writer, written.detail);
    }
    return endTarget(std::move(result), batch, writer);
}

}  // namespace ftptool
