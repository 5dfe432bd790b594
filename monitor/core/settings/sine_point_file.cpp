/*
 * Turns bytes into checked sine points and points back into bytes. A read capped in size is
 * followed by a look at the first character that is not blank, which picks the XML or the text
 * parser. Both parsers check the count first, pass each point through readSinePoint and
 * sinePointOf, and hand over data only once the last wanted point is in. Each refusal returns
 * through failed(), so a partly filled list never gets out. Writing builds the whole content in
 * memory before it goes to the file.
 */
#include "monitor/core/settings/sine_point_file.h"

#include <algorithm>
#include <sstream>

#include "monitor/core/config/config_files.h"
#include "monitor/core/session/xml_tree_handler.h"
#include "platform/file/regular_file.h"
#include "platform/text/number_format.h"

namespace monitor {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kXmlRoot = "SINE_CAL";
constexpr std::string_view kXmlPoint = "FREQ_POINT";

// Leaves `data` unset, which is how callers tell a refusal from a result. The defaults 0 and -1
// mean that the fault belongs to no line and no point.
SinePointFileResult failed(SinePointFileFault fault, int line = 0, int point = -1) {
    SinePointFileResult r;
    r.error = {fault, line, point};
    return r;
}

// The number of points a file with this count holds.
std::size_t pointsToRead(std::int32_t count) {
    return static_cast<std::size_t>(std::min(count, kMaxKeptSinePoints));
}

// Splits `bytes` into lines (LF or CR LF), numbered from 1.
class LineReader {
  public:
    // Keeps only a view: the bytes must outlive the reader and the lines it hands out.
    explicit LineReader(std::string_view bytes) : rest_(bytes) {}

    // The next line that holds more than blanks, and its number; false at the end.
    bool nextFilled(std::string_view& line, int& number) {
        while (!atEnd_) {
            // Nothing after the last line end is no line of its own.
            if (rest_.empty()) break;
            const std::size_t end = rest_.find('\n');
            // Without a line feed `end` is npos, and substr then takes all that is left, so a last
            // line without a line end is still read.
            line = rest_.substr(0, end);
            if (end == std::string_view::npos) {
                atEnd_ = true;
            } else {
                rest_.remove_prefix(end + 1);
            }
            // Blank lines are counted too, so that a reported number matches what the user sees in
            // an editor.
            ++number_;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!splitConfigFields(line).empty()) {
                number = number_;
                return true;
            }
        }
        return false;
    }
    int linesRead() const { return number_; }

  private:
    std::string_view rest_;
    int number_ = 0;
    bool atEnd_ = false;
};

// Gives a value only above 0, which lets both parsers cast it to a size and guarantees that they
// ask for at least one point.
std::optional<std::int32_t> positiveCount(std::string_view text) {
    const std::optional<std::int32_t> count = text::parseInteger<std::int32_t>(text);
    if (!count || *count <= 0) return std::nullopt;
    return count;
}

// A missing attribute comes back as empty text, so the checks on the values treat it like an empty
// one.
std::string attributeText(const XmlTreeNode& node, std::string_view name) {
    const XmlTreeAttr* attr = CXmlTreeHandler::FindAttribute(node, name);
    return attr != nullptr ? attr->value : std::string();
}

SinePointFileResult parseSinePointXml(std::string_view bytes, const std::filesystem::path& path) {
    std::ostringstream console;  // the parser's messages; the user gets the error below
    CXmlTreeHandler handler(console);
    if (handler.ParseBytes(bytes, path.string()) != 1 || handler.root() == nullptr ||
        handler.root()->name != kXmlRoot)
        return failed(SinePointFileFault::BadXml);
    const XmlTreeNode& root = *handler.root();
    const std::optional<std::int32_t> count = positiveCount(attributeText(root, "freq_sum"));
    if (!count) return failed(SinePointFileFault::NoCount);
    SinePointFileData data;
    data.count = *count;
    const std::size_t wanted = pointsToRead(*count);
    // Only FREQ_POINT children are visited; elements of other names between them are passed over
    // and do not count towards the position.
    const XmlTreeNode* node = CXmlTreeHandler::FindSibling(root.firstChild, kXmlPoint);
    for (; node != nullptr && data.points.size() < wanted;
         node = CXmlTreeHandler::FindSibling(node->nextSibling, kXmlPoint)) {
        // The attributes are put in the order of a text line (cycles, frequency, level), so both
        // forms go through the same check. The `id` attribute is not read; position alone numbers
        // a point.
        const SinePointReading reading = readSinePoint(
            {attributeText(*node, "cyc_sum"), attributeText(*node, "freq"), attributeText(*node, "amp_f")});
        // The points accepted so far equal the position of the bad one: after two good points the
        // third is reported as 2.
        if (!reading.values)
            return failed(SinePointFileFault::BadPoint, 0, static_cast<int>(data.points.size()));
        data.points.push_back(sinePointOf(*reading.values));
    }
    if (data.points.size() < wanted)
        return failed(SinePointFileFault::MissingPoints, 0, static_cast<int>(data.points.size()));
    SinePointFileResult r;
    r.data = std::move(data);
    return r;
}

