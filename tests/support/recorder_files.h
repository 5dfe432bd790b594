// Builders of the recorder's own files for tests and benchmarks: continuous-record files
// ("KOVRA" head and packets of compressed samples) and instrument event files ("TEP_KLSMA"
// heads and plain records), written from the layouts field by field, with known samples.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sample_coding.h"

namespace testsupport {

// Little-endian bytes appended or put at an offset.
class RawBytes {
  public:
    explicit RawBytes(std::size_t size = 0) : bytes_(size, 0) {}
    RawBytes& i16(std::size_t at, std::int16_t v) { return put(at, static_cast<std::uint16_t>(v), 2); }
    RawBytes& i32(std::size_t at, std::int32_t v) { return put(at, static_cast<std::uint32_t>(v), 4); }
    RawBytes& u32(std::size_t at, std::uint32_t v) { return put(at, v, 4); }
    RawBytes& f32(std::size_t at, float v) { return put(at, std::bit_cast<std::uint32_t>(v), 4); }
    RawBytes& text(std::size_t at, std::string_view s) {
        std::copy(s.begin(), s.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
        return *this;
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

  private:
    RawBytes& put(std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes_.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// ---- continuous-record files ------------------------------------------------------------------

struct CtnChannelSpec {
    std::string name = "BHZ";
    float factor = 1000.0f;
    std::int32_t word52 = 7;
    float normalisation = 1.5f;
    int count1 = 0;  // entries of the first response list (filled with numbered bytes)
    int count2 = 0;
};

struct CtnFileSpec {
    std::int32_t startTime = 1700000000;
    std::int32_t packetCount = 0;  // as stored (< 1 means 3600)
    std::string siteName = "SITE";
    std::int32_t stationNumber = 4711;
    std::string stationCode = "ABC";
    std::string instrument = "REC-24";
    std::int16_t sampleWidth = 24;
    float valueA = 2.5f;
    std::int32_t rate = 100;
    std::int32_t channels = 3;
    float latitude = 39.9f;
    float longitude = 116.4f;
    float elevation = 43.5f;
    std::string textI = "TXTI";
    std::int32_t valueJ = 77;
    std::vector<CtnChannelSpec> channelSpecs;  // empty: default specs named BHZ/BHE/BHN
};

// The head: file header, station header, channel records and the 240 skipped bytes.
inline std::vector<std::uint8_t> ctnHead(const CtnFileSpec& spec) {
    const std::size_t channels = static_cast<std::size_t>(std::clamp(spec.channels, 0, 3));
    RawBytes b(24 + 128 + channels * 568 + 240);
    b.text(0, "KOVRA").i32(16, spec.startTime).i32(20, spec.packetCount);
    const std::size_t st = 24;
    b.text(st + 0, spec.siteName).i32(st + 8, spec.stationNumber).text(st + 28, spec.stationCode);
    b.text(st + 32, spec.instrument).i16(st + 42, spec.sampleWidth).f32(st + 44, spec.valueA);
    b.i32(st + 48, spec.rate).i32(st + 52, spec.channels);
    b.i16(st + 56, 11).text(st + 58, "TEXTC").i16(st + 70, 13).text(st + 72, "TEXTE");
    b.f32(st + 88, spec.latitude).f32(st + 92, spec.longitude).f32(st + 96, spec.elevation);
    b.i16(st + 108, 5)
        .i16(st + 110, 6)
        .i32(st + 112, 8)
        .text(st + 116, spec.textI)
        .i32(st + 124, spec.valueJ);
    for (std::size_t j = 0; j < channels; ++j) {
        CtnChannelSpec c;
        if (j < spec.channelSpecs.size()) {
            c = spec.channelSpecs[j];
        } else {
            c.name = std::string("BH") + "ZEN"[j];
        }
        const std::size_t at = 24 + 128 + j * 568;
        b.text(at, c.name).f32(at + 48, c.factor).i32(at + 52, c.word52).f32(at + 92, c.normalisation);
        b.i32(at + 120, c.count1).i32(at + 124, c.count2);
        const int entries = std::clamp(c.count1, 0, 55) + std::clamp(c.count2, 0, 55);
        for (int e = 0; e < entries * 8 && e < 440; ++e)
            b.bytes()[at + 128 + static_cast<std::size_t>(e)] = static_cast<std::uint8_t>(e + 1);
    }
    return std::move(b.bytes());
}

struct CtnPacketSpec {
    std::int32_t time = 0;
    int seconds = 1;
    int sampleCode = 0;
    std::vector<std::vector<std::int32_t>> samples;  // per channel: rate x seconds samples
    int scheme = -1;                                 // forced scheme, or -1 to let the encoder choose
    std::vector<std::uint8_t> selectors;             // forced selectors (with a scheme)
    std::vector<int> channelSchemes;                 // forced scheme per channel, instead of `scheme`
};

// One packet from its length field on.
inline std::vector<std::uint8_t> ctnPacket(const CtnPacketSpec& spec) {
    std::vector<std::uint8_t> p(14, 0);
    RawBytes head(8);
    head.i32(4, spec.time);
    std::copy(head.bytes().begin(), head.bytes().end(), p.begin());
    p[8] = static_cast<std::uint8_t>((spec.seconds & 0x0F) | (spec.sampleCode << 4));
    std::uint64_t offsets = 0;
    for (std::size_t c = 0; c < spec.samples.size(); ++c) {
        if (c > 0) offsets |= static_cast<std::uint64_t>(p.size() - 14) << (20 * (c - 1));
        const int scheme = c < spec.channelSchemes.size() ? spec.channelSchemes[c] : spec.scheme;
        const formats::EncodeChoice choice{scheme, spec.selectors, formats::SingleSampleSelector::Present};
        if (formats::encodeSamples(spec.samples[c], p, choice) != formats::CodingError::None)
            throw std::runtime_error("the samples do not code with the chosen scheme");
    }
    for (int i = 0; i < 5; ++i)
        p[9 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offsets >> (8 * i));
    RawBytes length(4);
    length.i32(0, static_cast<std::int32_t>(p.size() - 4));
    std::copy(length.bytes().begin(), length.bytes().end(), p.begin());
    return p;
}

// `count` samples of a random walk whose differences fill the widths that `scheme` gives with
// `selectors` (one per group; group g uses selectors[g]), staying inside 32 bits. For the raw
// scheme the values are random 32-bit numbers.
inline std::vector<std::int32_t> walkFor(int scheme, const std::vector<std::uint8_t>& selectors, int count,
                                         std::mt19937& rng) {
    std::vector<std::int32_t> out;
    std::uniform_int_distribution<std::int32_t> any;
    out.push_back(scheme == formats::kRawScheme ? any(rng) : any(rng) / 4);
    for (int j = 1; j < count; ++j) {
        const int width = formats::sampleWidth(scheme, selectors[static_cast<std::size_t>(j / 10)]);
        if (scheme == formats::kRawScheme) {
            out.push_back(any(rng));
            continue;
        }
        const std::int64_t half = std::int64_t{1} << (width - 1);
        std::uniform_int_distribution<std::int64_t> diff(-half, half - 1);
        std::int64_t d = diff(rng);
        if (j == 1 || j % 10 == 0) d = rng() % 2 ? half - 1 : -half;  // each group reaches its width's edge
        std::int64_t next = std::int64_t{out.back()} + d;
        if (next > INT32_MAX || next < INT32_MIN) next = std::int64_t{out.back()} + (d > 0 ? -d : half - 1);
        out.push_back(static_cast<std::int32_t>(next));
    }
    return out;
}

// ---- instrument event files -----------------------------------------------------------------

struct InstrumentEventSpec {
    std::string type = "TEP_KLSMA";
    std::int32_t stationNumber = 815;
    std::string stationCode = "STCODE12";  // all 8 bytes
    std::int32_t rate = 100;
    std::int32_t channels = 3;
    std::int32_t firstSecond = 1700000100;
    std::int32_t lastSecond = 1700000109;
    float valueA = 3.25f;
    std::array<float, 3> a{100.0f, 200.0f, 300.0f};
    std::array<std::uint32_t, 3> b{0xB0, 0xB1, 0xB2};
    std::array<std::uint32_t, 3> c{0xC0, 0xC1, 0xC2};
};

inline std::vector<std::uint8_t> instrumentEventHead(const InstrumentEventSpec& spec) {
    const bool two = spec.type.size() == 10 && (spec.type[9] == '2');
    RawBytes b(two ? 104 : 92);
    b.text(0, spec.type).i32(16, spec.stationNumber).text(20, spec.stationCode.substr(0, 8));
    b.i32(28, spec.rate).i32(32, spec.channels).i32(36, spec.firstSecond).i32(40, spec.lastSecond);
    b.f32(52, spec.valueA);
    for (std::size_t k = 0; k < 3; ++k) {
        b.f32(56 + 12 * k, spec.a[k]).u32(60 + 12 * k, spec.b[k]).u32(64 + 12 * k, spec.c[k]);
    }
    if (two) b.text(92, "EXTRAEXTRA12");
    return std::move(b.bytes());
}

// One record: the time, then rate x channels samples channel after channel.
inline std::vector<std::uint8_t> instrumentEventRecord(std::int32_t time,
                                                       const std::vector<std::int32_t>& samples) {
    RawBytes b(4 + 4 * samples.size());
    b.i32(0, time);
    for (std::size_t i = 0; i < samples.size(); ++i) b.i32(4 + 4 * i, samples[i]);
    return std::move(b.bytes());
}

inline void append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace testsupport
