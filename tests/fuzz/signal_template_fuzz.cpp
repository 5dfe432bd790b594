// The signal template reader on any bytes, as content and as a file: a file is taken whole or
// refused with nothing kept, the file and the content read alike, and the words taken, written
// back as a template, read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "monitor/core/settings/control_signal.h"

namespace {

void checkResult(const monitor::SignalTemplateResult& r) {
    if (r.status != monitor::SignalTemplateStatus::Read) {
        FUZZ_CHECK(r.words == monitor::SignalWords{});
        return;
    }
    // File order: zero, lock, unlock, calibrate, stop calibrating.
    constexpr monitor::SignalAction kOrder[] = {
        monitor::SignalAction::Zero, monitor::SignalAction::Lock, monitor::SignalAction::Unlock,
        monitor::SignalAction::Calibrate, monitor::SignalAction::StopCalibrating};
    std::string text = "again\r\n";
    for (const monitor::SignalAction a : kOrder) {
        char line[32];
        std::snprintf(line, sizeof line, "w %08X\r\n", r.words[static_cast<std::size_t>(a)]);
        text += line;
    }
    const monitor::SignalTemplateResult again = monitor::parseSignalTemplate(text);
    FUZZ_CHECK(again.status == monitor::SignalTemplateStatus::Read);
    FUZZ_CHECK(again.words == r.words);
    for (const std::uint32_t word : r.words) {
        // Unpacked and packed again under its own tag, a word keeps every field the dialog shows.
        const monitor::SignalGroupValues v = monitor::unpackControlWord(word);
        FUZZ_CHECK(v.startDelay >= 0 && v.startDelay <= monitor::kMaxStartDelay);
        FUZZ_CHECK(v.pulseWidth >= 0 && v.pulseWidth <= monitor::kMaxPulseWidth);
        FUZZ_CHECK(monitor::parseWaveform(monitor::waveformText(v.pattern)) == v.pattern);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const monitor::SignalTemplateResult parsed = monitor::parseSignalTemplate(content);
    checkResult(parsed);
    const auto file = fuzzsupport::fuzzFolder() / "cfg" / "senssig_1.cfg";
    fuzzsupport::writeBytes(file, data, size);
    const monitor::SignalTemplateResult read = monitor::readSignalTemplate(file);
    checkResult(read);
    FUZZ_CHECK(read.status == parsed.status);
    FUZZ_CHECK(read.words == parsed.words);
    return 0;
}
