// The sensor response: the template chosen for a model, the cached reply read at its place in the
// block with bounded counts, the frame's slots, and the response file: round trips, hostile
// files refused whole, the shipped templates, the C locale.
#include "monitor/core/settings/sensor_response.h"

#include <gtest/gtest.h>

#include <cmath>

#include "monitor/core/settings/sensor_response_file.h"
#include "support/comma_locale.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

// Builds a response whose values differ from slot to slot, so a value read from the wrong place
// shows up: pole 1 is (-0.0246, 0.5), pole 2 is (-0.0369, 1.0). The counts are not bounded here,
// so callers must stay within 0 to 25. Slots past the counts keep their default.
monitor::SensorResponse sampleResponse(int poles, int zeros) {
    monitor::SensorResponse r;
    r.sensitivity = {1234.5F, 987.6F, 1000.0F};
    r.normalisation = 98696.04;
    r.poleCount = poles;
    r.zeroCount = zeros;
    for (int i = 0; i < poles; ++i) r.poles[static_cast<std::size_t>(i)] = {-0.0123F * (i + 1), 0.5F * i};
    for (int i = 0; i < zeros; ++i) r.zeros[static_cast<std::size_t>(i)] = {0.25F * i, -1.5e-3F};
    r.damping = {0.707F, 0.7F, 0.69F};
    r.naturalFrequency = {1.0F, 0.0166667F, 50.0F};
    return r;
}

// Equal within what the file prints: "%.1f", "%e" and "%f".
void expectEqualAsPrinted(const monitor::SensorResponse& a, const monitor::SensorResponse& b) {
    // Half a unit of the last printed digit is the most that rounding can move a value: 0.05 for
    // one decimal. With six decimals, 0.0166667 is printed as 0.016667, which is within 1e-6.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.sensitivity[i], b.sensitivity[i], 0.05);
        EXPECT_NEAR(a.damping[i], b.damping[i], 1e-6);
        EXPECT_NEAR(a.naturalFrequency[i], b.naturalFrequency[i], 1e-6);
    }
    // "%e" keeps seven significant digits, so the error grows with the value and the tolerance has
    // to be relative.
    EXPECT_NEAR(a.normalisation, b.normalisation, std::abs(a.normalisation) * 1e-6);
    ASSERT_EQ(a.poleCount, b.poleCount);
    ASSERT_EQ(a.zeroCount, b.zeroCount);
    // Goes through all the slots, not just the counted ones. Where a value is 0 the tolerance
    // shrinks to 1e-30, so an uncounted slot that is zero in one response has to be zero in the
    // other.
    for (std::size_t i = 0; i < monitor::kMaxResponsePolesZeros; ++i) {
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(a.poles[i][k], b.poles[i][k], std::abs(a.poles[i][k]) * 1e-6 + 1e-30);
            EXPECT_NEAR(a.zeros[i][k], b.zeros[i][k], std::abs(a.zeros[i][k]) * 1e-6 + 1e-30);
        }
    }
}

// The rate matters as well as the model: "VML-7QPZ" gives 2 at 100 and 13 at 50. A longer name
// must win over a shorter one it contains, as "VML-7QPZ" does over "VML-7" at 100, and "xWETR-95"
// shows that the name may start later in the text. No match, or an empty model, gives -1, which
// must not be used as a template number.
TEST(SensorResponse, TemplateChosenForTheModelAndRate) {
    const struct {
        const char* model;
        int rate;
        int number;
    } rows[] = {
        {"VML-7R", 50, 14},  {"VML-7", 100, 1},    {"VML-7QPZ", 100, 2}, {"VML-7QPZ", 50, 13},
        {"WETR_45", 100, 6}, {"xWETR-95", 20, 7},  {"TRK-7", 50, 11},    {"NOP-310B", 100, 5},
        {"WEQA-4", 200, 10}, {"unknown", 100, -1}, {"", 50, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.model);
        EXPECT_EQ(monitor::responseTemplateFor(r.model, r.rate), r.number);
    }
    // Two template numbers may name the same file, so a file name does not identify a template.
    EXPECT_EQ(monitor::responseTemplate(2).file, monitor::responseTemplate(1).file);
    EXPECT_EQ(monitor::responseTemplate(13).file, "vml_50.cfg");
    EXPECT_EQ(monitor::responseTemplate(21).text, "WEQA-4(50Hz)");
}

