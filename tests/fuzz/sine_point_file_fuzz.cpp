// The sine point file reader on any file: a read either fails whole with a fault, or gives
// min(count, 100) points whose values fit their wire fields; those points, written in either
// form, read back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "monitor/core/settings/sine_point_file.h"

namespace {

void checkResult(const monitor::SinePointFileResult& r) {
    if (!r.data) {
        FUZZ_CHECK(r.error.fault != monitor::SinePointFileFault::None);
        FUZZ_CHECK(r.error.line >= 0 && r.error.point >= -1);
        return;
    }
    FUZZ_CHECK(r.error.fault == monitor::SinePointFileFault::None);
    FUZZ_CHECK(r.data->count > 0);
    FUZZ_CHECK(r.data->points.size() ==
               static_cast<std::size_t>(std::min(r.data->count, monitor::kMaxKeptSinePoints)));
    for (const monitor::SinePoint& p : r.data->points) {
        FUZZ_CHECK(p.frequencyTenths >= 0 && p.frequencyTenths <= monitor::kMaxFrequencyTenths);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzzsupport::fuzzFolder() / "cfg" / "points.cal";
    fuzzsupport::writeBytes(file, data, size);
    const monitor::SinePointFileResult read = monitor::readSinePointFile(file);
    checkResult(read);
    checkResult(monitor::parseSinePointText(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (!read.data) return 0;

    // What was read goes out and back unchanged, as the grid would show and save it.
    std::vector<monitor::SinePointValues> values;
    for (const monitor::SinePoint& p : read.data->points) {
        const monitor::SinePointTexts texts = monitor::sinePointTexts(p);
        const monitor::SinePointReading shown = monitor::readSinePoint(texts);
        FUZZ_CHECK(shown.values.has_value());
        FUZZ_CHECK(monitor::sinePointOf(*shown.values) == p);
        values.push_back(*shown.values);
    }
    for (const monitor::SinePointFileForm form :
         {monitor::SinePointFileForm::Text, monitor::SinePointFileForm::Xml}) {
        const auto out = fuzzsupport::fuzzFolder() / "cfg" / "again";
        FUZZ_CHECK(monitor::writeSinePointFile(out, form, values).ok);
        const monitor::SinePointFileResult again = monitor::readSinePointFile(out);
        FUZZ_CHECK(again.data.has_value());
        FUZZ_CHECK(again.data->points == read.data->points);
        FUZZ_CHECK(again.data->count == static_cast<std::int32_t>(values.size()));
    }
    return 0;
}
