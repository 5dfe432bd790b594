// The sensor response file reader on any bytes, as content and as a file: a file is taken whole
// or refused whole, counts stay within the 25 slots with nothing after them, and what was taken
// writes back to a file that reads again with the same counts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "monitor/core/settings/sensor_response_file.h"

namespace {

void checkResult(const monitor::ResponseFileResult& result) {
    if (result.status != monitor::ResponseFileStatus::Read) {
        FUZZ_CHECK(result.response == monitor::SensorResponse{});
        FUZZ_CHECK(result.status == monitor::ResponseFileStatus::Missing || !result.problem.empty());
        return;
    }
    const monitor::SensorResponse& r = result.response;
    FUZZ_CHECK(r.poleCount >= 0 && r.poleCount <= monitor::kMaxResponsePolesZeros);
    FUZZ_CHECK(r.zeroCount >= 0 && r.zeroCount <= monitor::kMaxResponsePolesZeros);
    for (std::size_t i = 0; i < monitor::kMaxResponsePolesZeros; ++i) {
        if (static_cast<int>(i) >= r.poleCount) FUZZ_CHECK((r.poles[i] == monitor::PoleZero{0.0F, 0.0F}));
        if (static_cast<int>(i) >= r.zeroCount) FUZZ_CHECK((r.zeros[i] == monitor::PoleZero{0.0F, 0.0F}));
    }
    const monitor::ResponseFileResult again =
        monitor::parseSensorResponseFile(monitor::formatSensorResponseFile(r));
    FUZZ_CHECK(again.status == monitor::ResponseFileStatus::Read);
    FUZZ_CHECK(again.response.poleCount == r.poleCount && again.response.zeroCount == r.zeroCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const monitor::ResponseFileResult parsed = monitor::parseSensorResponseFile(content);
    checkResult(parsed);

    const auto file = fuzzsupport::fuzzFolder() / "sens_0.cfg";
    fuzzsupport::writeBytes(file, data, size);
    const monitor::ResponseFileResult read = monitor::readSensorResponseFile(file);
    checkResult(read);
    FUZZ_CHECK(read.status == parsed.status);
    return 0;
}
