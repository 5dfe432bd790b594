// The sine point files: reading the text and XML forms, writing them byte for byte, round trips,
// and files that must be refused whole.
#include "monitor/core/settings/sine_point_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/comma_locale.h"
#include "support/temp_folder.h"

namespace {

using monitor::SinePoint;
using monitor::SinePointFileFault;
using monitor::SinePointFileForm;
using monitor::SinePointValues;

// Checks the sine point file code in memory, by parsing text and comparing generated bytes, and on
// disk, by writing files and reading them back. Input to the writer is SinePointValues with a
// float frequency, while the reader yields SinePoint with whole tenths, so expected results are
// stated in tenths. A refused file must give no data plus a fault and its place: a line for text,
// a point index for XML. Tests that touch the disk make their own temporary folder, so none
// depends on another. The file helpers use binary mode, because text mode can translate line ends
// on some platforms.
void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Stream buffer iterators copy every byte, whitespace included, where formatted reading would skip
// it. A file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The middle number is the frequency in tenths: 1.5 becomes 15 and 10 becomes 100. 2.25 becomes
// 22, so the odd half tenth does not round up.
const std::vector<SinePoint> kThreePoints = {{10, 15, 100}, {20, 22, 50}, {30, 100, 25}};

TEST(SinePointFile, ReadsTheTextFormWithEitherLineEnd) {
    // The third input mixes both line ends and adds a tab, a double space, a blank line between
    // points and a last line without an end. All three must give the same points.
    for (const std::string_view bytes :
         {std::string_view("3\n10 1.5 100\n20 2.25 50\n30 10 25\n"),
          std::string_view("3\r\n10 1.5 100\r\n20 2.25 50\r\n30 10 25\r\n"),
          std::string_view("3\r\n10\t1.5  100\r\n\r\n20 2.25 50\r\n30 10 25")}) {
        SCOPED_TRACE(std::string(bytes));
        const monitor::SinePointFileResult r = monitor::parseSinePointText(bytes);
        // The optional is dereferenced below, so an empty one has to end the test here. That also
        // skips the remaining inputs.
        ASSERT_TRUE(r.data);
        EXPECT_EQ(r.data->count, 3);
        EXPECT_EQ(r.data->points, kThreePoints);
    }
}

TEST(SinePointFile, ACountAboveAHundredKeepsTheFirstHundredPoints) {
    std::string bytes = "120\n";
    // Line k reads "k 1.0 k", so each point shows which line it came from.
    for (int k = 0; k < 120; ++k) bytes += std::to_string(k) + " 1.0 " + std::to_string(k) + "\n";
    const monitor::SinePointFileResult r = monitor::parseSinePointText(bytes);
    ASSERT_TRUE(r.data);
    // The count stays as the file states it, 120, although only 100 points are kept. Code that
    // walks the points must go by the size of the vector, not by this count.
    EXPECT_EQ(r.data->count, 120);
    ASSERT_EQ(r.data->points.size(), 100u);
    EXPECT_EQ(r.data->points[99], (SinePoint{99, 10, 99}));
}

TEST(SinePointFile, WritesBothFormsByteForByteAndReadsThemBack) {
    testsupport::TempFolder folder;
    const std::vector<SinePointValues> values = {{10, 1.5F, 100}, {20, 2.25F, 50}};
    const std::string text = monitor::sinePointFileBytes(SinePointFileForm::Text, values);
    // The text form prints two decimals and ends each line with CRLF, the last one included.
    EXPECT_EQ(text, "2\r\n10 1.50 100\r\n20 2.25 50\r\n");
    // The XML form prints three decimals, puts the frequency before the cycles and has no line end
    // after the closing tag.
    const std::string xml = monitor::sinePointFileBytes(SinePointFileForm::Xml, values);
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\r\n"
              "<SINE_CAL freq_sum=\"2\">\r\n"
              "<FREQ_POINT id=\"0\" freq=\"1.500\" cyc_sum=\"10\" amp_f=\"100\"></FREQ_POINT>\r\n"
              "<FREQ_POINT id=\"1\" freq=\"2.250\" cyc_sum=\"20\" amp_f=\"50\"></FREQ_POINT>\r\n"
              "</SINE_CAL>");

    for (const SinePointFileForm form : {SinePointFileForm::Text, SinePointFileForm::Xml}) {
        const auto path = folder.path() / (form == SinePointFileForm::Text ? "points.cal" : "points.XML");
        ASSERT_TRUE(monitor::writeSinePointFile(path, form, values).ok);
        EXPECT_EQ(readFile(path), form == SinePointFileForm::Text ? text : xml);
        // The reader is not told the form; it has to find it out from the file.
        const monitor::SinePointFileResult r = monitor::readSinePointFile(path);
        ASSERT_TRUE(r.data) << static_cast<int>(r.error.fault);
        EXPECT_EQ(r.data->count, 2);
        EXPECT_EQ(r.data->points, (std::vector<SinePoint>{{10, 15, 100}, {20, 22, 50}}));
    }
}

