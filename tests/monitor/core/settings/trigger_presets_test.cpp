// The trigger preset files: the shipped ones, good and hostile lines, and matching a cached
// trigger against a preset.
#include "monitor/core/settings/trigger_presets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

using monitor::PresetStatus;
using monitor::TriggerPreset;

// Ten lines, one value each, in the order the parser expects. Position decides what a value means,
// since a changed label is still read. The rows below replace lines by index, so reordering this
// list breaks them.
const std::vector<std::string> kGoodLines = {
    "LEVEL 3",  "LTA 60.0", "STA 0.5",  "VERIFY 1.5", "END 5.0",
    "TRIG 4.0", "VTHR 2.0", "ETHR 1.5", "MAX 300",    "FILTER 2",
};

TEST(TriggerPresets, TheShippedFilesAreWholeAndTheNormalLevelIsTheUsualTrigger) {
    for (int level = 0; level < monitor::kPresetLevelCount; ++level) {
        SCOPED_TRACE(level);
        // Levels count from 0 while file numbers count from 1, so level 3 belongs to rate4.cfg.
        const monitor::PresetFile file = monitor::readTriggerPreset(PROJECT_SOURCE_DIR, level);
        ASSERT_EQ(file.status, PresetStatus::Read);
        EXPECT_EQ(file.preset.fileNumber, level + 1);
    }
    // Level 2 is file number 3, which is why the expected preset starts with 3. The other nine
    // values follow in the order of the file's lines.
    const TriggerPreset normal = monitor::readTriggerPreset(PROJECT_SOURCE_DIR, 2).preset;
    EXPECT_EQ(normal, (TriggerPreset{3, 60.0F, 0.5F, 1.5F, 5.0F, 4.0F, 2.0F, 1.5F, 300, 2}));
    EXPECT_EQ(monitor::triggerPresetPath("/app", 3), std::filesystem::path("/app/cfg/rate4.cfg"));
}

