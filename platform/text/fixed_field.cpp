/*
 * Converts text between UTF-8 and GBK fields of a set width. The std::uint8_t overloads view the
 * same memory as char, so storing and finding the end are each written once.
 */
#include "platform/text/fixed_field.h"

#include <algorithm>
#include <cstring>

#include "platform/text/gbk_codec.h"

namespace text {

void writeFixedField(std::span<char> field, std::string_view utf8, bool keepTerminator) {
    std::fill(field.begin(), field.end(), '\0');
    if (field.empty()) return;
    // The empty check above must come first, or size() - 1 would wrap round.
    const std::size_t room = keepTerminator ? field.size() - 1 : field.size();
    const std::string gbk = utf8ToGbk(utf8);
    // Cut after the conversion, since the width counts GBK bytes: two double-byte characters in a
    // 4-byte field with terminator have room 3, so one is kept.
    const std::string_view fit = truncateGbk(gbk, room);
    std::memcpy(field.data(), fit.data(), fit.size());
}

void writeFixedField(std::span<std::uint8_t> field, std::string_view utf8, bool keepTerminator) {
    writeFixedField(std::span<char>(reinterpret_cast<char*>(field.data()), field.size()), utf8,
                    keepTerminator);
}

// The view points into the field and must not outlive it.
std::string_view fixedFieldBytes(std::span<const char> field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return {field.data(), static_cast<std::size_t>(end - field.begin())};
}

std::string_view fixedFieldBytes(std::span<const std::uint8_t> field) {
    return fixedFieldBytes(std::span<const char>(reinterpret_cast<const char*>(field.data()), field.size()));
}

std::string readFixedField(std::span<const char> field) {
    return gbkToUtf8(fixedFieldBytes(field));
}

std::string readFixedField(std::span<const std::uint8_t> field) {
    return gbkToUtf8(fixedFieldBytes(field));
}

}  // namespace text
