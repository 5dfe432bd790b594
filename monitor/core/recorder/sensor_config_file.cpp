/*
 * Reads a hand-kept text file into station and channel blocks. readLines cuts it into lines of
 * words, and small field helpers pick a word by position and store it, leaving the field alone
 * when the word is missing or unreadable. Defaults therefore have to be in the block before the
 * call. Both readers address lines by their index from 0.
 */
#include "monitor/core/recorder/sensor_config_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file/regular_file.h"
#include "platform/text/fixed_field.h"
#include "platform/text/gbk_codec.h"

namespace monitor {
namespace {

constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr int kHeadLines = 10;
constexpr int kMaxSections = 3;

using Words = std::vector<std::string>;

// Blank lines keep an entry, so line positions hold. Cutting the GBK bytes before decoding works
// because the second byte of a GBK character is 0x40 or above and cannot look like a blank or a
// line end.
std::optional<std::vector<Words>> readLines(const std::filesystem::path& path) {
    // Only the head of the file is used: a longer file is read no further than kMaxFileBytes.
    file::ReadResult read =
        file::readRegularFile(path, kMaxFileBytes, file::LinkRule::Follow, file::Oversize::Cut);
    if (!read.ok()) return std::nullopt;
    const std::string bytes = std::move(read.bytes);
    std::vector<Words> lines(1);
    std::string word;
    auto endWord = [&] {
        if (!word.empty()) lines.back().push_back(text::gbkToUtf8(word));
        word.clear();
    };
    for (const char c : bytes) {
        if (c == '\n') {
            endWord();
            lines.emplace_back();
        } else if (c == ' ' || c == '\t' || c == '\r') {
            endWord();
        } else {
            word += c;
        }
    }
    endWord();
    return lines;
}

// The word must be a number to its last character: 12abc is refused, and so is 12.5 when T is an
// integer type. out is set only on success.
template <typename T>
bool number(const Words& line, std::size_t at, T& out) {
    if (at >= line.size()) return false;
    const std::string& w = line[at];
    T value{};
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (ec != std::errc() || end != w.data() + w.size()) return false;
    out = value;
    return true;
}

// The word is read in 64 bits and then cut: 70000 becomes 4464 and 40000 becomes -25536.
void int16Field(const Words& line, std::size_t at, std::int16_t& field) {
    long long value = 0;
    if (number(line, at, value))
        field = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

void int32Field(const Words& line, std::size_t at, std::int32_t& field) {
    long long value = 0;
    if (number(line, at, value))
        field = static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
}

void floatField(const Words& line, std::size_t at, float& field) {
    double value = 0;
    if (number(line, at, value)) field = static_cast<float>(value);
}

template <std::size_t N>
void textField(const Words& line, std::size_t at, std::array<std::uint8_t, N>& field) {
    if (at < line.size()) text::writeFixedField(field, line[at]);
}

// A line past the end reads as an empty one, so the readers need no length checks; none is static
// because a reference to it is returned.
const Words& lineAt(const std::vector<Words>& lines, std::size_t index) {
    static const Words none;
    return index < lines.size() ? lines[index] : none;
}

}  // namespace

std::filesystem::path sensorConfigPath(const std::filesystem::path& appFolder, std::string_view siteName,
                                       int sensorIndex) {
    char number[16];
    const auto [end, ec] = std::to_chars(number, number + sizeof number, sensorIndex);
    std::string digits(number, end);
    // 3 becomes 03; 12 and 100 stay as they are.
    if (ec == std::errc() && digits.size() < 2) digits.insert(0, "0");
    return appFolder / "cfg" / (std::string(siteName) + digits + ".cfg");
}

// True means only that the file could be read, not that a field was set.
bool ReadSensorConfig(const std::filesystem::path& path, formats::EventStationBlock& block) {
    const std::optional<std::vector<Words>> lines = readLines(path);
    if (!lines) return false;
    const auto& l = *lines;
    int32Field(lineAt(l, 0), 0, block.stationNumber);
    textField(lineAt(l, 0), 1, block.stationCode);
    floatField(lineAt(l, 1), 0, block.longitude);
    floatField(lineAt(l, 1), 1, block.latitude);
    floatField(lineAt(l, 1), 2, block.elevation);
    textField(lineAt(l, 2), 0, block.textI);
    int32Field(lineAt(l, 2), 1, block.valueH);
    int32Field(lineAt(l, 2), 2, block.valueJ);
    textField(lineAt(l, 3), 0, block.instrumentType);
    int16Field(lineAt(l, 3), 1, block.bitsPerSample);
    floatField(lineAt(l, 3), 2, block.valueA);
    textField(lineAt(l, 4), 0, block.textC);
    int16Field(lineAt(l, 4), 1, block.valueB);
    textField(lineAt(l, 5), 0, block.textE);
    int16Field(lineAt(l, 5), 1, block.valueD);
    int16Field(lineAt(l, 6), 0, block.valueF);
    int16Field(lineAt(l, 7), 0, block.valueG);
    return true;
}

bool ReadSensorResponse(const std::filesystem::path& path, int component, formats::EventChannelBlock& block) {
    static constexpr char kLetters[] = {'U', 'E', 'N'};
    // Checked before the file is read; it also keeps the index into kLetters in range.
    if (component < 0 || component > 2) return false;
    const std::optional<std::vector<Words>> lines = readLines(path);
    if (!lines) return false;
    for (int section = 0; section < kMaxSections; ++section) {
        const std::size_t at = static_cast<std::size_t>(kHeadLines + section * 4);
        const Words& head = lineAt(*lines, at);
        // An empty name line ends the search, even if a later section would match.
        if (head.empty()) return false;
        if (head[0][0] != kLetters[component]) continue;
        text::writeFixedField(block.componentName, head[0]);
        block.componentNumber = component;
        floatField(head, 1, block.factor);
        int kind = 0;
        long long count = 0;
        const Words& kindLine = lineAt(*lines, at + 1);
        // With another kind or an unreadable count the response list is not touched, and the
        // section still counts as found.
        if (number(kindLine, 0, kind) && number(kindLine, 1, count) && kind == 1) {
            const Words& firsts = lineAt(*lines, at + 2);
            const Words& seconds = lineAt(*lines, at + 3);
            // The count is bounded before it sizes the vector: -5 gives 0, 5000 gives 1022.
            const std::size_t n = static_cast<std::size_t>(
                std::clamp<long long>(count, 0, static_cast<long long>(formats::kMaxResponseEntries)));
            std::vector<formats::ResponseEntry> entries(n);
            for (std::size_t i = 0; i < n; ++i) {
                floatField(firsts, i, entries[i].first);
                // -4 is stored as 0.25; zero and positive values pass unchanged.
                if (entries[i].first < 0.0f) entries[i].first = -1.0f / entries[i].first;
                floatField(seconds, i, entries[i].second);
            }
            formats::writeRecorderResponse(block, entries);
        }
        return true;
    }
    return false;
}

}  // namespace monitor
