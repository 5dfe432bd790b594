/*
 * Packs and unpacks the 32-bit control word, converts a ten-step waveform between bit pattern,
 * text, levels and preview points, and reads signal template files. Reading runs one way: the
 * file's bytes are fetched under a size bound, cut into lines and words, parsed as hexadecimal and
 * stored by action. The functions keep no state between calls, so they need no order among
 * themselves.
 */
#include "monitor/core/settings/control_signal.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/file/regular_file.h"

namespace monitor {

namespace {

// Indexed by the value of SignalAction, so the two must be reordered together: Calibrate is 3 and
// gets tag 6. Each tag fits the three bits above bit 28.
constexpr std::uint32_t kTags[kSignalActionCount] = {0, 2, 4, 6, 7};
// The order of the words in a template file.
constexpr SignalAction kFileOrder[kSignalActionCount] = {SignalAction::Zero, SignalAction::Lock,
                                                         SignalAction::Unlock, SignalAction::Calibrate,
                                                         SignalAction::StopCalibrating};

// '\n' is absent because lines are already split at it; '\r' is present so that a CR LF file
// parses like an LF one.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && !isBlank(line[pos])) ++pos;
        // Trailing blanks leave pos equal to start, so they add no empty word.
        if (pos > start) words.push_back(line.substr(start, pos - start));
    }
    return words;
}

