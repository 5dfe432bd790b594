// A SAC binary file (the seismological analysis format's public layout, header version 6),
// little-endian: a 632-byte header of 70 floats, 40 integers (words 105..109 are logicals) and
// 24 eight-byte text slots (the event name, the second slot, is 16 bytes wide), then the samples
// as 32-bit floats. Undefined values are -12345.0, -12345 and "-12345  ".
//
// SacFileWriter writes one evenly spaced time series front to back: the samples as they come,
// then the header with the count, the extremes and the mean. The file is written aside
// (RandomAccessFile::createAside) and takes its name only at commit(); a writer that goes
// without a commit removes it, and the name keeps what it held. Move-only; one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file/random_access_file.h"

namespace ftptool {

inline constexpr std::size_t kSacHeaderBytes = 632;
inline constexpr float kSacUndefinedFloat = -12345.0f;
inline constexpr std::int32_t kSacUndefinedInt = -12345;
inline constexpr std::int32_t kSacHeaderVersion = 6;

// Word numbers of the header fields the writer fills (floats 0..69, integers 70..109).
enum SacWord : int {
    kSacDelta = 0,
    kSacDepMin = 1,
    kSacDepMax = 2,
    kSacB = 5,
    kSacE = 6,
    kSacStla = 31,
    kSacStlo = 32,
    kSacStel = 33,
    kSacDepMen = 56,
    kSacCmpAz = 57,
    kSacCmpInc = 58,
    kSacNzYear = 70,
    kSacNzJDay = 71,
    kSacNzHour = 72,
    kSacNzMin = 73,
    kSacNzSec = 74,
    kSacNzMsec = 75,
    kSacNvhdr = 76,
    kSacNpts = 79,
    kSacIfType = 85,
    kSacIDep = 86,
    kSacIzType = 87,
    kSacLeven = 105,
    kSacLpspol = 106,
    kSacLovrok = 107,
    kSacLcalda = 108,
};
// Byte offsets of the text slots used.
inline constexpr std::size_t kSacKstnm = 440;   // 8 bytes
inline constexpr std::size_t kSacKevnm = 448;   // 16 bytes
inline constexpr std::size_t kSacKcmpnm = 600;  // 8 bytes
// Enumerated values.
inline constexpr std::int32_t kSacITime = 1;  // IFTYPE: time series
inline constexpr std::int32_t kSacIUnkn = 5;  // IDEP: unknown units
inline constexpr std::int32_t kSacIB = 9;     // IZTYPE: reference time is the begin time

// What a trace's header says besides its samples.
struct SacTraceInfo {
    float delta = 1.0f;          // seconds between samples
    std::int64_t startTime = 0;  // UTC seconds of the first sample
    float stationLatitude = kSacUndefinedFloat;
    float stationLongitude = kSacUndefinedFloat;
    float stationElevation = kSacUndefinedFloat;
    std::string station;    // 8-bit text, at most 8 bytes are kept
    std::string component;  // 8-bit text, at most 8 bytes are kept
    std::optional<float> componentAzimuth;
    std::optional<float> componentIncidence;
};

// The header bytes of a trace of `count` samples with these extremes and mean.
std::array<std::uint8_t, kSacHeaderBytes> encodeSacHeader(const SacTraceInfo& info, std::int32_t count,
                                                          float minimum, float maximum, float mean);

class SacFileWriter {
  public:
    // Starts the file `name` in `folder`, aside.
    file::FileStatus create(const file::OpenFolder& folder, const std::string& name);
    // Appends samples (counts, stored as floats: exact up to 2^24).
    file::FileStatus append(std::span<const std::int32_t> samples);
    // Writes the header and makes the file durable, still aside.
    file::FileStatus finish(const SacTraceInfo& info);
    // After finish: the file takes its name (a failure removes it).
    file::FileStatus commit() { return file_.commit(); }
    const std::filesystem::path& path() const { return file_.path(); }

  private:
    file::FileStatus flush();

    file::RandomAccessFile file_;
    std::vector<std::uint8_t> pending_;
    std::uint64_t written_ = 0;
    std::int64_t count_ = 0;
    double sum_ = 0.0;
    float minimum_ = 0.0f;
    float maximum_ = 0.0f;
};

}  // namespace ftptool