TEST(SinePointFile, FullRangeValuesRoundTripThroughBothForms) {
    testsupport::TempFolder folder;
    std::vector<SinePointValues> values;
    // The bound keeps both casts within 16 bits: at k = 49 the first value is 32745 and the last
    // is -26082. At k = 50 the first would be 34082 and no longer fit.
    for (int k = 0; k < 50; ++k) {
        values.push_back({static_cast<std::int16_t>(-32768 + 1337 * k), static_cast<float>(k * 65.5 + 0.1),
                          static_cast<std::int16_t>(32767 - 1201 * k)});
    }
    // The upper edge of the frequency: 3276.7 is 32767 tenths, the largest signed 16-bit number.
    values.push_back({32767, 3276.7F, -32768});
    for (const SinePointFileForm form : {SinePointFileForm::Text, SinePointFileForm::Xml}) {
        // Both forms go to this one name without an extension, the second replacing the first, so
        // the name cannot tell the reader which form it gets.
        const auto path = folder.path() / "points";
        ASSERT_TRUE(monitor::writeSinePointFile(path, form, values).ok);
        const monitor::SinePointFileResult r = monitor::readSinePointFile(path);
        ASSERT_TRUE(r.data);
        ASSERT_EQ(r.data->points.size(), values.size());
        for (std::size_t k = 0; k < values.size(); ++k) {
            // The expected point comes straight from the original float, so the decimals written
            // to the file must be enough to give the same tenths.
            EXPECT_EQ(r.data->points[k], monitor::sinePointOf(values[k])) << k;
        }
    }
}

TEST(SinePointFile, NumbersUseAPointUnderACommaLocale) {
    testsupport::ScopedCommaLocale comma;
    // Without such a locale the checks below would pass and prove nothing, so the test is reported
    // as skipped.
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    const std::vector<SinePointValues> values = {{10, 1.5F, 100}};
    EXPECT_EQ(monitor::sinePointFileBytes(SinePointFileForm::Text, values), "1\r\n10 1.50 100\r\n");
    const monitor::SinePointFileResult r = monitor::parseSinePointText("1\n10 1.50 100\n");
    ASSERT_TRUE(r.data);
    EXPECT_EQ(r.data->points[0].frequencyTenths, 15);
}

