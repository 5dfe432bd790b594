// The frame scanner on any byte stream, fed in chunks whose sizes come from the input: every frame
// it accepts has a correct checksum by a bitwise reference, a length within the rules and lies
// inside what was fed; feeding the same stream whole gives the same frames.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "protocol/frame_scanner.h"

namespace {

// CRC-16, polynomial 0x8005, initial 0, no reflection, no final XOR, one bit at a time.
std::uint16_t bitwiseCrc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0;
    for (std::uint8_t byte : bytes) {
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
        }
    }
    return crc;
}

// The frames found in `stream`, fed in chunks of the given sizes (cycled), each as its bytes.
std::vector<std::vector<std::uint8_t>> scan(std::span<const std::uint8_t> stream,
                                            std::span<const std::uint8_t> chunkSizes) {
    monitor::FrameScanner scanner;
    std::vector<std::vector<std::uint8_t>> frames;
    std::size_t pos = 0;
    std::size_t chunk = 0;
    while (true) {
        monitor::ScanResult r = scanner.next();
        if (r.status == monitor::ScanStatus::Frame) {
            const auto bytes = r.frame.bytes;
            // From the code field on: code, L, L - 2 payload bytes, the CRC (little-endian) over
            // code, L and payload.
            FUZZ_CHECK(bytes.size() >= 6);
            const std::size_t length = bytes[2] | (bytes[3] << 8);
            FUZZ_CHECK(length >= 2 && length <= 1996);
            FUZZ_CHECK(length == r.frame.length && bytes.size() == length + 4);
            FUZZ_CHECK(r.frame.payload.size() == length - 2);
            const auto crc = static_cast<std::uint16_t>(bytes[length + 2] | (bytes[length + 3] << 8));
            FUZZ_CHECK(bitwiseCrc(bytes.first(length + 2)) == crc);
            frames.emplace_back(bytes.begin(), bytes.end());
            continue;
        }
        if (r.status != monitor::ScanStatus::NeedMore) continue;
        if (pos == stream.size()) break;
        std::size_t size = chunkSizes.empty() ? stream.size() : chunkSizes[chunk++ % chunkSizes.size()] + 1;
        if (size > stream.size() - pos) size = stream.size() - pos;
        const std::size_t taken = scanner.feed(stream.subspan(pos, size));
        pos += taken;
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte says how many chunk sizes follow; the rest is the stream.
    const std::span<const std::uint8_t> input(data, size);
    const std::size_t sizes = std::min<std::size_t>(input[0] % 16, size - 1);
    const auto chunkSizes = input.subspan(1, sizes);
    const auto stream = input.subspan(1 + sizes);
    const auto inChunks = scan(stream, chunkSizes);
    const auto whole = scan(stream, {});
    FUZZ_CHECK(inChunks == whole);
    return 0;
}
