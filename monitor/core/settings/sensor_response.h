// A seismometer's instrument response as the sensor response dialog (171, 0xA002) edits it: three
// sensitivities, the normalisation, up to 25 poles and 25 zeros, damping and natural frequency of
// the three components; the factory templates it can load; the frame it sends.
//
// Counts are kept within the 25 slots everywhere: the cache's counts are clamped on reading, a
// file with more is refused (sensor_response_file.h), and the dialog refuses larger edits.
// Components 1, 2, 3 are the vertical, east-west and north-south ones.
// Pure functions and constants; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/core/params/device_param_cache.h"
#include "protocol/reply_payloads.h"

namespace monitor {

using PoleZero = std::array<float, 2>;  // real, imaginary
using PoleZeroList = std::array<PoleZero, kMaxResponsePolesZeros>;

struct SensorResponse {
    std::array<float, 3> sensitivity{};  // cnt/gal
    double normalisation = 0.0;
    int poleCount = 0;  // 0..25 once read from the cache or a file
    int zeroCount = 0;
    PoleZeroList poles{};  // slots after the count are zero
    PoleZeroList zeros{};
    std::array<float, 3> damping{0.7F, 0.7F, 0.7F};
    std::array<float, 3> naturalFrequency{};  // Hz

    friend bool operator==(const SensorResponse&, const SensorResponse&) = default;
};

// The response the instrument last reported for `sensor`: the reply kept in its `response`
// block (payload at offset 4 of the block), counts limited to 0..25 and only that many poles and
// zeros taken.
SensorResponse responseFromCache(const SensorParamRecord& sensor);

// Both counts above 0 and all ten scalar values above 0 (sending or saving needs that).
bool responseComplete(const SensorResponse& response);

// The 0xA002 payload: sensor number 0, the normalisation rounded to single precision, the counts,
// the first `count` poles and zeros (at most 25; slots after them zero).
ResponseReply responseSetting(const SensorResponse& response);

// ---- Templates ----

inline constexpr int kResponseTemplateCount = 22;

struct ResponseTemplate {
    std::string_view text;  // the combo's text
    std::string_view file;  // the file name under "cfg"
};

// Template `number` (0..21); the combo lists them in this order.
const ResponseTemplate& responseTemplate(int number);
// The template for a sensor of model `modelText` at `currentRate` samples per second: the first
// known model name that occurs in the text decides, the 50 Hz variant at 50 samples per second,
// else the 100 Hz one; -1 when no name occurs.
int responseTemplateFor(std::string_view modelText, int currentRate);

// ---- Grid cells ----

// `value` in single precision; a finite value beyond the float range saturates to the largest float.
float toSingle(double value);

// A grid cell's text as a value: leading blanks skipped, then the longest prefix that reads as a
// decimal number in the C locale; 0 when none does (an empty or a non-numeric cell).
double leadingNumber(std::string_view text);
// A pole or zero part as its grid cell shows it: every digit the float needs and no more, so that
// the text reads back as the same float ("-3.7018428", "1e-05").
std::string poleZeroText(float value);

}  // namespace monitor
