/*
 * Reads and writes a sensor response as blank-separated text. The parser takes words strictly in
 * sequence, each step consuming its own and the first failure ending the run, so position alone
 * gives a word its meaning. The writer emits the same sequence, and a change to the order on one
 * side has to be made on the other. Reading a file from disk ends in the same parser as text
 * already in memory.
 */
#include "monitor/core/settings/sensor_response_file.h"

#include <iterator>
#include <vector>

#include "platform/file/atomic_file.h"
#include "platform/file/regular_file.h"
#include "platform/text/number_format.h"
#include "platform/text/printf_format.h"

namespace monitor {

namespace {

// The blanks are spelled out, so the split does not depend on the process locale and bytes above
// 127 count as parts of words.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The words of the file in order, as formatted scanning sees them.
class Words {
  public:
    // Only a view is kept, and the words returned are views into it, so the text must outlive
    // both.
    explicit Words(std::string_view text) : text_(text) {}

    std::optional<std::string_view> next() {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) return std::nullopt;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

struct Parser {
    Words words;
    std::string problem;

    // Keeps the first message and returns false, so a caller can report and stop in one return
    // statement.
    bool fail(std::string what) {
        if (problem.empty()) problem = std::move(what);
        return false;
    }
    // Any word passes: labels are consumed to keep the position, not compared with the expected
    // name.
    bool label(const char* what) {
        if (words.next()) return true;
        return fail(std::string("missing ") + what);
    }
    bool number(float& out, const char* what) {
        const std::optional<std::string_view> word = words.next();
        const std::optional<double> value = word ? text::parseDouble(*word) : std::nullopt;
        if (!value) return fail(std::string("no number for ") + what);
        out = toSingle(*value);
        return true;
    }
    bool count(int& out, const char* what) {
        const std::optional<std::string_view> word = words.next();
        const std::optional<int> value = word ? text::parseInteger<int>(*word) : std::nullopt;
        if (!value) return fail(std::string("no count for ") + what);
        // This range check is what keeps the index in list within the 25 slots.
        if (*value < 0 || *value > kMaxResponsePolesZeros)
            return fail(std::string(what) + " count outside 0..25");
        out = *value;
        return true;
    }
    // Reads a label and the count, then a label and two numbers per entry: "POLE_NUM 1 POLE_0 -3.7
    // 3.7" gives n = 1 and the pair (-3.7, 3.7). Too large a count makes the next section's words
    // be read as entries.
    bool list(PoleZeroList& values, int& n, const char* what) {
        if (!label(what) || !count(n, what)) return false;
        for (int i = 0; i < n; ++i) {
            PoleZero& pz = values[static_cast<std::size_t>(i)];
            if (!label(what) || !number(pz[0], what) || !number(pz[1], what)) return false;
        }
        return true;
    }
    bool triple(std::array<float, 3>& values, const char* what) {
        for (float& v : values) {
            if (!number(v, what)) return false;
        }
        return true;
    }
};

}  // namespace

ResponseFileResult parseSensorResponseFile(std::string_view content) {
    ResponseFileResult result;
    // Set first, so that each early return below reports a malformed file; only a complete parse
    // changes it.
    result.status = ResponseFileStatus::Malformed;
    if (content.size() > kMaxResponseFileBytes) {
        result.problem = "file too large";
        return result;
    }
    Parser p{Words(content), {}};
    SensorResponse r;
    bool ok = p.label("sensitivity") && p.triple(r.sensitivity, "sensitivity") && p.label("normalisation");
    if (ok) {
        // The normalisation is read as a word and converted as far as it is a number.
        const std::optional<std::string_view> word = p.words.next();
        ok = word.has_value() || p.fail("no normalisation");
        // A word without a leading number gives 0 here instead of failing the parse, unlike the
        // other numbers; responseComplete does not accept that 0.
        if (ok) r.normalisation = leadingNumber(*word);
    }
    // The && chain fixes the reading order and stops at the first failure. Words after the natural
    // frequencies are not looked at.
    ok = ok && p.list(r.poles, r.poleCount, "pole") && p.list(r.zeros, r.zeroCount, "zero") &&
         p.triple(r.damping, "damping") && p.triple(r.naturalFrequency, "natural frequency");
    if (!ok) {
        result.problem = p.problem;
        return result;
    }
    result.status = ResponseFileStatus::Read;
    result.response = r;
    return result;
}

ResponseFileResult readSensorResponseFile(const std::filesystem::path& file) {
    // One byte past the limit is enough for the parser to refuse a file that is too large.
    const file::ReadResult read =
        file::readRegularFile(file, kMaxResponseFileBytes + 1, file::LinkRule::Follow, file::Oversize::Cut);
    // A path that is not a plain file counts as malformed and keeps the reader's detail; other
    // read faults return a default result without it.
    if (read.fault == file::ReadFault::NotRegular || read.fault == file::ReadFault::Link) {
        ResponseFileResult refused;
        refused.status = ResponseFileStatus::Malformed;
        refused.problem = read.detail;
        return refused;
    }
    if (!read.ok()) return {};
    return parseSensorResponseFile(read.bytes);
}

std::string formatSensorResponseFile(const SensorResponse& r) {
    std::string out;
    const auto line = [&out](std::string_view format, std::initializer_list<text::FormatArg> args) {
        // A line that cannot be formatted adds nothing to the text.
        out += text::formatPrintf(format, args).value_or(std::string());
    };
    // Sensitivities keep one decimal, so 12.34 is written as 12.3 and reads back as that.
    line("SENSITIVITY %.1f %.1f %.1f\n", {r.sensitivity[0], r.sensitivity[1], r.sensitivity[2]});
    line("AO %e\n", {r.normalisation});
    const int poles = clampCount(r.poleCount, kMaxResponsePolesZeros);
    line("POLE_NUM %d\n", {poles});
    for (int i = 0; i < poles; ++i) {
        const PoleZero& p = r.poles[static_cast<std::size_t>(i)];
        line("POLE_%d %e", {i, p[0]});
        line(" %e\n", {p[1]});
    }
    const int zeros = clampCount(r.zeroCount, kMaxResponsePolesZeros);
    line("ZERO_NUM %d\n", {zeros});
    for (int i = 0; i < zeros; ++i) {
        const PoleZero& z = r.zeros[static_cast<std::size_t>(i)];
        line("ZERO_%d %e", {i, z[0]});
        line(" %e\n", {z[1]});
    }
    // The last two lines carry no label, because the parser reads both triples without skipping
    // one; a label here would be taken for a number.
    line("%f %f %f\n", {r.damping[0], r.damping[1], r.damping[2]});
    line("%f %f %f\n", {r.naturalFrequency[0], r.naturalFrequency[1], r.naturalFrequency[2]});
    return out;
}

bool writeSensorResponseFile(const std::filesystem::path& file, const SensorResponse& response) {
    return file::writeFileAtomically(file, formatSensorResponseFile(response)).ok;
}

}  // namespace monitor
