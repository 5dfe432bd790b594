// The configuration readers on any file: channel names (each within its width, unit kinds and
// factors valid), the model flag and the menu switches. The same bytes are given to each reader
// as its file.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "monitor/core/config/channel_names.h"
#include "monitor/core/config/config_files.h"
#include "platform/text/gbk_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& app = fuzzsupport::fuzzFolder();
    for (const char* name : {"channel.cfg", "model.cfg", "menu.cfg"}) {
        fuzzsupport::writeBytes(app / "cfg" / name, data, size);
    }
    const auto names = monitor::ReadChannelNames(app, 12);
    FUZZ_CHECK(names.size() == 12);
    for (const auto& entry : names) {
        FUZZ_CHECK(text::gbkByteLength(entry.name) <= 19);
        FUZZ_CHECK(entry.unitKind >= 0 && entry.unitKind <= 4);
        FUZZ_CHECK(std::isfinite(entry.factor) && entry.factor > 0);
    }
    (void)monitor::ReadModelFlag(app);
    (void)monitor::ReadMenuConfig(app);
    return 0;
}