// The byte-order mark is dropped from this function's own view only; the caller's bytes reach the
// XML parser unchanged.
bool looksLikeXml(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '<';
}

}  // namespace

SinePointFileResult parseSinePointText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    LineReader lines(bytes);
    std::string_view line;
    int number = 0;
    if (!lines.nextFilled(line, number)) return failed(SinePointFileFault::NoCount, 1);
    const std::optional<std::int32_t> count = positiveCount(line);
    if (!count) return failed(SinePointFileFault::NoCount, number);

    SinePointFileData data;
    data.count = *count;
    const std::size_t wanted = pointsToRead(*count);
    // Stops at the wanted number, so lines after it are neither checked nor able to make the file
    // fail.
    while (data.points.size() < wanted) {
        if (!lines.nextFilled(line, number))
            return failed(SinePointFileFault::MissingPoints, lines.linesRead() + 1);
        const std::vector<std::string_view> fields = splitConfigFields(line);
        // Exactly three fields are required before they are indexed below; a fourth one makes the
        // point bad instead of being dropped.
        if (fields.size() != 3) return failed(SinePointFileFault::BadPoint, number);
        const SinePointReading reading =
            readSinePoint({std::string(fields[0]), std::string(fields[1]), std::string(fields[2])});
        if (!reading.values) return failed(SinePointFileFault::BadPoint, number);
        data.points.push_back(sinePointOf(*reading.values));
    }
    SinePointFileResult r;
    r.data = std::move(data);
    return r;
}

SinePointFileResult readSinePointFile(const std::filesystem::path& path) {
    // A file the user chose: a link is followed, a FIFO or device refused without waiting.
    const file::ReadResult read = file::readRegularFile(path, kMaxSinePointFileBytes, file::LinkRule::Follow);
    // Tested ahead of the general failure, which would otherwise report an oversized file as
    // merely unreadable.
    if (read.fault == file::ReadFault::TooLarge) return failed(SinePointFileFault::TooLarge);
    if (!read.ok()) return failed(SinePointFileFault::Unreadable);
    if (looksLikeXml(read.bytes)) return parseSinePointXml(read.bytes, path);
    return parseSinePointText(read.bytes);
}

std::string sinePointFileBytes(SinePointFileForm form, std::span<const SinePointValues> points) {
    std::string out;
    const std::string count = std::to_string(points.size());
    if (form == SinePointFileForm::Text) {
        out += count;
        out += kLineEnd;
        for (const SinePointValues& p : points) {
            // Two decimals here against three in the XML form: 1.234 Hz is saved as 1.23 in text
            // and as 1.234 in XML. The field order must stay that of parseSinePointText, which
            // knows the values by position only.
            out += std::to_string(p.cycles) + ' ' + text::formatFixed(p.hertz, 2) + ' ' +
                   std::to_string(p.level);
            out += kLineEnd;
        }
        return out;
    }
    out += "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>";
    out += kLineEnd;
    out += "<SINE_CAL freq_sum=\"" + count + "\">";
    out += kLineEnd;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const SinePointValues& p = points[k];
        // The reader finds these values by attribute name, so the names must match those in
        // parseSinePointXml, while their order is free.
        out += "<FREQ_POINT id=\"" + std::to_string(k) + "\" freq=\"" + text::formatFixed(p.hertz, 3) +
               "\" cyc_sum=\"" + std::to_string(p.cycles) + "\" amp_f=\"" + std::to_string(p.level) +
               "\"></FREQ_POINT>";
        out += kLineEnd;
    }
    out += "</SINE_CAL>";
    return out;
}

file::WriteResult writeSinePointFile(const std::filesystem::path& path, SinePointFileForm form,
                                     std::span<const SinePointValues> points) {
    return file::writeFileAtomically(path, sinePointFileBytes(form, points));
}

}  // namespace monitor
