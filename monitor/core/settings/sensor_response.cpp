/*
 * Carries an instrument response from the cached reply into the editable SensorResponse and from
 * there into the reply layout that is sent, chooses a factory template from a model text, and
 * converts grid cell texts. Both directions clamp the pole and zero counts before copying, so the
 * copies stay inside the fixed arrays. The template tables are tied together by position: a model
 * name yields an index into the template list.
 */
#include "monitor/core/settings/sensor_response.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/number_format.h"

namespace monitor {

float toSingle(double value) {
    // A finite double beyond the float range has no float value: it saturates.
    if (std::isfinite(value)) {
        // Converting a double outside the float range is undefined, hence the clamp before the
        // cast. NaN and infinities bypass it and convert as they are.
        constexpr double kMax = std::numeric_limits<float>::max();
        value = std::clamp(value, -kMax, kMax);
    }
    return static_cast<float>(value);
}

SensorResponse responseFromCache(const SensorParamRecord& sensor) {
    SensorResponse response;
    const std::optional<ResponseReply> reply = parseReply<ResponseReply>(sensor.responsePayload());
    // A payload that does not parse leaves the defaults: no poles or zeros, damping 0.7,
    // everything else 0. responseComplete turns such a response down.
    if (!reply) return response;
    response.sensitivity = reply->sensitivity;
    response.normalisation = reply->normalisation;
    response.poleCount = clampCount(reply->poleCount, kMaxResponsePolesZeros);
    response.zeroCount = clampCount(reply->zeroCount, kMaxResponsePolesZeros);
    std::copy_n(reply->poles.begin(), response.poleCount, response.poles.begin());
    std::copy_n(reply->zeros.begin(), response.zeroCount, response.zeros.begin());
    response.damping = reply->damping;
    // The reply's naturalPeriod is copied unchanged into naturalFrequency, and responseSetting
    // copies it back the same way; no reciprocal is taken in either direction.
    response.naturalFrequency = reply->naturalPeriod;
    return response;
}

bool responseComplete(const SensorResponse& r) {
    if (r.poleCount <= 0 || r.zeroCount <= 0) return false;
    // A comparison with NaN is false, so a NaN among the values makes the response incomplete,
    // just as zero or a negative does.
    const auto positive = [](float v) { return v > 0.0F; };
    return std::all_of(r.sensitivity.begin(), r.sensitivity.end(), positive) && r.normalisation > 0.0 &&
           std::all_of(r.damping.begin(), r.damping.end(), positive) &&
           std::all_of(r.naturalFrequency.begin(), r.naturalFrequency.end(), positive);
}

ResponseReply responseSetting(const SensorResponse& r) {
    ResponseReply value;
    value.sensor = 0;
    value.normalisation = toSingle(r.normalisation);
    value.sensitivity = r.sensitivity;
    const int poles = clampCount(r.poleCount, kMaxResponsePolesZeros);
    const int zeros = clampCount(r.zeroCount, kMaxResponsePolesZeros);
    value.poleCount = static_cast<std::int16_t>(poles);
    value.zeroCount = static_cast<std::int16_t>(zeros);
    std::copy_n(r.poles.begin(), poles, value.poles.begin());
    std::copy_n(r.zeros.begin(), zeros, value.zeros.begin());
    value.damping = r.damping;
    value.naturalPeriod = r.naturalFrequency;
    return value;
}

namespace {

// The order is fixed by kModelNames, whose numbers index this table: entries 0 to 10 are the 100
// Hz variants and 11 to 21 the 50 Hz ones in the same model order. A model added to one half needs
// its partner in the other, and the offset, the indices and the count changed with it.
constexpr ResponseTemplate kTemplates[kResponseTemplateCount] = {
    {"TRK-7(100Hz)", "trk_100.cfg"},      {"VML-7(100Hz)", "vml_100.cfg"},
    {"VML-7QPZ(100Hz)", "vml_100.cfg"},   {"VML-7R(100Hz)", "vml7r_100.cfg"},
    {"NOP-318(100Hz)", "nop_100.cfg"},    {"NOP-310(100Hz)", "nop_100.cfg"},
    {"WETR-45(100Hz)", "wetr45_100.cfg"}, {"WETR-95(100Hz)", "wetr95_100.cfg"},
    {"LMX-5(100Hz)", "lmx_100.cfg"},      {"NOZ-5(100Hz)", "noz_100.cfg"},
    {"WEQA-4(100Hz)", "weqa4_100.cfg"},   {"TRK-7(50Hz)", "trk_50.cfg"},
    {"VML-7(50Hz)", "vml_50.cfg"},        {"VML-7QPZ(50Hz)", "vml_50.cfg"},
    {"VML-7R(50Hz)", "vml7r_50.cfg"},     {"NOP-318(50Hz)", "nop_50.cfg"},
    {"NOP-310(50Hz)", "nop_50.cfg"},      {"WETR-45(50Hz)", "wetr45_50.cfg"},
    {"WETR-95(50Hz)", "wetr95_50.cfg"},   {"LMX-5(50Hz)", "lmx_50.cfg"},
    {"NOZ-5(50Hz)", "noz_50.cfg"},        {"WEQA-4(50Hz)", "weqa4_50.cfg"},
};

struct ModelName {
    std::string_view name;
    int template100;  // the 50 Hz template is template100 + 11
};

// Longer names come before the names they begin with.
constexpr ModelName kModelNames[] = {
    {"TRK", 0},     {"VML-7QPZ", 2}, {"VML-7R", 3},  {"VML-7", 1}, {"NOP-318", 4}, {"NOP-310", 5},
    {"WETR-45", 6}, {"WETR_45", 6},  {"WETR-95", 7}, {"LMX", 8},   {"NOZ", 9},     {"WEQA", 10},
};
constexpr int kFiftyHzOffset = 11;

}  // namespace

// An out-of-range number gives the nearest end of the table, so the -1 of responseTemplateFor
// would come out as template 0; test for it before calling.
const ResponseTemplate& responseTemplate(int number) {
    return kTemplates[std::clamp(number, 0, kResponseTemplateCount - 1)];
}

// The search is case-sensitive and matches anywhere in the text. "VML-7R" at 50 samples per second
// passes over "VML-7QPZ", matches "VML-7R" with 3, and gives 3 + 11 = 14, "vml7r_50.cfg".
int responseTemplateFor(std::string_view modelText, int currentRate) {
    for (const ModelName& m : kModelNames) {
        if (modelText.find(m.name) != std::string_view::npos)
            return currentRate == 50 ? m.template100 + kFiftyHzOffset : m.template100;
    }
    return -1;
}

double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars reads the longest number at the start, in the C locale, and takes no sign of
    // its own here (a second sign reads as no number).
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;
    double value = 0.0;
    const char* first = text.data() + i;
    const auto result = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    // A number beyond the double range, such as "1e999", also ends here as 0. Text after the
    // number is no error: " -2.5 Hz" gives -2.5.
    if (result.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

std::string poleZeroText(float value) {
    return text::formatShortestFloat(value);
}

}  // namespace monitor
