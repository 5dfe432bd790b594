// Helpers of the reply-renderer tests: a recording double of the renderers' effects, frames
// built from the reply layouts, and a comparison of the document fields.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/replies/reply_effects.h"
#include "monitor/core/replies/reply_renderer.h"
#include "platform/text/printf_format.h"
#include "protocol/instrument_frame.h"
#include "protocol/reply_payloads.h"
#include "support/comma_locale.h"

namespace monitor::testing {

// Records every effect as one line, in order. Local time is UTC, so that texts do not depend on
// the machine's time zone.
class RecordingEffects : public ReplyEffects {
  public:
    std::vector<std::string> calls;  // "box 118", "ask 109", "restart", "voltages 12.300 ..."
    std::vector<ReplyProblem> problems;
    std::vector<std::string> names = {"垂直", "东西", "北南"};
    bool answerYes = false;

    void showMessage(int stringId, std::string_view text) override {
        calls.push_back("box " + std::to_string(stringId));
        boxTexts.emplace_back(text);
    }
    bool askYesNo(int stringId, std::string_view text) override {
        calls.push_back("ask " + std::to_string(stringId));
        boxTexts.emplace_back(text);
        return answerYes;
    }
    void sendRestart() override { calls.push_back("restart"); }
    void showVoltages(float a, float b, float c, float d) override {
        calls.push_back("voltages " + fixed3(a) + " " + fixed3(b) + " " + fixed3(c) + " " + fixed3(d));
    }
    void showTemperature(float t) override { calls.push_back("temperature " + fixed3(t)); }
    void showTimeErrors(float clock, float frequency, bool valid) override {
        calls.push_back("time errors " + fixed3(clock) + " " + fixed3(frequency) +
                        (valid ? " shown" : " hidden"));
    }
    void showStorage(float total, float free) override {
        calls.push_back("storage " + fixed3(total) + " " + fixed3(free));
    }
    std::vector<std::string> channelNames(std::size_t count) override {
        std::vector<std::string> out(
            names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min(count, names.size())));
        return out;
    }
    std::optional<LocalDateTime> localTime(std::int64_t seconds) override {
        const auto t = static_cast<std::time_t>(seconds);
        std::tm parts{};
        if (gmtime_r(&t, &parts) == nullptr) return std::nullopt;
        return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                             parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    }
    void replyProblem(const ReplyProblem& problem) override { problems.push_back(problem); }

    std::vector<std::string> boxTexts;

    bool hasProblem(ReplyProblemKind kind) const {
        for (const auto& p : problems) {
            if (p.kind == kind) return true;
        }
        return false;
    }

    static std::string fixed3(float v) { return *text::formatPrintf("%.3f", {v}); }
};

// The frame from its code field on, as the reply ring holds it (the sync bytes dropped).
inline std::vector<std::uint8_t> fromCodeField(const std::vector<std::uint8_t>& wholeFrame) {
    return {wholeFrame.begin() + static_cast<std::ptrdiff_t>(kFrameSyncSize), wholeFrame.end()};
}

// A reply frame from its code field on, carrying `value`'s layout under `code`.
template <typename T>
std::vector<std::uint8_t> replyBytes(const T& value, std::uint16_t code = T::kCode) {
    return fromCodeField(replyFrame(value, code));
}

// A reply frame from its code field on with this raw payload.
inline std::vector<std::uint8_t> rawReply(std::uint16_t code, std::span<const std::uint8_t> payload) {
    return fromCodeField(InstrumentFrame::build(code, payload));
}

// Fixed point of a degree value in the wire's 1/3,600,000 degree.
constexpr std::int32_t milliArcSeconds(double degrees) {
    return static_cast<std::int32_t>(degrees * 3600000.0 + (degrees >= 0 ? 0.5 : -0.5));
}

// One render with its own copy of the bytes in an allocation of exactly their size, so that
// AddressSanitizer catches any read past the frame.
inline std::string renderExact(DeviceParamCache& cache, DocumentParamFields& fields,
                               std::span<const std::uint8_t> frame, ReplyEffects& effects) {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[frame.size() == 0 ? 1 : frame.size()]);
    std::copy(frame.begin(), frame.end(), exact.get());
    return RenderReply(cache, fields, std::span<const std::uint8_t>(exact.get(), frame.size()), effects);
}

// The document fields compared one by one (the struct has no comparison of its own).
inline void expectSameDocumentFields(const DocumentParamFields& a, const DocumentParamFields& b) {
    EXPECT_EQ(a.restartFlag, b.restartFlag);
    EXPECT_EQ(a.gpsReady, b.gpsReady);
    EXPECT_EQ(a.gpsRequestLatitude, b.gpsRequestLatitude);
    EXPECT_EQ(a.gpsRequestLongitude, b.gpsRequestLongitude);
    EXPECT_EQ(a.gpsRequestElevation, b.gpsRequestElevation);
    EXPECT_EQ(a.statusDisplayOn, b.statusDisplayOn);
    EXPECT_EQ(a.eventRecordEnabled, b.eventRecordEnabled);
    EXPECT_EQ(a.eventPreSeconds, b.eventPreSeconds);
    EXPECT_EQ(a.eventPostSeconds, b.eventPostSeconds);
    EXPECT_EQ(a.eventFileCount, b.eventFileCount);
    EXPECT_EQ(a.zeroAdjustPending, b.zeroAdjustPending);
    EXPECT_EQ(a.timeSyncState, b.timeSyncState);
}

using testsupport::ScopedCommaLocale;

// A fixture with a fresh document state and a recording effects double. Every test fails when a
// format did not fit its arguments.
class ReplyRenderTest : public ::testing::Test {
  protected:
    DeviceParamCache cache;
    DocumentParamFields fields;
    RecordingEffects effects;

    void SetUp() override { cache.resetForNewDocument(); }
    void TearDown() override { EXPECT_FALSE(effects.hasProblem(ReplyProblemKind::FormatMismatch)); }

    std::string render(const std::vector<std::uint8_t>& codeFieldOn) {
        return renderExact(cache, fields, codeFieldOn, effects);
    }
    template <typename T>
    std::string render(const T& value, std::uint16_t code = T::kCode) {
        return render(replyBytes(value, code));
    }
};

}  // namespace monitor::testing
