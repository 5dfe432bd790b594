// "locdir": the last local folder as one 520-byte UTF-16LE record.
#include "ftp-tool/engine/last_folder_record.h"

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace {

using namespace ftptool;

std::string utf16le(const std::u16string& text) {
    std::string bytes;
    for (char16_t u : text) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

TEST(LastFolderRecord, RoundTripIsExactly520Bytes) {
    testsupport::TempFolder temp;
    const auto file = lastFolderFile(temp.path());
    EXPECT_EQ(file.filename(), "locdir");
    ASSERT_TRUE(writeLastFolderRecord(file, "/home/用户/数据"));
    const std::string bytes = testsupport::readFileBytes(file);
    ASSERT_EQ(bytes.size(), 520u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("/\0h\0", 4));
    EXPECT_EQ(bytes.back(), '\0');
    EXPECT_EQ(readLastFolderRecord(file), "/home/用户/数据");
}

TEST(LastFolderRecord, ShortAndUnterminatedRecords) {
    // Half a record (260 bytes) holding 130 units and no zero: the units it holds.
    const std::u16string half(130, u'a');
    EXPECT_EQ(decodeLastFolderRecord(utf16le(half)), std::string(130, 'a'));
    // A full record without any zero unit gives its first 259 units.
    const std::u16string full(260, u'b');
    EXPECT_EQ(decodeLastFolderRecord(utf16le(full)), std::string(259, 'b'));
    // The text ends at the first zero unit; an odd trailing byte is ignored.
    EXPECT_EQ(decodeLastFolderRecord(utf16le(u"/tmp") + std::string("\0\0x\0", 4)), "/tmp");
    EXPECT_EQ(decodeLastFolderRecord(utf16le(u"/t") + "x"), "/t");
    EXPECT_EQ(decodeLastFolderRecord(""), "");
    // A lone surrogate is no text.
    EXPECT_EQ(decodeLastFolderRecord(utf16le(std::u16string(1, char16_t(0xD800)))), "");
    // A missing file reads as nothing.
    EXPECT_EQ(readLastFolderRecord("/nonexistent/locdir"), "");
}

TEST(LastFolderRecord, ALongTextIsCutAtAWholeCharacter) {
    // 258 units, then a character of two units: it does not fit into 259 and is dropped whole.
    const std::string text = std::string(258, 'c') + "\xF0\x9F\x98\x80";
    const std::string bytes = encodeLastFolderRecord(text);
    ASSERT_EQ(bytes.size(), 520u);
    EXPECT_EQ(decodeLastFolderRecord(bytes), std::string(258, 'c'));
}

}  // namespace
