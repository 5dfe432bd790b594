// The FTP tool's converters on any bytes. The first byte chooses what they are: a packet of a
// continuous-record file (decoded in a buffer of exactly its size, with rate and channel count
// from the next two bytes), a continuous-record file, an instrument event file or a
// "digital event" file, each converted and exported as a download would be. Properties: a
// decoded packet fits its sample buffer; a converted file is a whole "digital event" file that
// holds no more seconds than its source can span; the text export gives every channel a file of
// its own; a failure always says why.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "formats/event_file_reader.h"
#include "ftp-tool/convert/channel_text.h"
#include "ftp-tool/convert/convert.h"
#include "ftp-tool/convert/ctn_packet.h"
#include "ftp-tool/convert/instrument_event_file.h"
#include "ftp-tool/convert/sac_export.h"
#include "fuzz_check.h"
#include "fuzz_folder.h"

namespace {

namespace fs = std::filesystem;

void checkConverted(const fs::path& target, const ftptool::ConvertResult& result, std::uint64_t maxRecords) {
    FUZZ_CHECK(result.ok || !result.detail.empty());
    FUZZ_CHECK(result.ok == fs::exists(target));
    if (!result.ok) return;
    formats::EventFileReader reader;
    FUZZ_CHECK(reader.open(target).mine());
    FUZZ_CHECK(!reader.hasPartialRecord());
    FUZZ_CHECK(reader.recordsInLength() <= maxRecords);
    if (result.ok) FUZZ_CHECK(reader.closedCleanly());
}

void exportBoth(const fs::path& eventPath, const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto text = ftptool::WriteChannelText(eventPath, folder / "t");
    FUZZ_CHECK(text.ok || (text.names.empty() && !text.detail.empty()));
    // Every channel has a file of its own.
    FUZZ_CHECK(std::set<fs::path>(text.names.begin(), text.names.end()).size() == text.names.size());
    const auto sac = ftptool::writeSacFiles(eventPath, folder / "s");
    FUZZ_CHECK(sac.ok || (sac.files.empty() && !sac.detail.empty()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const fs::path& dir = fuzzsupport::fuzzFolder();
    const std::uint8_t kind = data[0] % 4;
    ++data;
    --size;
    if (kind == 0) {
        if (size < 2) return 0;
        const int rate = 1 + data[0] % 16;
        const int channels = 1 + data[1] % 3;
        const std::size_t n = size - 2;
        const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[n == 0 ? 1 : n]);
        std::copy(data + 2, data + size, exact.get());
        const std::size_t bufferBytes = ftptool::ctnSampleBufferBytes(rate, channels);
        std::vector<std::int32_t> samples(bufferBytes / 4);
        const auto r = ftptool::DecodeCtnPacket(std::span<const std::uint8_t>(exact.get(), n), rate, channels,
                                                samples, bufferBytes);
        FUZZ_CHECK(r.ok || !r.problem.empty());
        if (r.ok) FUZZ_CHECK(static_cast<std::size_t>(rate * r.packet.seconds * channels) * 4 <= bufferBytes);
        return 0;
    }

    const fs::path source = dir / "source";
    const fs::path target = dir / "target.evt";
    fs::remove(source);
    fs::remove(target);
    fuzzsupport::writeBytes(source, data, size);
    if (kind == 3) {
        exportBoth(source, dir / "exports");
        return 0;
    }
    ftptool::CConvert convert;
    convert.SetPaths(target, source);
    if (kind == 1) {
        // A packet spans at most 15 seconds and takes at least 19 bytes.
        checkConverted(target, convert.ConvertCtnToEvent(), 15 * (size / 19 + 1));
    } else {
        checkConverted(target, convert.ConvertInstrumentEvent(), ftptool::kMaxInstrumentEventSeconds);
    }
    if (fs::exists(target)) exportBoth(target, dir / "exports");
    return 0;
}