TEST(SinePointFile, HostileTextFilesAreRefusedAtTheirFirstBadLine) {
    struct Case {
        // A std::string rather than a pointer, because the last case contains a NUL byte. It
        // passes its length, 20, since the literal would otherwise end at that byte.
        std::string bytes;
        SinePointFileFault fault;
        int line;
    };
    // Numbers must fit 16 bits: 40000 and -40000 are refused, and so is a frequency of 4000, which
    // would be 40000 tenths.
    const Case cases[] = {
        {"", SinePointFileFault::NoCount, 1},
        {"abc\n1 1 1\n", SinePointFileFault::NoCount, 1},
        {"0\n", SinePointFileFault::NoCount, 1},
        {"-3\n1 1 1\n", SinePointFileFault::NoCount, 1},
        {"3 4\n1 1 1\n", SinePointFileFault::NoCount, 1},
        {"99999999999\n1 1 1\n", SinePointFileFault::NoCount, 1},
        {"\n\nx\n", SinePointFileFault::NoCount, 3},
        {"<?xml version=\"1.0\"?>", SinePointFileFault::NoCount, 1},
        {"3\n10 1.5 100\n", SinePointFileFault::MissingPoints, 3},
        {"3\r\n10 1.5 100\r\n20 2 3", SinePointFileFault::MissingPoints, 4},
        {"2\n10 1.5\n20 2 3\n", SinePointFileFault::BadPoint, 2},
        {"2\n10 1.5 100 7\n20 2 3\n", SinePointFileFault::BadPoint, 2},
        {"2\n10 1,5 100\n20 2 3\n", SinePointFileFault::BadPoint, 2},
        {"2\n40000 1.5 100\n20 2 3\n", SinePointFileFault::BadPoint, 2},
        {"2\n10 1.5 -40000\n20 2 3\n", SinePointFileFault::BadPoint, 2},
        {"2\n10 4000 100\n20 2 3\n", SinePointFileFault::BadPoint, 2},
        {"2\n10 -1 100\n20 2 3\n", SinePointFileFault::BadPoint, 2},
        {"2\n10 inf 100\n20 2 3\n", SinePointFileFault::BadPoint, 2},
        {"2\n10 1.5 100\n\nxyz\n", SinePointFileFault::BadPoint, 4},
        {std::string("2\n10 1.5 100\n20 \0 3\n", 20), SinePointFileFault::BadPoint, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const monitor::SinePointFileResult r = monitor::parseSinePointText(c.bytes);
        EXPECT_FALSE(r.data.has_value());
        EXPECT_EQ(r.error.fault, c.fault);
        EXPECT_EQ(r.error.line, c.line);
    }
    // A byte-order mark before the count is no fault.
    EXPECT_TRUE(monitor::parseSinePointText("\xEF\xBB\xBF"
                                            "1\n1 1 1\n")
                    .data);
}

std::string repeatText(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(SinePointFile, HostileXmlAndOversizedFilesAreRefusedWhole) {
    testsupport::TempFolder folder;
    const std::string head = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n";
    // A valid element, so in the cases that use it the fault comes from what surrounds it.
    const std::string point0 =
        "<FREQ_POINT id=\"0\" freq=\"1.500\" cyc_sum=\"10\" amp_f=\"100\"></FREQ_POINT>\n";
    struct Case {
        std::string name;
        std::string bytes;
        SinePointFileFault fault;
        // Counted from 0, or -1 when the fault belongs to no single point. A file that announces
        // two points and holds one reports 1, the index of the first one missing.
        int point;
    };
    // In the entity expansion case each level repeats the one before ten times, so 10 characters
    // grow to 100,000 in one attribute. The large entity case would expand to 891 million
    // characters.
    const Case cases[] = {
        {"truncated", head + "<SINE_CAL freq_sum=\"1\">\n" + point0, SinePointFileFault::BadXml, -1},
        {"other root", head + "<SITES freq_sum=\"1\">" + point0 + "</SITES>", SinePointFileFault::BadXml, -1},
        {"no count", head + "<SINE_CAL>" + point0 + "</SINE_CAL>", SinePointFileFault::NoCount, -1},
        {"count not a number", head + "<SINE_CAL freq_sum=\"x\">" + point0 + "</SINE_CAL>",
         SinePointFileFault::NoCount, -1},
        {"fewer points", head + "<SINE_CAL freq_sum=\"2\">" + point0 + "</SINE_CAL>",
         SinePointFileFault::MissingPoints, 1},
        {"missing attribute",
         head + "<SINE_CAL freq_sum=\"2\">" + point0 +
             "<FREQ_POINT id=\"1\" freq=\"2\" cyc_sum=\"3\"/></SINE_CAL>",
         SinePointFileFault::BadPoint, 1},
        {"value out of range",
         head + "<SINE_CAL freq_sum=\"1\"><FREQ_POINT freq=\"9999\" cyc_sum=\"3\" amp_f=\"1\"/></SINE_CAL>",
         SinePointFileFault::BadPoint, 0},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE SINE_CAL [<!ENTITY a \"1234567890\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
         "<SINE_CAL freq_sum=\"&e;\"></SINE_CAL>",
         SinePointFileFault::BadXml, -1},
        // 840 KB, under the file cap, of 120,000 nested elements.
        {"deep nesting",
         head + "<SINE_CAL freq_sum=\"1\">" + repeatText("<a>", 119999) + repeatText("</a>", 119999) +
             "</SINE_CAL>",
         SinePointFileFault::BadXml, -1},
        // One 900 KB entity used 990 times.
        {"large entity",
         "<?xml version=\"1.0\"?><!DOCTYPE SINE_CAL [<!ENTITY e \"" + std::string(900000, '1') +
             "\">]><SINE_CAL freq_sum=\"1\">" + repeatText("&e;", 990) + "</SINE_CAL>",
         SinePointFileFault::BadXml, -1},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE SINE_CAL [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
         "<SINE_CAL freq_sum=\"1\"><FREQ_POINT freq=\"1\" cyc_sum=\"&x;\" amp_f=\"1\"/></SINE_CAL>",
         SinePointFileFault::BadXml, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.path() / "points.xml";
        // Each case reuses the same path; opening the file for output discards the previous
        // content.
        writeFile(path, c.bytes);
        const monitor::SinePointFileResult r = monitor::readSinePointFile(path);
        EXPECT_FALSE(r.data.has_value());
        EXPECT_EQ(r.error.fault, c.fault);
        EXPECT_EQ(r.error.point, c.point);
    }

    // Larger than any point file: refused before it is parsed.
    const auto big = folder.path() / "big.cal";
    // The first eight bytes are a valid file of one point, and the padding brings the total to
    // eight bytes over the limit, so the size is what gets it refused.
    writeFile(big, "1\n1 1 1\n" + std::string(monitor::kMaxSinePointFileBytes, ' '));
    EXPECT_EQ(monitor::readSinePointFile(big).error.fault, SinePointFileFault::TooLarge);
    EXPECT_EQ(monitor::readSinePointFile(folder.path() / "missing.cal").error.fault,
              SinePointFileFault::Unreadable);
}

}  // namespace
