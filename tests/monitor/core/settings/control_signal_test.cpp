// Control words, waveform texts, the preview's geometry and the signal template files.
#include "monitor/core/settings/control_signal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace {

using monitor::SignalAction;
using monitor::SignalGroupValues;

// One row holds the parts of a control word and the word they pack into. Bits 1..7 hold the delay,
// 14..23 the ten waveform steps, 24..28 the pulse width and 29..31 the action's tag.
struct WordCase {
    SignalAction action;
    std::int32_t delay;
    std::int32_t width;
    const char* waveform;
    std::uint32_t word;
};

TEST(ControlSignal, WordsPackAndUnpackByTable) {
    // First row traced: delay 5 shifted by 1 is 0x0A, pattern 0x280 shifted by 14 is 0xA00000,
    // width 3 shifted by 24 is 0x03000000, and the tag of Unlock is 0. Together they give
    // 0x03A0000A. Delay 127 and width 31 fill their fields completely, so an overlap with a
    // neighbour would show.
    const WordCase cases[] = {
        {SignalAction::Unlock, 5, 3, "1010000000", 0x03A0000Au},
        {SignalAction::Lock, 0, 1, "1111111111", 0x41FFC000u},
        {SignalAction::Zero, 72, 2, "1", 0x82004090u},
        {SignalAction::Calibrate, 1, 8, "0101010101", 0xC8554002u},
        {SignalAction::StopCalibrating, 0, 0, "", 0xE0000000u},
        {SignalAction::Unlock, 127, 31, "1000000000", 0x1F8000FEu},  // bit 23: the first step only
        {SignalAction::Unlock, 0, 0, "1", 0x00004000u},              // bit 14: the last step only
    };
    for (const WordCase& c : cases) {
        // The text goes through parseWaveform first, so a short text such as "1" sets the last
        // step, bit 14 of the word, and not the first.
        const std::uint16_t pattern = monitor::parseWaveform(c.waveform);
        EXPECT_EQ(monitor::packControlWord(c.action, {c.delay, c.width, pattern}), c.word) << c.waveform;
        // The unpacked values carry no action. A caller that wants the same word back has to keep
        // the action itself.
        const SignalGroupValues back = monitor::unpackControlWord(c.word);
        EXPECT_EQ(back.startDelay, c.delay);
        EXPECT_EQ(back.pulseWidth, c.width);
        EXPECT_EQ(back.pattern, pattern);
        // Unpacking ignores the tag: bits 29..31 always come from the action.
        EXPECT_EQ(monitor::packControlWord(SignalAction::StopCalibrating, back) & 0x1FFFFFFFu,
                  c.word & 0x1FFFFFFFu);
    }
}