TEST(SensorResponse, CachedReplyIsReadFromItsPlaceWithCountsBounded) {
    monitor::ResponseReply reply = monitor::responseSetting(sampleResponse(3, 2));
    // Set on the reply itself, because responseSetting leaves slots past the count at zero. The
    // frame now carries a non-zero value in slot 10, which makes the later check for 0 there
    // meaningful.
    reply.poles[10] = {9.0F, 9.0F};  // beyond the count: not taken
    const std::vector<std::uint8_t> frame = monitor::replyFrame(reply, 0xC002);
    monitor::SensorParamRecord sensor;
    // The record's block starts at byte 4 of the frame, so the first four bytes are dropped.
    // Another offset would shift every field that responseFromCache reads.
    sensor.setResponseFrame(std::span<const std::uint8_t>(frame).subspan(4));
    const monitor::SensorResponse read = monitor::responseFromCache(sensor);
    EXPECT_EQ(read.sensitivity[0], 1234.5F);
    EXPECT_EQ(read.sensitivity[1], 987.6F);
    // The normalisation travels as a float, so the expected value takes the same path from double
    // to float and back. A comparison with 98696.04 itself would fail.
    EXPECT_EQ(read.normalisation, static_cast<double>(static_cast<float>(98696.04)));
    EXPECT_EQ(read.poleCount, 3);
    EXPECT_EQ(read.zeroCount, 2);
    EXPECT_EQ(read.poles[1][0], -0.0246F);
    EXPECT_EQ(read.poles[10][0], 0.0F);
    EXPECT_EQ(read.damping[2], 0.69F);
    EXPECT_EQ(read.naturalFrequency[2], 50.0F);

    // Counts of 300 and -4 from the wire: 25 slots and none, nothing read past them.
    reply.poleCount = 300;
    reply.zeroCount = -4;
    const std::vector<std::uint8_t> hostile = monitor::replyFrame(reply, 0xC002);
    sensor.setResponseFrame(std::span<const std::uint8_t>(hostile).subspan(4));
    const monitor::SensorResponse bounded = monitor::responseFromCache(sensor);
    EXPECT_EQ(bounded.poleCount, 25);
    EXPECT_EQ(bounded.zeroCount, 0);
    // With the count now bounded to 25, slot 10 is a counted one, and the 9.0 that was ignored
    // under a count of 3 is taken.
    EXPECT_EQ(bounded.poles[10][0], 9.0F);
}

TEST(SensorResponse, FrameFillsTheCountedSlotsOnly) {
    monitor::SensorResponse r = sampleResponse(25, 25);
    const std::vector<std::uint8_t> full = monitor::replyFrame(monitor::responseSetting(r), 0xA002);
    // The 25 poles and 25 zeros, two floats each, take 400 of these bytes.
    ASSERT_EQ(full.size(), 458u);
    monitor::ResponseReply three = monitor::responseSetting(sampleResponse(3, 1));
    EXPECT_EQ(three.poleCount, 3);
    // Slot 2 is the last one counted, so this catches a copy that stops one short, while the loops
    // below catch one that runs on.
    EXPECT_NE(three.poles[2][0], 0.0F);
    for (std::size_t i = 3; i < 25; ++i) EXPECT_EQ(three.poles[i], (monitor::PoleZero{0.0F, 0.0F}));
    for (std::size_t i = 1; i < 25; ++i) EXPECT_EQ(three.zeros[i], (monitor::PoleZero{0.0F, 0.0F}));
    // The normalisation is the f64 rounded to single precision; beyond the float range it saturates.
    r.normalisation = 1e300;
    // 1e300 lies far above the largest float, about 3.4e38. Converting such a double directly is
    // undefined in C++, so it has to be limited first.
    EXPECT_EQ(monitor::responseSetting(r).normalisation, std::numeric_limits<float>::max());
}

TEST(SensorResponse, CompletenessNeedsCountsAndTenPositiveValues) {
    EXPECT_TRUE(monitor::responseComplete(sampleResponse(2, 2)));
    // Every call starts from a fresh complete response and makes one change, so a false result
    // comes from that change alone. The ten values are three sensitivities, three dampings, three
    // natural frequencies and the normalisation.
    auto broken = [](auto change) {
        monitor::SensorResponse r = sampleResponse(2, 2);
        change(r);
        return monitor::responseComplete(r);
    };
    EXPECT_FALSE(broken([](auto& r) { r.poleCount = 0; }));
    EXPECT_FALSE(broken([](auto& r) { r.zeroCount = -1; }));
    EXPECT_FALSE(broken([](auto& r) { r.damping[1] = 0.0F; }));
    EXPECT_FALSE(broken([](auto& r) { r.normalisation = 0.0; }));
    EXPECT_FALSE(broken([](auto& r) { r.sensitivity[2] = -1.0F; }));
    EXPECT_FALSE(broken([](auto& r) { r.naturalFrequency[0] = 0.0F; }));
}