std::optional<std::uint32_t> hexWord(std::string_view word) {
    // A bare "0x" keeps its prefix; the parse then stops at the 'x' and the word is refused.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.remove_prefix(2);
    if (word.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    // A value over 32 bits, such as "100000000", sets ec; trailing characters, as in "12G", leave
    // end short of the word's end.
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace

std::uint32_t signalActionTag(SignalAction action) {
    return kTags[static_cast<int>(action)];
}

std::uint32_t packControlWord(SignalAction action, const SignalGroupValues& v) {
    // Masking before the shift keeps an oversized field out of its neighbours, but it wraps: a
    // delay of 128 becomes 0. Calibrate with width 3, pattern 0x200 and delay 5 gives 0xC0000000 |
    // 0x03000000 | 0x00800000 | 0x0A = 0xC380000A.
    return signalActionTag(action) << 29 | (static_cast<std::uint32_t>(v.pulseWidth) & 0x1Fu) << 24 |
           (static_cast<std::uint32_t>(v.pattern) & 0x3FFu) << 14 |
           (static_cast<std::uint32_t>(v.startDelay) & 0x7Fu) << 1;
}

// The action's tag is dropped, so a caller that repacks the values has to supply the action
// itself.
SignalGroupValues unpackControlWord(std::uint32_t word) {
    SignalGroupValues v;
    v.startDelay = static_cast<std::int32_t>((word >> 1) & 0x7Fu);
    v.pulseWidth = static_cast<std::int32_t>((word >> 24) & 0x1Fu);
    v.pattern = static_cast<std::uint16_t>((word >> 14) & 0x3FFu);
    return v;
}

std::string waveformText(std::uint16_t pattern) {
    std::string text;
    for (int bit = kWaveformSteps - 1; bit >= 0; --bit) text += (pattern >> bit) & 1u ? '1' : '0';
    return text;
}

std::uint16_t parseWaveform(std::string_view text) {
    std::uint16_t pattern = 0;
    const std::size_t n = std::min<std::size_t>(text.size(), kWaveformSteps);
    for (std::size_t bit = 0; bit < n; ++bit) {
        // Counting from the end aligns short text to the last step: "101" gives 5, the same as
        // "0000000101". In longer text the leading characters are ignored.
        if (text[text.size() - 1 - bit] == '1') pattern = static_cast<std::uint16_t>(pattern | 1u << bit);
    }
    return pattern;
}

std::array<int, kWaveformSteps> waveformLevels(std::uint16_t pattern) {
    std::array<int, kWaveformSteps> levels{};
    for (int i = 0; i < kWaveformSteps; ++i)
        levels[static_cast<std::size_t>(i)] = (pattern >> (kWaveformSteps - 1 - i)) & 1;
    return levels;
}

// Each step gives two points at one height, so joining the points in order draws the level, then a
// vertical edge wherever the next step differs.
std::array<PreviewPoint, 2 * kWaveformSteps> previewPolyline(std::uint16_t pattern, int width, int height) {
    const std::array<int, kWaveformSteps> levels = waveformLevels(pattern);
    const int high = 5;
    const int low = height - 5;
    const int x0 = 2;
    const int b = width - 4;
    std::array<PreviewPoint, 2 * kWaveformSteps> points{};
    for (int k = 0; k < kWaveformSteps; ++k) {
        const int y = levels[static_cast<std::size_t>(k)] != 0 ? high : low;
        points[static_cast<std::size_t>(2 * k)] = {x0 + k * b / kWaveformSteps, y};
        // The same expression gives the next step's start, so rounding leaves no gap: at width 99,
        // b is 95, and step 0 ends at 2 + 95 / 10 = 11, where step 1 starts.
        points[static_cast<std::size_t>(2 * k + 1)] = {x0 + (k + 1) * b / kWaveformSteps, y};
    }
    return points;
}

int signalModelOfMode(std::int32_t controlMode) {
    if (controlMode == 0) return 0;
    if (controlMode == 2) return 1;
    return -1;
}

// Models 0 and 1 map back to the modes signalModelOfMode recognises; the template models share
// kind 1, which is why that mode alone cannot tell them apart.
std::uint16_t controlKindOfModel(int model) {
    if (model == 0) return 0;
    if (model == 1) return 2;
    return 1;
}

int signalTemplateOfModel(int model) {
    return model >= kCustomSignalModel && model < kSignalModelCount ? model - kCustomSignalModel : -1;
}

std::filesystem::path signalTemplatePath(const std::filesystem::path& appFolder, int file) {
    return appFolder / "cfg" / ("senssig_" + std::to_string(file) + ".cfg");
}

SignalTemplateResult parseSignalTemplate(std::string_view content) {
    // Nothing of a bad file is kept.
    const SignalTemplateResult malformed{SignalTemplateStatus::Malformed, {}};
    if (content.size() > kMaxSignalTemplateBytes) return malformed;
    std::size_t pos = content.find('\n');
    if (pos == std::string_view::npos) return malformed;  // no line after the first
    ++pos;
    SignalWords words{};
    for (const SignalAction action : kFileOrder) {
        // Reached when the content ends before all five word lines have been seen, even if the
        // last one ended in a newline.
        if (pos >= content.size()) return malformed;
        const std::size_t end = content.find('\n', pos);
        const std::string_view line =
            content.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // The last line may lack its newline; pos then moves to the end of the content. Lines
        // after the fifth are not looked at.
        pos = end == std::string_view::npos ? content.size() : end + 1;
        const std::vector<std::string_view> fields = wordsOf(line);
        if (fields.size() != 2) return malformed;
        const std::optional<std::uint32_t> word = hexWord(fields[1]);
        if (!word) return malformed;
        // Stored by action and not by file position: the first word line is Zero's and lands at
        // index 2.
        words[static_cast<std::size_t>(action)] = *word;
    }
    return {SignalTemplateStatus::Read, words};
}

SignalTemplateResult readSignalTemplate(const std::filesystem::path& file) {
    // One byte past the limit is enough for the parser to refuse a file that is too large.
    const file::ReadResult read =
        file::readRegularFile(file, kMaxSignalTemplateBytes + 1, file::LinkRule::Follow, file::Oversize::Cut);
    // The default result already has the status Missing.
    if (read.fault == file::ReadFault::Missing) return {};
    if (!read.ok()) return {SignalTemplateStatus::Malformed, {}};
    return parseSignalTemplate(read.bytes);
}

}  // namespace monitor
