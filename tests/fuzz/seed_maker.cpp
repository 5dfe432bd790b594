// Writes the binary seeds of the fuzz corpora from the instrument simulator: its data stream
// (frames of every waveform kind with garbage between them), each waveform packet on its own,
// and its answer to every query of the code table. Run by hand when a layout changes:
//   fuzz_seed_maker tests/fuzz/corpus
// The text seeds (site lists, configuration files, login dialogues) are plain files in the
// corpus folders, copied from cfg/ and the tests' fixtures.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/waveform_packet.h"
#include "protocol/frame_codes.h"
#include "support/recorder_files.h"
#include "tools/instrument-sim/sim_options.h"
#include "tools/instrument-sim/sim_packets.h"
#include "tools/instrument-sim/sim_responder.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

sim::SimulatorOptions streamOptions() {
    sim::SimulatorOptions options;
    options.startTime = 1709593209;
    options.channels = {{1, 100, sim::ChannelPacket::Frame},
                        {2, 500, sim::ChannelPacket::Frame},
                        {3, 20, sim::ChannelPacket::Second}};
    options.multiChannels = {6, 7};
    options.lowRate = true;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_maker <corpus folder>\n");
        return 2;
    }
    const fs::path corpus = argv[1];

    // One second of the stream with garbage before it; chunk sizes 7, 1 and 200 in front.
    sim::PacketSource source(streamOptions());
    std::vector<std::uint8_t> stream;
    source.appendGarbage(13, stream);
    source.appendSecond(1709593209, stream);
    std::vector<std::uint8_t> scannerSeed{3, 6, 0, 199};
    scannerSeed.insert(scannerSeed.end(), stream.begin(), stream.end());
    write(corpus / "frame_scanner" / "sim_second", scannerSeed);

    // Each waveform frame of that second as a packet seed: count, code index, pattern, payload.
    int n = 0;
    for (std::size_t at = 0; at + 10 <= stream.size(); ++at) {
        if (stream[at] != 0xBF || stream[at + 1] != 0x13 || stream[at + 2] != 0x97 || stream[at + 3] != 0x74)
            continue;
        const std::uint16_t code = static_cast<std::uint16_t>(stream[at + 4] | (stream[at + 5] << 8));
        const std::size_t length = stream[at + 6] | (stream[at + 7] << 8);
        if (!formats::isWaveformPacket(code) || at + 8 + length > stream.size()) continue;
        const std::uint8_t kind = code == formats::kLowRatePacket        ? 0
                                  : code == formats::kSecondPacket       ? 1
                                  : code == formats::kMultiChannelPacket ? 2
                                                                         : 3;
        const int count = code == formats::kFramePacket ? 20 : 100;
        std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(count - 1), 0, kind, 0};
        seed.insert(seed.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + length - 2));
        write(corpus / "waveform_packet" / ("sim_packet_" + std::to_string(n++)), seed);
        if (n == 12) break;
    }

    // The answer to every query: 255, the code, then L, payload and CRC (the frame after its code).
    sim::InstrumentResponder responder;
    for (const monitor::FrameCodeInfo& info : monitor::kFrameCodes) {
        if (info.codeClass != monitor::CodeClass::Query) continue;
        const std::vector<std::uint8_t> argument(info.length >= 2 ? info.length - 2U : 0U, 0);
        for (const std::vector<std::uint8_t>& frame : responder.respond(info.code, argument).frames) {
            if (frame.size() < 10) continue;
            std::vector<std::uint8_t> seed{255, frame[4], frame[5]};
            seed.insert(seed.end(), frame.begin() + 6, frame.end());
            char name[32];
            std::snprintf(name, sizeof name, "reply_%02X%02X", frame[5], frame[4]);
            write(corpus / "reply_render" / name, seed);
        }
    }

    // Recorder files for the converters: a kind byte (1 continuous record, 2 instrument event
    // file), then the file; and a packet on its own (kind 0, rate code 100 -> 5, 3 channels).
    testsupport::CtnFileSpec ctn;
    ctn.rate = 10;
    ctn.packetCount = 3;
    std::vector<std::uint8_t> ctnFile = testsupport::ctnHead(ctn);
    std::vector<std::uint8_t> firstPacket;
    for (int k = 0; k < 3; ++k) {
        testsupport::CtnPacketSpec packet;
        packet.time = ctn.startTime + k;
        for (int c = 0; c < 3; ++c) packet.samples.push_back(std::vector<std::int32_t>(10, 100 * c + k));
        const auto bytes = testsupport::ctnPacket(packet);
        if (k == 0) firstPacket = bytes;
        testsupport::append(ctnFile, bytes);
    }
    std::vector<std::uint8_t> ctnSeed{1};
    testsupport::append(ctnSeed, ctnFile);
    write(corpus / "recorder_convert" / "ctn_3s", ctnSeed);
    std::vector<std::uint8_t> packetSeed{0, 9, 2};
    testsupport::append(packetSeed, firstPacket);
    write(corpus / "recorder_convert" / "ctn_packet", packetSeed);
    for (const char* type : {"TEP_KLSMA", "TEP_KLSMA2", "TEP_KLSMAR"}) {
        testsupport::InstrumentEventSpec event;
        event.type = type;
        event.rate = 10;
        event.lastSecond = event.firstSecond + 2;
        std::vector<std::uint8_t> seed{2};
        testsupport::append(seed, testsupport::instrumentEventHead(event));
        for (std::int32_t t = event.firstSecond; t <= event.lastSecond; ++t) {
            testsupport::append(seed,
                                testsupport::instrumentEventRecord(t, std::vector<std::int32_t>(30, t % 97)));
        }
        write(corpus / "recorder_convert" / (std::string("event_") + type), seed);
    }
    return 0;
}
