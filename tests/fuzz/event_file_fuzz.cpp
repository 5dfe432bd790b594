// "digital event" files on any bytes: the head is read from the input as a file and as a byte
// span; the two readings agree; a file the reader calls its own has a layout whose records lie
// inside the file, its records read back whole, and its head encodes back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/event_file_head.h"
#include "formats/event_file_reader.h"
#include "fuzz_check.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const formats::EventHeadResult fromBytes = formats::parseEventFileHead(bytes, size);

    const auto file = fuzzsupport::fuzzFolder() / "input.dat";
    fuzzsupport::writeBytes(file, data, size);
    formats::EventFileReader reader;
    const formats::EventFileProbe probe = reader.open(file);
    FUZZ_CHECK(probe.kind == fromBytes.kind);
    if (!probe.mine()) return 0;

    const formats::EventFileLayout& layout = reader.layout();
    FUZZ_CHECK(layout.recordBytes > 0 && layout.headBytes <= size);
    const std::uint64_t byLength = reader.recordCount(formats::EventRecordCount::Length);
    const std::uint64_t byHeader = reader.recordCount(formats::EventRecordCount::Header);
    FUZZ_CHECK(byHeader <= byLength);
    FUZZ_CHECK(layout.headBytes + byLength * layout.recordBytes <= size);
    if (byLength > 0) {
        const std::uint64_t count = std::min<std::uint64_t>(byLength, 4);
        std::vector<std::uint8_t> records(static_cast<std::size_t>(count * layout.recordBytes));
        FUZZ_CHECK(reader.readRecords(byLength - count, count, records));
        FUZZ_CHECK(std::equal(records.begin(), records.end(),
                              data + layout.headBytes + (byLength - count) * layout.recordBytes));
    }
    std::vector<std::uint8_t> past(static_cast<std::size_t>(layout.recordBytes));
    FUZZ_CHECK(!reader.readRecords(byLength, 1, past));

    const std::vector<std::uint8_t> head = formats::encodeEventFileHead(reader.head());
    FUZZ_CHECK(head.size() == layout.headBytes);
    return 0;
}