TEST(TriggerPresets, GoodAndHostileLines) {
    struct Row {
        const char* what;
        std::size_t line;  // 0-based line of kGoodLines to replace; 99 none
        const char* text;
        PresetStatus status;
        int badLine;
    };
    // The upper limits are those of a signed 16-bit field after scaling. A window goes out in
    // tenths, so 3276.8 would be 32768, one too many; a ratio goes out in hundredths, so 327.68
    // fails in the same way. Max length is sent unscaled and must lie within 1 to 32767, the
    // filter within 0 to 7. A negative LEVEL is still accepted, because only its form as a whole
    // number is checked.
    const Row rows[] = {
        {"as written", 99, "", PresetStatus::Read, 0},
        {"tabs and more blanks", 1, "\tLTA \t 60.0  ", PresetStatus::Read, 0},
        {"a GBK label", 0, "\xbc\xec\xb2\xe2 3", PresetStatus::Read, 0},
        {"an exponent", 1, "LTA 6e1", PresetStatus::Read, 0},
        {"a signed whole number", 0, "LEVEL -3", PresetStatus::Read, 0},
        {"the end window at its lowest", 4, "END 0.1", PresetStatus::Read, 0},
        {"no value", 2, "STA", PresetStatus::Broken, 3},
        {"a third field", 2, "STA 0.5 1.0", PresetStatus::Broken, 3},
        {"a label with a blank", 2, "short window 0.5", PresetStatus::Broken, 3},
        {"not a number", 5, "TRIG four", PresetStatus::Broken, 6},
        {"a decimal comma", 5, "TRIG 4,0", PresetStatus::Broken, 6},
        {"a fraction for a whole number", 8, "MAX 300.0", PresetStatus::Broken, 9},
        {"filter 8", 9, "FILTER 8", PresetStatus::Broken, 10},
        {"filter -1", 9, "FILTER -1", PresetStatus::Broken, 10},
        {"max length 0", 8, "MAX 0", PresetStatus::Broken, 9},
        {"max length 32768", 8, "MAX 32768", PresetStatus::Broken, 9},
        {"max length beyond 32 bits", 8, "MAX 99999999999", PresetStatus::Broken, 9},
        {"window 3276.8", 1, "LTA 3276.8", PresetStatus::Broken, 2},
        {"negative window", 2, "STA -0.5", PresetStatus::Broken, 3},
        {"end window 0", 4, "END 0", PresetStatus::Broken, 5},
        {"ratio 327.68", 6, "VTHR 327.68", PresetStatus::Broken, 7},
        {"beyond a float", 7, "ETHR 1e40", PresetStatus::Broken, 8},
        {"nan", 7, "ETHR nan", PresetStatus::Broken, 8},
        {"infinity", 7, "ETHR inf", PresetStatus::Broken, 8},
        {"hexadecimal", 9, "FILTER 0x2", PresetStatus::Broken, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from a fresh copy, so one row's bad line can't reach the next. Index 99
        // lies past the ten lines and leaves them as they are.
        std::vector<std::string> lines = kGoodLines;
        if (r.line < lines.size()) lines[r.line] = r.text;
        const monitor::PresetFile file = monitor::parseTriggerPreset(lines);
        EXPECT_EQ(file.status, r.status);
        EXPECT_EQ(file.badLine, r.badLine);
        if (r.status == PresetStatus::Read) {
            // The filter is the last of the ten values, so finding 2 here shows that the parser
            // kept its place after the altered line.
            EXPECT_EQ(file.preset.filter, 2);
        }
    }

    // Blank lines are skipped and what follows the tenth value is not read; too few lines is a
    // broken file.
    std::vector<std::string> spaced = {"", "   "};
    spaced.insert(spaced.end(), kGoodLines.begin(), kGoodLines.end());
    spaced.push_back("garbage after the end");
    EXPECT_EQ(monitor::parseTriggerPreset(spaced).status, PresetStatus::Read);
    // Without the FILTER line each remaining line is good, so no single line is at fault and the
    // bad line stays 0.
    const std::vector<std::string> nine(kGoodLines.begin(), kGoodLines.end() - 1);
    EXPECT_EQ(monitor::parseTriggerPreset(nine).status, PresetStatus::Broken);
    EXPECT_EQ(monitor::parseTriggerPreset(nine).badLine, 0);
    EXPECT_EQ(monitor::parseTriggerPreset({}).status, PresetStatus::Broken);
}

TEST(TriggerPresets, FilesWithEitherLineEndAndMissingOnes) {
    testsupport::TempFolder app;
    std::filesystem::create_directories(app.path() / "cfg");
    std::string crlf;
    std::string lf;
    for (const std::string& line : kGoodLines) {
        crlf += line + "\r\n";
        lf += line + "\n";
    }
    // Binary mode keeps the line ends as built; a text stream on Windows would turn each LF into
    // CRLF and blur the two cases.
    std::ofstream(app.path() / "cfg" / "rate1.cfg", std::ios::binary) << crlf;
    std::ofstream(app.path() / "cfg" / "rate2.cfg", std::ios::binary)
        << lf.substr(0, lf.size() - 1);  // no last LF
    // The explicit length is needed because building the string from a bare literal would stop at
    // the embedded zero byte. The 17 bytes are the 16 written characters and the literal's own
    // terminator.
    std::ofstream(app.path() / "cfg" / "rate3.cfg", std::ios::binary)
        << std::string("LEVEL 3\n\0LTA 60\n", 17);
    EXPECT_EQ(monitor::readTriggerPreset(app.path(), 0).status, PresetStatus::Read);
    EXPECT_EQ(monitor::readTriggerPreset(app.path(), 1).status, PresetStatus::Read);
    // Both files hold the same ten lines, LEVEL 3 included, so the presets are equal although they
    // were asked for by different levels.
    EXPECT_EQ(monitor::readTriggerPreset(app.path(), 1).preset,
              monitor::readTriggerPreset(app.path(), 0).preset);
    EXPECT_EQ(monitor::readTriggerPreset(app.path(), 2).status, PresetStatus::Broken);
    // No rate4.cfg exists in the folder yet, and a file that is absent is told apart from one with
    // bad content.
    EXPECT_EQ(monitor::readTriggerPreset(app.path(), 3).status, PresetStatus::CannotOpen);
    // A name in the wrong case is another file.
    std::ofstream(app.path() / "cfg" / "RATE4.cfg", std::ios::binary) << crlf;
    EXPECT_EQ(monitor::readTriggerPreset(app.path(), 3).status, PresetStatus::CannotOpen);
}

TEST(TriggerPresets, ACachedTriggerMatchesThePresetItWasMadeFrom) {
    // 0.53, 1.15 and 0.29 as floats lie slightly below their decimal values. Multiplying by 100
    // and cutting would give 52, 114 and 28, so these numbers reveal any scaling that doesn't
    // start from the value as shown.
    TriggerPreset preset{2, 60.0F, 0.5F, 1.5F, 5.0F, 0.53F, 1.15F, 0.29F, 300, 2};
    monitor::TriggerValues values;
    // The preset holds no method, so it is chosen here. It decides that the thresholds are sent as
    // hundredths.
    values.method = monitor::kMethodStaLta;
    monitor::applyPreset(preset, values);
    const std::optional<monitor::TriggerEntry> sent = monitor::triggerActionEntry(values, 99, 0);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->triggerThreshold, 53);
    EXPECT_EQ(sent->verifyThreshold, 115);
    EXPECT_EQ(sent->endThreshold, 29);
    EXPECT_TRUE(monitor::presetMatches(preset, *sent));

    // One value off in any field: no match.
    const auto off = [&](void (*change)(monitor::TriggerEntry&)) {
        monitor::TriggerEntry e = *sent;
        change(e);
        return monitor::presetMatches(preset, e);
    };
    EXPECT_FALSE(off([](monitor::TriggerEntry& e) { ++e.longWindowTenths; }));
    EXPECT_FALSE(off([](monitor::TriggerEntry& e) { ++e.shortWindowTenths; }));
    EXPECT_FALSE(off([](monitor::TriggerEntry& e) { ++e.verifyWindowTenths; }));
    EXPECT_FALSE(off([](monitor::TriggerEntry& e) { ++e.endWindowTenths; }));
    // One step down makes 53 into 52, the very value that cutting the raw float would give, so the
    // match must not be tolerant of a single hundredth.
    EXPECT_FALSE(off([](monitor::TriggerEntry& e) { --e.triggerThreshold; }));
    EXPECT_FALSE(off([](monitor::TriggerEntry& e) { ++e.verifyThreshold; }));
    EXPECT_FALSE(off([](monitor::TriggerEntry& e) { ++e.endThreshold; }));
    EXPECT_FALSE(off([](monitor::TriggerEntry& e) { ++e.maxTriggerSeconds; }));
    EXPECT_FALSE(off([](monitor::TriggerEntry& e) { e.filterBand = 3; }));
    // What the preset does not hold does not matter.
    EXPECT_TRUE(off([](monitor::TriggerEntry& e) { e.votes[0] = 3; }));
}

}  // namespace
