/*
 * Reads the channel names file into a list of exactly `count` entries. Each line is parsed, laid
 * over the default of the entry it fills and checked value by value; defaults then fill the rest.
 * The same path serves a file that cannot be read, which simply fills no entry.
 */
#include "monitor/core/config/channel_names.h"

#include <cmath>
#include <limits>
#include <optional>

#include "monitor/core/config/config_files.h"
#include "platform/text/gbk_codec.h"
#include "platform/text/number_format.h"

namespace monitor {
namespace {

struct ParsedLine {
    // A view and not a copy, so it must be used while the parsed line still exists.
    std::string_view name;  // GBK
    std::int32_t unitKind;
    double factor;
};

// A channel line is exactly three fields: name, whole-number unit kind, number factor.
std::optional<ParsedLine> parseChannelLine(std::string_view line) {
    const auto fields = splitConfigFields(line);
    if (fields.size() != 3) return std::nullopt;
    const auto unitKind = text::parseInteger<std::int32_t>(fields[1]);
    const auto factor = text::parseDouble(fields[2]);
    if (!unitKind || !factor) return std::nullopt;
    return ParsedLine{fields[0], *unitKind, *factor};
}

}  // namespace

ChannelNameEntry defaultChannelName(std::size_t index) {
    ChannelNameEntry entry;
    entry.name = "CH" + std::to_string(index + 1);
    if (index < 6) {
        entry.unitKind = kUnitCount;
        entry.factor = 1.0f;
    } else if (index < 12) {
        entry.unitKind = kUnitMillivolt;
        entry.factor = 1.0f;
    } else {
        entry.unitKind = kUnitMegahertz;
        entry.factor = 10000000.0f;
    }
    return entry;
}

// The test for above 0 stands before the division, so 0 is never divided by. A factor of 1e-30 is
// refused, as 2147483648 / 1e-30 is about 2.1e39 and a float ends near 3.4e38; 1e-28 passes.
bool usableFactor(double factor) {
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    return std::isfinite(factor) && factor > 0.0 && factor <= kFloatMax &&
           kCountRangeLimit / factor <= kFloatMax;
}

std::vector<ChannelNameEntry> ReadChannelNames(const std::filesystem::path& appFolder, std::size_t count) {
    std::vector<ChannelNameEntry> entries;
    entries.reserve(count);
    if (const auto lines = readConfigLines(configFolder(appFolder) / "channel.cfg")) {
        for (const auto& line : *lines) {
            if (entries.size() >= count) break;
            const auto parsed = parseChannelLine(line);
            if (!parsed) continue;
            // Starting from the default means a refused value needs no further step: unit kind 9
            // and factor 0 on the line for entry 6 leave it at mV and 1.0. A skipped line does not
            // advance the index.
            ChannelNameEntry entry = defaultChannelName(entries.size());
            // Cut before converting, because the limit counts GBK bytes and the same name can take
            // more bytes in UTF-8.
            entry.name = text::gbkToUtf8(text::truncateGbk(parsed->name, kChannelNameMaxBytes));
            // The unit kind indexes the view's unit table and the factor divides samples: a
            // value that cannot be used keeps the entry's default.
            if (parsed->unitKind >= 0 && parsed->unitKind < kUnitKindCount) entry.unitKind = parsed->unitKind;
            if (usableFactor(parsed->factor)) {
                const auto factor = static_cast<float>(parsed->factor);
                // Tested again because narrowing to float can round a value across the limit, and
                // the rounded value is the one stored.
                if (usableFactor(factor)) entry.factor = factor;
            }
            entries.push_back(std::move(entry));
        }
    }
    while (entries.size() < count) entries.push_back(defaultChannelName(entries.size()));
    return entries;
}

}  // namespace monitor
