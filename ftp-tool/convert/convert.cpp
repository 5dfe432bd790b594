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

// A failed write of the event file: nothing of it is kept.
ConvertResult writeFailed(ConvertResult result, const file::FileStatus& status) {
    result = failed(std::move(result), status.detail);
    result.writeFailed = true;
    result.error = status.error;
    result.records = 0;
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
// creates the target from it, aside in `folder` (when it is empty, in the target path's folder as
// it stands). The parsed head, or nullopt with `result` failed.
template <class Parse>
auto startTarget(ConvertResult& result, SequentialReader& source, const std::filesystem::path& sourcePath,
                 const file::OpenFolder& folder, const std::filesystem::path& targetPath,
                 std::size_t maxHeadBytes, Parse parse, formats::EventFileWriter& writer)
    -> decltype(parse(std::span<const std::uint8_t>{}).head) {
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
    if (const formats::EventLayoutResult layout = formats::validateEventFileHead(parsed.head->eventHead);
        !layout.layout) {
        result = failed(std::move(result), sourcePath.string() + ": " + layout.problem);
        return std::nullopt;
    }
    file::OpenFolder into = folder;
    if (!into.isOpen()) {
        if (auto status = file::OpenFolder::open(targetPath.parent_path(), into); !status) {
            status.detail = "cannot create " + targetPath.string() + ": " + std::strerror(status.error);
            result = writeFailed(std::move(result), status);
            return std::nullopt;
        }
    }
    if (auto status = writer.createAside(into, targetPath.filename().string(), parsed.head->eventHead);
        !status) {
        result = writeFailed(std::move(result), status);
        return std::nullopt;
    }
    return std::move(parsed.head);
}

// Stops on a failed write: the batch's writing ends and the target goes.
ConvertResult abandonTarget(ConvertResult result, RecordBatch& batch, formats::EventFileWriter& writer,
                            const file::FileStatus& status) {
    batch.flush();
    writer.close();
    return writeFailed(std::move(result), status);
}

// Writes out what the batch still holds and finishes the target, which then takes its name. A
// non-empty `note` says where the source was left before its end (damaged or cut): the seconds
// before are the event file. A source damaged before its first readable second gives no event
// file: an empty one would take the place of an earlier good output of the same name.
ConvertResult endTarget(ConvertResult result, RecordBatch& batch, formats::EventFileWriter& writer,
                        std::string note = {}) {
    if (auto written = batch.flush(); !written)
        return abandonTarget(std::move(result), batch, writer, written);
    if (!note.empty() && writer.recordCount() == 0) {
        writer.close();  // the temporary file goes; whatever had the name stays
        return failed(std::move(result), std::move(note));
    }
    result.records = writer.recordCount();
    if (auto finished = writer.finish(); !finished) return writeFailed(std::move(result), finished);
    result.ok = true;
    result.detail = std::move(note);
    return result;
}

}  // namespace

ConvertResult CConvert::ConvertCtnToEvent() {
    ConvertResult result;
    SequentialReader source;
    formats::EventFileWriter writer;
    const std::optional<CtnHead> started = startTarget(result, source, sourcePath_, targetFolder_,
                                                       targetPath_, kMaxCtnHeadBytes, parseCtnHead, writer);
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
    std::string note;          // where the source was left before its end
    for (int i = 0; i < head.packetCount; ++i) {
        const std::uint64_t at = source.position();
        std::span<const std::uint8_t> piece;
        if (auto status = source.read(4, piece); !status) return failed(std::move(result), status.detail);
        if (piece.size() < 4) {
            if (!piece.empty()) note = "the file ends inside the length of packet " + std::to_string(i + 1);
            break;
        }
        const std::int32_t length = i32Of(piece);
        if (length < 1 || length > kMaxCtnPacketLength) {
            note = "packet " + std::to_string(i + 1) + " at byte " + std::to_string(at) + " has length " +
                   std::to_string(length) + "; the rest of the file is left out";
            break;
        }
        source.seek(at);
        if (auto status = source.read(static_cast<std::size_t>(length) + 4, piece); !status)
            return failed(std::move(result), status.detail);
        if (piece.size() < static_cast<std::size_t>(length) + 4) {
            note = "the file ends inside packet " + std::to_string(i + 1);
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
            note = "packet " + std::to_string(i + 1) + " at byte " + std::to_string(at) + ": " +
                   decoded.problem + "; the rest of the file is left out";
            break;
        }
        const CtnPacket& packet = decoded.packet;
        if (packet.time < head.startTime) continue;
        const std::int64_t index = std::int64_t{packet.time} - head.startTime;
        if (index + packet.seconds > maxSeconds || index - reached > kMaxCtnGapSeconds) {
            const std::string why =
                index + packet.seconds > maxSeconds
                    ? ", beyond what the file can span"
                    : ", more than " + std::to_string(kMaxCtnGapSeconds) + " s after the seconds before it";
            note = "packet " + std::to_string(i + 1) + " has the time " + std::to_string(packet.time) + why +
                   "; the rest of the file is left out";
            break;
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
            return abandonTarget(std::move(result), batch, writer, written);
    }
    return endTarget(std::move(result), batch, writer, std::move(note));
}

ConvertResult CConvert::ConvertInstrumentEvent() {
    ConvertResult result;
    SequentialReader source;
    formats::EventFileWriter writer;
    const std::optional<InstrumentEventHead> started =
        startTarget(result, source, sourcePath_, targetFolder_, targetPath_, kMaxInstrumentEventHeadBytes,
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
    std::string note;            // where the source was left before its end
    for (std::int64_t i = 0; i < span; ++i) {
        std::span<const std::uint8_t> piece;
        if (auto status = source.read(4, piece); !status) return failed(std::move(result), status.detail);
        if (piece.size() < 4) {
            if (!piece.empty()) note = "the file ends inside record " + std::to_string(i + 1);
            break;
        }
        const std::int32_t time = i32Of(piece);
        if (auto status = source.read(dataBytes, piece); !status)
            return failed(std::move(result), status.detail);
        if (piece.size() < dataBytes) {
            note = "the file ends inside record " + std::to_string(i + 1);
            break;
        }
        if (time < head.firstSecond) continue;
        if (time > head.lastSecond) {
            note = "record " + std::to_string(i + 1) + " has the time " + std::to_string(time) +
                   ", after the event's last second " + std::to_string(head.lastSecond) +
                   "; the rest of the file is left out";
            break;
        }
        const std::int64_t second = std::int64_t{time} - head.firstSecond;
        if (second - furthest > kMaxInstrumentEventGapSeconds) {
            note = "record " + std::to_string(i + 1) + " lies " + std::to_string(second - furthest) +
                   " s after the seconds before it; the rest of the file is left out";
            break;
        }
        furthest = std::max(furthest, second);
        auto* record = reinterpret_cast<std::uint8_t*>(batch.room().data());
        putI32(record, formats::kNormalRecordCode);
        std::memcpy(record + 4, piece.data(), dataBytes);
        const auto index = static_cast<std::uint64_t>(second);
        if (auto written = batch.add(index, recordWords); !written)
            return abandonTarget(std::move(result), batch, writer, written);
    }
    return endTarget(std::move(result), batch, writer, std::move(note));
}

}  // namespace ftptool