// The last character is the lowest bit and a short text counts as the final steps. A character
// other than 1 still takes up a step, as a 0: "1x1" reads like "101", which is 5.
TEST(ControlSignal, WaveformTextsByTable) {
    const struct {
        const char* text;
        std::uint16_t pattern;
    } cases[] = {
        {"1000000000", 0x200},  {"1", 0x001}, {"101", 5}, {"1x1", 5}, {"0000000000", 0}, {"", 0},
        {"11111111111", 0x3FF},  // only the last ten count
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::parseWaveform(c.text), c.pattern) << c.text;
    // The text is always padded to ten digits, so "101" does not come back as it was typed but as
    // "0000000101".
    EXPECT_EQ(monitor::waveformText(5), "0000000101");
    EXPECT_EQ(monitor::waveformText(0x200), "1000000000");
    // Index 0 is the first step in time and the highest pattern bit, 0x200, so the array runs
    // opposite to the bit numbers.
    EXPECT_EQ(monitor::waveformLevels(0x200), (std::array<int, 10>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(monitor::waveformLevels(1), (std::array<int, 10>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(ControlSignal, PreviewStepsAndLevels) {
    using P = monitor::PreviewPoint;
    // 104 px wide: b = 100, a step every 10 px from x 2; 40 px high: high at 5, low at 35.
    const auto line = monitor::previewPolyline(monitor::parseWaveform("1010000001"), 104, 40);
    // Each of the ten steps gives a start and an end point, 20 in all. Where the level changes,
    // two points share an x and draw the vertical edge, as at 12 and 22. Where it stays, the point
    // is simply repeated.
    const std::array<P, 20> expected = {P{2, 5},   P{12, 5},  P{12, 35}, P{22, 35}, P{22, 5},
                                        P{32, 5},  P{32, 35}, P{42, 35}, P{42, 35}, P{52, 35},
                                        P{52, 35}, P{62, 35}, P{62, 35}, P{72, 35}, P{72, 35},
                                        P{82, 35}, P{82, 35}, P{92, 35}, P{92, 5},  P{102, 5}};
    EXPECT_EQ(line, expected);
    // Integer divisions: 107 px gives b = 103, steps at 2 + k * 103 / 10.
    const auto odd = monitor::previewPolyline(0, 107, 30);
    EXPECT_EQ(odd[1], (P{12, 25}));
    EXPECT_EQ(odd[3], (P{22, 25}));
    // The product is taken before the division: 10 * 103 / 10 = 103 puts the end at 105. Dividing
    // first would give steps of 10 and end at 102.
    EXPECT_EQ(odd[19], (P{105, 25}));
}

TEST(ControlSignal, ModelsAndKinds) {
    // Only modes 0 and 2 have a model here. The others give -1, which controlKindOfModel below
    // accepts and answers with kind 1.
    EXPECT_EQ(monitor::signalModelOfMode(0), 0);
    EXPECT_EQ(monitor::signalModelOfMode(2), 1);
    EXPECT_EQ(monitor::signalModelOfMode(1), -1);
    EXPECT_EQ(monitor::signalModelOfMode(-7), -1);
    const std::uint16_t kinds[] = {0, 2, 1, 1, 1, 1};
    for (int model = 0; model < monitor::kSignalModelCount; ++model)
        EXPECT_EQ(monitor::controlKindOfModel(model), kinds[model]);
    EXPECT_EQ(monitor::controlKindOfModel(-1), 1);
    // Models 2 to 5 use template files 0 to 3, that is, the model less 2. Models on either side
    // have no file and give -1.
    EXPECT_EQ(monitor::signalTemplateOfModel(1), -1);
    EXPECT_EQ(monitor::signalTemplateOfModel(2), 0);
    EXPECT_EQ(monitor::signalTemplateOfModel(5), 3);
    EXPECT_EQ(monitor::signalTemplateOfModel(6), -1);
    EXPECT_EQ(monitor::signalTemplatePath("/app", 2), std::filesystem::path("/app/cfg/senssig_2.cfg"));
}

TEST(ControlSignal, TemplateFilesTakenWholeOrNotAtAll) {
    const std::string good =
        "title line\r\nzero 82004090\r\nlock 41ffc000\r\nunlock 0x03A0000A\r\ncal C8554002\r\n"
        "stop E0000000\r\n";
    const monitor::SignalTemplateResult read = monitor::parseSignalTemplate(good);
    // Stops if the text was not read, because these words are the reference for the later
    // comparisons. The sample mixes upper and lower case and has one 0x prefix, and all of these
    // are accepted.
    ASSERT_EQ(read.status, monitor::SignalTemplateStatus::Read);
    // File order zero, lock, unlock, calibrate, stop; the words by action.
    EXPECT_EQ(read.words,
              (monitor::SignalWords{0x03A0000Au, 0x41FFC000u, 0x82004090u, 0xC8554002u, 0xE0000000u}));
    // LF line ends and no line end at the very end read the same.
    EXPECT_EQ(monitor::parseSignalTemplate(
                  "t\nzero 82004090\nlock 41ffc000\nunlock 3A0000A\ncal C8554002\nstop E0000000")
                  .words,
              read.words);

    const std::string longTitle = std::string(300, 'x') + " 1\n" + good.substr(good.find('\n') + 1);
    EXPECT_EQ(monitor::parseSignalTemplate(longTitle).words, read.words);  // the whole first line is skipped

    // Each text breaks one rule of the format. Some would pass a lenient number reader: "-1" could
    // wrap to all ones, "0x" has a prefix without digits, and 1C8554002 needs 33 bits.
    const char* bad[] = {
        "",
        "only a title",
        "t\nzero 82004090\nlock 41ffc000\nunlock 3A0000A\ncal C8554002\n",  // four words
        "t\nzero 82004090\nlock 41ffc000\nunlock 3A0000A\ncal C8554002\nstop\n",
        "t\nzero 82004090\nlock 41ffc000\nunlock 3A0000A\ncal G8554002\nstop 0\n",    // not hex
        "t\nzero 82004090\nlock 41ffc000\nunlock 3A0000A\ncal 1C8554002\nstop 0\n",   // beyond 32 bits
        "t\nzero 82004090 1\nlock 41ffc000\nunlock 3A0000A\ncal C8554002\nstop 0\n",  // a third word
        "t\nzero -1\nlock 41ffc000\nunlock 3A0000A\ncal C8554002\nstop 0\n",
        "t\n\nzero 82004090\nlock 41ffc000\nunlock 3A0000A\ncal C8554002\nstop 0\n",  // an empty line
        "t\nzero 0x\nlock 41ffc000\nunlock 3A0000A\ncal C8554002\nstop 0\n",
    };
    for (const char* text : bad)
        EXPECT_EQ(monitor::parseSignalTemplate(text).status, monitor::SignalTemplateStatus::Malformed)
            << text;
    // The content starts out valid, but the blanks push it past the size limit by the whole length
    // of the good text.
    EXPECT_EQ(monitor::parseSignalTemplate(good + std::string(monitor::kMaxSignalTemplateBytes, ' ')).status,
              monitor::SignalTemplateStatus::Malformed);

    testsupport::TempFolder folder;
    // A file that is not there is told apart from one that cannot be parsed.
    EXPECT_EQ(monitor::readSignalTemplate(folder.path() / "none.cfg").status,
              monitor::SignalTemplateStatus::Missing);
    // Binary mode keeps the CR LF line ends as written. The stream is a temporary, so it is closed
    // at the end of this statement and the file is complete before it is read.
    std::ofstream(folder.path() / "good.cfg", std::ios::binary) << good;
    const monitor::SignalTemplateResult fromFile = monitor::readSignalTemplate(folder.path() / "good.cfg");
    EXPECT_EQ(fromFile.status, monitor::SignalTemplateStatus::Read);
    EXPECT_EQ(fromFile.words, read.words);
}

TEST(ControlSignal, ShippedTemplatesAreDistinctAndTagged) {
    std::vector<monitor::SignalWords> seen;
    for (int file = 0; file < monitor::kSignalTemplateCount; ++file) {
        const monitor::SignalTemplateResult r =
            monitor::readSignalTemplate(monitor::signalTemplatePath(PROJECT_SOURCE_DIR, file));
        ASSERT_EQ(r.status, monitor::SignalTemplateStatus::Read) << file;
        for (int k = 0; k < monitor::kSignalActionCount; ++k) {
            // The words are indexed by the action's number, not by their order in the file, which
            // is why k can be cast to the action below.
            const std::uint32_t word = r.words[static_cast<std::size_t>(k)];
            EXPECT_EQ(word >> 29, monitor::signalActionTag(static_cast<SignalAction>(k))) << file << " " << k;
            // These are the bits that lie outside the delay, waveform, width and tag fields.
            EXPECT_EQ(word & 0x3F01u, 0u) << file << " " << k;  // bits 0 and 8..13 are 0
        }
        // The words are compared with the earlier files before being added to the list, so a file
        // is never compared with itself.
        for (const monitor::SignalWords& other : seen) EXPECT_NE(other, r.words) << file;
        seen.push_back(r.words);
    }
}

}  // namespace
