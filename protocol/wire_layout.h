// Wire layouts: a struct that lists its fields once, in wire order, and gets its reading, writing
// and size from that one list. Used by the reply and setting payloads (reply_payloads.h) and by
// the entry records of the parameter cache (param_records.h).
//
// A layout declares `kPayloadBytes` (its least payload) and a static `fields(self, visit)` that
// visits each field in wire order. A field is a number (little-endian; f32 an IEEE single), a
// `FixedText<N>` (GBK bytes zero padded to N), a `std::array` of fields, or a nested layout.
//   - `parseReply<T>(payload)` reads a received payload; a payload shorter than the layout gives
//     nullopt; extra bytes after it are ignored; text fields are read up to their width only.
//   - `writeReply(value, writer)` appends exactly the layout's bytes; `replyFrame(value)` builds
//     the whole frame.
// Plain values; any thread.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/bytes/le_reader.h"
#include "platform/bytes/le_writer.h"
#include "platform/text/fixed_text.h"
#include "protocol/frame_codes.h"
#include "protocol/instrument_frame.h"

namespace monitor {

template <std::size_t N>
using Reserved = std::array<std::uint8_t, N>;

// ---- Reading and writing ------------------------------------------------------------------------

namespace reply_wire {

template <typename T>
concept Layout = requires {
    T::kPayloadBytes;
};

// A layout whose fixed part (`fields`, kPayloadBytes bytes: the least payload) is followed by
// up to kMaxEntries entries of kEntryBytes each, held in `entries` with their number in
// `entryCount`. Writing puts `entryCount` entries after the fixed part; reading takes as many
// as `announcedEntries(fixed part)` allows and the payload holds whole.
template <typename T>
concept VariableLayout = Layout<T> && requires(const T& t) {
    T::kEntryBytes;
    T::kMaxEntries;
    t.entries;
    t.entryCount;
    { T::announcedEntries(t) } -> std::convertible_to<std::size_t>;
};

template <typename T>
struct IsFixedText : std::false_type {};
template <std::size_t N>
struct IsFixedText<FixedText<N>> : std::true_type {};

template <typename T>
struct IsArray : std::false_type {};
template <typename T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// Wire bytes of one field.
template <typename T>
constexpr std::size_t fieldBytes() {
    if constexpr (IsFixedText<T>::value) {
        return T::kWidth;
    } else if constexpr (IsArray<T>::value) {
        return std::tuple_size_v<T> * fieldBytes<typename T::value_type>();
    } else if constexpr (Layout<T>) {
        std::size_t total = 0;
        T probe{};
        T::fields(probe, [&total]<typename F>(F&) { total += fieldBytes<F>(); });
        return total;
    } else {
        static_assert(std::is_arithmetic_v<T>, "a wire field is a number, a text, an array or a layout");
        return sizeof(T);
    }
}

template <typename T>
void readField(bytes::LeReader& r, T& field) {
    if constexpr (IsFixedText<T>::value) {
        field.assignWire(r.bytes(T::kWidth));
    } else if constexpr (IsArray<T>::value) {
        for (auto& element : field) readField(r, element);
    } else if constexpr (Layout<T>) {
        T::fields(field, [&r](auto& f) { readField(r, f); });
    } else if constexpr (std::is_same_v<T, float>) {
        field = std::bit_cast<float>(r.u32());
    } else if constexpr (sizeof(T) == 1) {
        field = static_cast<T>(r.u8());
    } else if constexpr (sizeof(T) == 2) {
        field = static_cast<T>(r.u16());
    } else {
        static_assert(sizeof(T) == 4);
        field = static_cast<T>(r.u32());
    }
}

template <typename T>
void writeField(bytes::LeWriter& w, const T& field) {
    if constexpr (IsFixedText<T>::value) {
        std::array<std::uint8_t, T::kWidth> wire{};
        field.writeTo(wire);
        w.bytes(wire);
    } else if constexpr (IsArray<T>::value) {
        for (const auto& element : field) writeField(w, element);
    } else if constexpr (Layout<T>) {
        T::fields(field, [&w](const auto& f) { writeField(w, f); });
    } else if constexpr (std::is_same_v<T, float>) {
        w.u32(std::bit_cast<std::uint32_t>(field));
    } else if constexpr (sizeof(T) == 1) {
        w.u8(static_cast<std::uint8_t>(field));
    } else if constexpr (sizeof(T) == 2) {
        w.u16(static_cast<std::uint16_t>(field));
    } else {
        static_assert(sizeof(T) == 4);
        w.u32(static_cast<std::uint32_t>(field));
    }
}

// The entries of a variable layout that are written: `entryCount`, at most kMaxEntries.
template <VariableLayout T>
constexpr std::size_t writtenEntries(const T& value) {
    return std::min(value.entryCount, T::kMaxEntries);
}

// Reads the entries of a variable layout from `tail`, the payload after the fixed part.
template <VariableLayout T>
void readEntries(std::span<const std::uint8_t> tail, T& value) {
    const std::size_t present = tail.size() / T::kEntryBytes;
    const std::size_t count = std::min({present, T::announcedEntries(value), T::kMaxEntries});
    bytes::LeReader r(tail.first(count * T::kEntryBytes));
    for (std::size_t k = 0; k < count; ++k) readField(r, value.entries[k]);
    value.entryCount = count;
}

}  // namespace reply_wire

// The bytes the layout's fields take on the wire (a variable layout's fixed part).
template <reply_wire::Layout T>
constexpr std::size_t wireSizeOf() {
    return reply_wire::fieldBytes<T>();
}

// The payload bytes `value` is written as: kPayloadBytes, plus its entries for a variable layout.
template <reply_wire::Layout T>
constexpr std::size_t payloadSizeOf(const T& value) {
    if constexpr (reply_wire::VariableLayout<T>) {
        return T::kPayloadBytes + reply_wire::writtenEntries(value) * T::kEntryBytes;
    } else {
        (void)value;
        return T::kPayloadBytes;
    }
}

// The layout read from the start of `payload`; nullopt when the payload is shorter than the
// layout (a variable layout's fixed part).
template <reply_wire::Layout T>
std::optional<T> parseReply(std::span<const std::uint8_t> payload) {
    if (payload.size() < T::kPayloadBytes) return std::nullopt;
    bytes::LeReader r(payload.first(T::kPayloadBytes));
    T value{};
    reply_wire::readField(r, value);
    if (!r.ok()) return std::nullopt;
    if constexpr (reply_wire::VariableLayout<T>) {
        reply_wire::readEntries(payload.subspan(T::kPayloadBytes), value);
    }
    return value;
}

// Appends the layout's `payloadSizeOf(value)` bytes.
template <reply_wire::Layout T>
void writeReply(const T& value, bytes::LeWriter& w) {
    reply_wire::writeField(w, value);
    if constexpr (reply_wire::VariableLayout<T>) {
        for (std::size_t k = 0; k < reply_wire::writtenEntries(value); ++k) {
            reply_wire::writeField(w, value.entries[k]);
        }
    }
}

// The whole frame (sync to CRC) carrying `value` under `code`.
template <reply_wire::Layout T>
std::vector<std::uint8_t> replyFrame(const T& value, std::uint16_t code = T::kCode) {
    InstrumentFrame frame(code);
    writeReply(value, frame.payload());
    return frame.bytes();
}

namespace reply_wire {

template <typename T>
constexpr std::size_t entryBytesOf() {
    if constexpr (VariableLayout<T>) {
        static_assert(fieldBytes<std::remove_cvref_t<decltype(std::declval<T&>().entries[0])>>() ==
                      T::kEntryBytes);
        return T::kEntryBytes;
    } else {
        return 0;
    }
}

// The layout's size agrees with its declaration and with the code table's least length (for a
// variable layout: its fixed part with the table's length, its entries with the table's bytes
// per entry).
template <typename T>
constexpr bool layoutAgrees(std::uint16_t code = T::kCode) {
    const FrameCodeInfo info = frameCodeInfo(code);
    return wireSizeOf<T>() == T::kPayloadBytes && info.length == T::kPayloadBytes + 2 &&
           info.lengthPerEntry == entryBytesOf<T>();
}

// The layout holds everything the code table says a reader of `code` reads: for replies whose
// sender writes more than the renderer reads, or that are not rendered at all.
template <typename T>
constexpr bool layoutCovers(std::uint16_t code) {
    const FrameCodeInfo info = frameCodeInfo(code);
    return wireSizeOf<T>() == T::kPayloadBytes && info.code == code && info.length <= T::kPayloadBytes + 2;
}

}  // namespace reply_wire

}  // namespace monitor
