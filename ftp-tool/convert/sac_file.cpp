/*
 * Builds a SAC file from back to front: samples go out first, behind a gap left for the header,
 * and finish() fills the gap once the totals are known. append() converts samples into pending_
 * and updates the count, sum and extremes; flush() moves pending_ to the file at written_.
 * encodeSacHeader() starts from a header full of undefined values and overwrites what the trace
 * knows. The calls must run create(), append() as often as needed, finish(), then commit().
 */
#include "ftp-tool/convert/sac_file.h"

#include <algorithm>
#include <bit>
#include <ctime>
#include <limits>

namespace ftptool {
namespace {

constexpr std::size_t kFloatWords = 70;
constexpr std::size_t kIntWords = 40;
// The 110 number words of 4 bytes end here; the 24 text slots of 8 bytes fill the rest up to 632.
constexpr std::size_t kTextStart = 440;
constexpr std::size_t kFlushBytes = 256 * 1024;

// Stores the low byte first whatever the host's byte order: 1.0f, with bits 0x3F800000, becomes 00
// 00 80 3F.
void putU32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

class HeaderBytes {
  public:
    HeaderBytes() {
        for (std::size_t w = 0; w < kFloatWords; ++w) setFloat(static_cast<int>(w), kSacUndefinedFloat);
        for (std::size_t w = kFloatWords; w < kFloatWords + kIntWords; ++w)
            setInt(static_cast<int>(w), kSacUndefinedInt);
        // Must follow the integer loop, which has just set these words to -12345.
        for (int w = kSacLeven; w <= 109; ++w) setInt(w, 0);  // logicals: false
        for (std::size_t at = kTextStart; at < kSacHeaderBytes; at += 8) setText(at, "-12345", 8);
        // The slot loop put "-12345" into both halves of this wide slot; writing it at full width
        // blanks the second half.
        setText(kSacKevnm, "-12345", 16);
    }
    // Word numbers count from the start of the header, so word 70 lies at byte 280. The range is
    // not checked.
    void setFloat(int word, float v) { putU32(bytes_.data() + 4 * word, std::bit_cast<std::uint32_t>(v)); }
    void setInt(int word, std::int32_t v) { putU32(bytes_.data() + 4 * word, static_cast<std::uint32_t>(v)); }
    // A text slot: the text cut to the width, padded with blanks.
    void setText(std::size_t at, std::string_view text, std::size_t width) {
        std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), width, std::uint8_t{' '});
        // No NUL is added: "UD" becomes two letters and six blanks, and a name of eight bytes
        // fills its slot.
        std::copy_n(text.begin(), std::min(text.size(), width),
                    bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const std::array<std::uint8_t, kSacHeaderBytes>& bytes() const { return bytes_; }

  private:
    std::array<std::uint8_t, kSacHeaderBytes> bytes_{};
};

}  // namespace

std::array<std::uint8_t, kSacHeaderBytes> encodeSacHeader(const SacTraceInfo& info, std::int32_t count,
                                                          float minimum, float maximum, float mean) {
    HeaderBytes h;
    h.setFloat(kSacDelta, info.delta);
    h.setFloat(kSacDepMin, minimum);
    h.setFloat(kSacDepMax, maximum);
    h.setFloat(kSacDepMen, mean);
    h.setFloat(kSacB, 0.0f);
    // The time of the last sample, not the trace's length: 3000 samples at 0.01 s end at 29.99.
    h.setFloat(kSacE, count > 0 ? static_cast<float>(count - 1) * info.delta : 0.0f);
    h.setFloat(kSacStla, info.stationLatitude);
    h.setFloat(kSacStlo, info.stationLongitude);
    h.setFloat(kSacStel, info.stationElevation);
    if (info.componentAzimuth) h.setFloat(kSacCmpAz, *info.componentAzimuth);
    if (info.componentIncidence) h.setFloat(kSacCmpInc, *info.componentIncidence);

    const std::time_t when = static_cast<std::time_t>(info.startTime);
    std::tm utc{};
    // A time whose year does not fit in tm gives null, and the date words then stay undefined.
    if (::gmtime_r(&when, &utc) != nullptr) {
        h.setInt(kSacNzYear, utc.tm_year + 1900);
        // SAC counts days of the year from 1, tm_yday from 0: 1 February is 31 there and 32 here.
        h.setInt(kSacNzJDay, utc.tm_yday + 1);
        h.setInt(kSacNzHour, utc.tm_hour);
        h.setInt(kSacNzMin, utc.tm_min);
        h.setInt(kSacNzSec, utc.tm_sec);
        h.setInt(kSacNzMsec, 0);
    }
    h.setInt(kSacNvhdr, kSacHeaderVersion);
    h.setInt(kSacNpts, count);
    h.setInt(kSacIfType, kSacITime);
    h.setInt(kSacIDep, kSacIUnkn);
    // Goes with the begin time of 0 set above: the date words name the moment of the first sample.
    h.setInt(kSacIzType, kSacIB);
    h.setInt(kSacLeven, 1);
    h.setInt(kSacLpspol, 1);
    h.setInt(kSacLovrok, 1);
    h.setInt(kSacLcalda, 1);
    h.setText(kSacKstnm, info.station, 8);
    h.setText(kSacKcmpnm, info.component, 8);
    return h.bytes();
}

file::FileStatus SacFileWriter::create(const file::OpenFolder& folder, const std::string& name) {
    pending_.clear();
    written_ = kSacHeaderBytes;  // the samples follow the header, which is written last
    count_ = 0;
    sum_ = 0.0;
    minimum_ = maximum_ = 0.0f;
    return file_.createAside(folder, name);
}

file::FileStatus SacFileWriter::append(std::span<const std::int32_t> samples) {
    if (samples.empty()) return {};
    // Without this start value, a series lying wholly above zero would keep the 0 from create() as
    // its minimum.
    if (count_ == 0) minimum_ = maximum_ = static_cast<float>(samples[0]);
    const std::size_t at = pending_.size();
    pending_.resize(at + 4 * samples.size());
    std::uint8_t* out = pending_.data() + at;
    for (const std::int32_t s : samples) {
        // The extremes are taken from the rounded float, so they match the stored samples:
        // 16777217 is stored as 16777216. The sum uses the integer.
        const auto v = static_cast<float>(s);
        minimum_ = std::min(minimum_, v);
        maximum_ = std::max(maximum_, v);
        sum_ += s;
        putU32(out, std::bit_cast<std::uint32_t>(v));
        out += 4;
    }
    count_ += static_cast<std::int64_t>(samples.size());
    return pending_.size() >= kFlushBytes ? flush() : file::FileStatus{};
}

file::FileStatus SacFileWriter::flush() {
    if (pending_.empty()) return {};
    auto status = file_.writeAt(written_, pending_);
    // Position and buffer move on together and after success alone, so sample n lands at byte 632
    // + 4n.
    if (status) {
        written_ += pending_.size();
        pending_.clear();
    }
    return status;
}

file::FileStatus SacFileWriter::finish(const SacTraceInfo& info) {
    auto status = flush();
    if (status) {
        // The header holds the count as a signed 32-bit number, so this test must precede the cast
        // below.
        if (count_ > std::numeric_limits<std::int32_t>::max()) {
            status.ok = false;
            status.detail = file_.path().string() + ": too many samples for one SAC file";
        } else {
            const float mean = count_ > 0 ? static_cast<float>(sum_ / static_cast<double>(count_)) : 0.0f;
            status = file_.writeAt(
                0, encodeSacHeader(info, static_cast<std::int32_t>(count_), minimum_, maximum_, mean));
        }
    }
    // The sync covers samples and header together, so commit() gives the name to a file already on
    // the disk.
    if (status) status = file_.sync();
    if (!status) file_.close();
    return status;
}

}  // namespace ftptool
