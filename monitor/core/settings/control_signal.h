// Seismometer control signals: the control word, its waveform text, the preview's geometry and
// the signal template files "cfg/senssig_<n>.cfg".
//
// A control word holds the start delay in bits 1..7 (s), the first pulse width in bits 24..28
// (s), the waveform in bits 23 (first step) down to 14 (last step) and the action's tag in bits
// 29..31 (unlock 0, lock 2, zero 4, calibrate 6, stop calibrating 7); the other bits are 0.
//
// A template file holds a first line that is not read, then five lines "<label> <hex word>" in
// the order zero, lock, unlock, calibrate, stop calibrating (GBK, CR LF or LF). A file is taken
// whole or not at all: a short file, a line with another number of words, a word that is not
// hexadecimal or does not fit 32 bits is refused. The program only reads these files.
// Plain functions; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace monitor {

enum class SignalAction { Unlock = 0, Lock, Zero, Calibrate, StopCalibrating };
inline constexpr int kSignalActionCount = 5;
inline constexpr int kWaveformSteps = 10;
inline constexpr std::int32_t kMaxStartDelay = 127;
inline constexpr std::int32_t kMaxPulseWidth = 31;

// The words of the five actions, indexed by SignalAction.
using SignalWords = std::array<std::uint32_t, kSignalActionCount>;

std::uint32_t signalActionTag(SignalAction action);

struct SignalGroupValues {
    std::int32_t startDelay = 0;  // s, 0..127
    std::int32_t pulseWidth = 0;  // s, 0..31
    std::uint16_t pattern = 0;    // 10 bits, bit 9 the first step
};

// The word of `action`; each field is cut to its width.
std::uint32_t packControlWord(SignalAction action, const SignalGroupValues& values);
SignalGroupValues unpackControlWord(std::uint32_t word);

// The waveform text of a pattern: ten "1" or "0", the first step first.
std::string waveformText(std::uint16_t pattern);
// The pattern of a waveform text: from its last character backwards, the last is bit 0, at most
// ten characters; a "1" sets its bit, any other character leaves it 0.
std::uint16_t parseWaveform(std::string_view text);
// The ten levels of a pattern (1 high), the first step first.
std::array<int, kWaveformSteps> waveformLevels(std::uint16_t pattern);

// The preview's square wave in a client area of `width` x `height` pixels: 20 points from the
// first step's start to the last step's end, high at y 5, low at y height - 5, steps starting
// at x 2 + k * (width - 4) / 10 (integer divisions).
struct PreviewPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PreviewPoint&, const PreviewPoint&) = default;
};
std::array<PreviewPoint, 2 * kWaveformSteps> previewPolyline(std::uint16_t pattern, int width, int height);

// ---- Signal models and template files ----------------------------------------------------------

inline constexpr int kSignalModelCount = 6;
inline constexpr int kCustomSignalModel = 2;
inline constexpr int kSignalTemplateCount = 4;  // files 0 (custom) .. 3
// The text string of each model (list order).
inline constexpr int kSignalModelStrings[kSignalModelCount] = {438, 439, 443, 440, 441, 442};

// The model shown for a cached control mode: 0 for mode 0, 1 for mode 2, else -1 (identify by
// the template files).
int signalModelOfMode(std::int32_t controlMode);
// The kind of control the frame sends for a model: 0 for model 0, 2 for model 1, 1 otherwise.
std::uint16_t controlKindOfModel(int model);
// The template file of a model 2..5 (file model − 2); -1 for the others.
int signalTemplateOfModel(int model);

std::filesystem::path signalTemplatePath(const std::filesystem::path& appFolder, int file);

// A template file is a few lines; anything beyond this is not one.
inline constexpr std::size_t kMaxSignalTemplateBytes = 4096;

enum class SignalTemplateStatus { Read, Missing, Malformed };

struct SignalTemplateResult {
    SignalTemplateStatus status = SignalTemplateStatus::Missing;
    SignalWords words{};  // by action, valid when Read
};

SignalTemplateResult parseSignalTemplate(std::string_view content);
SignalTemplateResult readSignalTemplate(const std::filesystem::path& file);

}  // namespace monitor