TEST(SensorResponse, GridCellsReadAsFarAsTheyAreNumbers) {
    // Leading blanks are skipped and reading ends at the first character that cannot continue the
    // number: "1,5" gives 1 because the comma ends it. Text with no number at its start gives 0,
    // and so does "1e999", which is beyond the range of a double and must not become infinity.
    const struct {
        const char* text;
        double value;
    } rows[] = {{"", 0.0},     {"abc", 0.0}, {" 1.5e3x", 1500.0},      {"-2", -2.0},
                {"+3", 3.0},   {"1,5", 1.0}, {"\t-1.25e-02", -0.0125}, {"--1", 0.0},
                {"1e999", 0.0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(monitor::leadingNumber(r.text), r.value);
    }
    // A cell shows a pole or zero whole, and its text reads back as the same float.
    EXPECT_EQ(monitor::poleZeroText(-0.0123F), "-0.0123");
    for (const float value : {-3.7018428F, -0.037018428F, 0.0F, 1e-5F, -222.11F, 1.17549435e-38F}) {
        SCOPED_TRACE(value);
        // The comparison is exact, so poleZeroText must write enough digits to tell neighbouring
        // floats apart, down to the smallest normal one, and still give "-0.0123" without extra
        // digits.
        EXPECT_EQ(monitor::toSingle(monitor::leadingNumber(monitor::poleZeroText(value))), value);
    }
}

TEST(SensorResponseFile, WritesTheFormatAndReadsItBack) {
    const monitor::SensorResponse r = sampleResponse(2, 1);
    const std::string text = monitor::formatSensorResponseFile(r);
    // The order of the lines is the format: the damping and natural frequency lines carry no label
    // and are known only by their place.
    EXPECT_EQ(text,
              "SENSITIVITY 1234.5 987.6 1000.0\n"
              "AO 9.869604e+04\n"
              "POLE_NUM 2\n"
              "POLE_0 -1.230000e-02 0.000000e+00\n"
              "POLE_1 -2.460000e-02 5.000000e-01\n"
              "ZERO_NUM 1\n"
              "ZERO_0 0.000000e+00 -1.500000e-03\n"
              "0.707000 0.700000 0.690000\n"
              "1.000000 0.016667 50.000000\n");
    // Full counts, through a real file: load, save, load gives the same values.
    const testsupport::TempFolder folder;
    const auto file = folder.path() / "sens_0.cfg";
    const monitor::SensorResponse full = sampleResponse(25, 25);
    ASSERT_TRUE(monitor::writeSensorResponseFile(file, full));
    const monitor::ResponseFileResult first = monitor::readSensorResponseFile(file);
    ASSERT_EQ(first.status, monitor::ResponseFileStatus::Read) << first.problem;
    expectEqualAsPrinted(full, first.response);
    // The second round starts from values already rounded by the first, so an error that builds up
    // with each save would show here.
    ASSERT_TRUE(monitor::writeSensorResponseFile(file, first.response));
    const monitor::ResponseFileResult second = monitor::readSensorResponseFile(file);
    ASSERT_EQ(second.status, monitor::ResponseFileStatus::Read);
    expectEqualAsPrinted(first.response, second.response);
    // A folder that does not exist: the write fails and says so.
    EXPECT_FALSE(monitor::writeSensorResponseFile(folder.path() / "none" / "x.cfg", full));
    // An absent file has its own status, apart from Malformed, which is for content that was read
    // but does not fit the format.
    EXPECT_EQ(monitor::readSensorResponseFile(folder.path() / "none.cfg").status,
              monitor::ResponseFileStatus::Missing);
}

TEST(SensorResponseFile, HostileFilesAreRefusedWhole) {
    const std::string good = monitor::formatSensorResponseFile(sampleResponse(2, 1));
    // Changes the first occurrence in a copy of the good text. The searched text must occur in it:
    // otherwise find gives npos and replace throws std::out_of_range.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Cutting 10 characters removes "50.000000" and its line end, leaving one number too few. With
    // POLE_NUM 1, the POLE_1 line stands where the zero count is due. Labels are not compared, so
    // its numbers have to give the mismatch away. The oversized row adds only blanks to good text,
    // so its size is the sole reason to refuse it.
    const struct {
        const char* name;
        // A std::string, since one row holds a NUL and a plain C string would end there. That row
        // passes its length of 6 and splits the literal, because "\04" would be read as a single
        // octal escape.
        std::string content;
    } rows[] = {
        {"empty", ""},
        {"short by one number", good.substr(0, good.size() - 10)},
        {"no damping or frequency lines", good.substr(0, good.find("0.707"))},
        {"pole count above the slots", replaced("POLE_NUM 2", "POLE_NUM 30")},
        {"negative pole count", replaced("POLE_NUM 2", "POLE_NUM -1")},
        {"huge zero count", replaced("ZERO_NUM 1", "ZERO_NUM 99999999999")},
        {"count not a number", replaced("POLE_NUM 2", "POLE_NUM two")},
        {"word for a pole value", replaced("-2.460000e-02", "x")},
        {"decimal comma", replaced("987.6", "987,6")},
        {"sensitivity cut off", "SENSITIVITY 1.0 2.0"},
        {"a pole line more than counted", replaced("POLE_NUM 2", "POLE_NUM 1")},
        {"too large", good + std::string(monitor::kMaxResponseFileBytes, ' ')},
        {"NUL inside a number", replaced("1234.5", std::string("12\0"
                                                               "4.5",
                                                               6))},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const monitor::ResponseFileResult read = monitor::parseSensorResponseFile(r.content);
        EXPECT_EQ(read.status, monitor::ResponseFileStatus::Malformed);
        EXPECT_FALSE(read.problem.empty());
        // Values parsed before the error must be dropped too: the row without damping lines has
        // valid sensitivities and poles, yet an untouched default response is expected.
        EXPECT_EQ(read.response, monitor::SensorResponse{});  // nothing half-loaded
    }
    // What formatted scanning allows reads: CR LF line ends, other blanks, text after the end,
    // any label word, an AO value with text after its number.
    std::string crlf;
    for (const char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& content : {crlf, replaced("POLE_NUM", "极点数"), good + "trailing words\n",
                                       replaced("9.869604e+04", "9.869604e+04abc")}) {
        const monitor::ResponseFileResult read = monitor::parseSensorResponseFile(content);
        ASSERT_EQ(read.status, monitor::ResponseFileStatus::Read) << read.problem;
        // The numbers must still land in their own fields: the "abc" after the AO value, for
        // instance, may not be taken for the next label and shift the pole count.
        EXPECT_EQ(read.response.poleCount, 2);
        EXPECT_NEAR(read.response.normalisation, 98696.04, 0.01);
    }
}

TEST(SensorResponseFile, ShippedTemplatesAreCompleteResponses) {
    // Built from the source folder, so the result does not depend on the directory the tests are
    // started in.
    const std::filesystem::path cfg = std::filesystem::path(PROJECT_SOURCE_DIR) / "cfg";
    for (int n = 0; n < monitor::kResponseTemplateCount; ++n) {
        const monitor::ResponseTemplate& t = monitor::responseTemplate(n);
        SCOPED_TRACE(std::string(t.file));
        // Goes by template number, so a file shared by two templates is read once for each. An
        // unreadable file ends the test, while an incomplete response is reported and the loop
        // goes on.
        const monitor::ResponseFileResult read = monitor::readSensorResponseFile(cfg / std::string(t.file));
        ASSERT_EQ(read.status, monitor::ResponseFileStatus::Read) << read.problem;
        EXPECT_TRUE(monitor::responseComplete(read.response));
        // Shipped like the other files of "cfg": CR LF line ends.
        const std::string bytes = testsupport::readFileBytes(cfg / std::string(t.file));
        EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    }
}

TEST(SensorResponseFile, CommaLocaleDoesNotChangeTheText) {
    const monitor::SensorResponse r = sampleResponse(2, 2);
    // Must be formatted before the comma locale is set. Taken afterwards, both texts would be made
    // under the same locale and would match even with decimal commas.
    const std::string before = monitor::formatSensorResponseFile(r);
    const testsupport::ScopedCommaLocale comma;
    // Without such a locale the checks below would pass without testing anything, so the test is
    // reported as skipped.
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    EXPECT_EQ(monitor::formatSensorResponseFile(r), before);
    const monitor::ResponseFileResult read = monitor::parseSensorResponseFile(before);
    ASSERT_EQ(read.status, monitor::ResponseFileStatus::Read);
    // A parser that followed the locale would stop at the point and give 1234 here, and 2 for
    // "2.5".
    EXPECT_EQ(read.response.sensitivity[0], 1234.5F);
    EXPECT_EQ(monitor::leadingNumber("2.5"), 2.5);
}

}  // namespace
