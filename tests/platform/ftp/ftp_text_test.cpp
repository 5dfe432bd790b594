// The client's text helpers: URL paths, listing targets, reply collection, remote names.
#include <gtest/gtest.h>

#include <string>

#include "platform/ftp/ftp_reply.h"
#include "platform/ftp/ftp_result.h"
#include "platform/ftp/ftp_url.h"
#include "platform/ftp/remote_name.h"
#include "support/allocated_bytes.h"

namespace {

// The second argument marks a folder, whose URL ends in exactly one slash whether or not the path
// had one; libcurl lists a URL that ends so and fetches one that doesn't. The path's leading slash
// becomes %2F because a plain one only separates host from path, leaving the rest relative to the
// login folder.
TEST(FtpUrl, PathBytesAreEscapedSoThatTheyTravelUnchanged) {
    EXPECT_EQ(ftp::urlPath("/", true), "/%2F");
    EXPECT_EQ(ftp::urlPath("/evt", true), "/%2Fevt/");
    EXPECT_EQ(ftp::urlPath("/evt/", true), "/%2Fevt/");
    EXPECT_EQ(ftp::urlPath("/evt/a.dat", false), "/%2Fevt/a.dat");
    // Spaces, '%', '#', '?', ';' (which would set libcurl's transfer type) and GBK bytes.
    EXPECT_EQ(ftp::urlPath("/a b/%#?;type=a", false), "/%2Fa%20b/%25%23%3F%3Btype%3Da");
    EXPECT_EQ(ftp::urlPath("/\xca\xfd", false), "/%2F%CA%FD");
    // A path without a leading slash gets the same root prefix, so it reads like "/rel/x".
    EXPECT_EQ(ftp::urlPath("rel/x", false), "/%2Frel/x");
}

TEST(FtpUrl, AGlobInTheLastPartListsItsFolderAndFiltersHere) {
    struct Case {
        const char* path;
        const char* folder;
        const char* pattern;
    } cases[] = {
        {"/evt/*", "/evt", ""}, {"/*", "/", ""}, {"/ctn/2021/*", "/ctn/2021", ""}, {"/evt", "/evt", ""},
        {"/evt/", "/evt", ""},  {"/", "/", ""},  {"/evt/*.dat", "/evt", "*.dat"},  {"/a?c", "/", "a?c"},
    };
    // A last part of "*" alone gives an empty pattern, just as a path without a glob does; a
    // trailing slash is dropped except from the root.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ftp::ListTarget t = ftp::listTarget(c.path);
        EXPECT_EQ(t.folder, c.folder);
        EXPECT_EQ(t.pattern, c.pattern);
    }
}

TEST(FtpReply, MultiLineRepliesEndAtTheirOwnCode) {
    ftp::ReplyCollector replies;
    // Code 0 stands for no finished reply yet.
    EXPECT_EQ(replies.last().code, 0);
    replies.addLine("220 ready\r\n");
    EXPECT_EQ(replies.last().code, 220);
    EXPECT_EQ(replies.last().text, "ready");
    replies.addLine("550-first line\r\n");
    replies.addLine("  220 inside does not end it\r\n");
    replies.addLine("220 neither does another code\r\n");
    // While the 550 reply is open, last() still gives the finished "220 ready".
    EXPECT_EQ(replies.last().code, 220);
    replies.addLine("550 last line\r\n");
    EXPECT_EQ(replies.last().code, 550);
    // The opening and closing lines lose their code and separator; lines between stay whole,
    // leading blanks included.
    EXPECT_EQ(replies.last().text,
              "first line\n  220 inside does not end it\n220 neither does another code\nlast line");
    replies.addLine("550 \xce\xc4\xbc\xfe\xb2\xbb\xb4\xe6\xd4\xda");  // GBK "文件不存在"
    EXPECT_EQ(replies.last().text, "文件不存在");
    replies.reset();
    EXPECT_EQ(replies.last().code, 0);
}

TEST(FtpReply, AMultiLineReplyThatGoesOnHoldsOnlyTheTextKept) {
    ftp::ReplyCollector replies;
    // 2 + 94 = 96 characters, but 100 bytes before the line end, as each Chinese character takes
    // three in UTF-8.
    const std::string line = "数据" + std::string(94, 'x') + "\r\n";
    const std::size_t before = testsupport::allocatedBytes();
    replies.addLine("220-start\r\n");
    for (int i = 0; i < 100000; ++i) replies.addLine(line);  // 10 MB, and no end
    EXPECT_LT(testsupport::allocatedBytes() - before, std::size_t{64} << 10);
    replies.addLine("220 end\r\n");
    // The closing line is still recognised long after text has stopped being kept.
    EXPECT_EQ(replies.last().code, 220);
    const std::string kept = "start\n" + line.substr(0, line.size() - 2) + "\n";
    EXPECT_EQ(replies.last().text.substr(0, kept.size()), kept);
    // Unchanged at 1024 and cut at 1023: together these pin the kept text to exactly 1024
    // characters.
    EXPECT_EQ(ftp::limitChars(replies.last().text, 1024), replies.last().text);  // 1024 characters
    EXPECT_NE(ftp::limitChars(replies.last().text, 1023), replies.last().text);
}

TEST(FtpReply, TextsAreCutAtCharactersNotBytes) {
    EXPECT_EQ(ftp::limitChars("abc", 5), "abc");
    EXPECT_EQ(ftp::limitChars("abcdef", 3), "abc");
    EXPECT_EQ(ftp::limitChars("数据文件", 2), "数据");
    EXPECT_EQ(ftp::limitChars(std::string(2000, 'x'), 1024).size(), 1024u);
}

TEST(RemoteName, DisplayTextAndWireBytes) {
    EXPECT_EQ(ftp::displayName("plain.dat"), "plain.dat");
    EXPECT_EQ(ftp::displayName("数据.dat"), "数据.dat");
    EXPECT_EQ(ftp::displayName("\xca\xfd\xbe\xdd.dat"), "数据.dat");
    EXPECT_EQ(ftp::wireName("数据.dat"), "\xca\xfd\xbe\xdd.dat");
    EXPECT_EQ(ftp::wireName("plain.dat"), "plain.dat");
    // A character GBK cannot hold: the UTF-8 text goes as it stands.
    EXPECT_EQ(ftp::wireName("emoji😀"), "emoji😀");

    // In order: an overlong "/", a surrogate, a value past U+10FFFF, a three-byte character cut
    // short, and a byte UTF-8 never uses.
    for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe6\x95", "\xff"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ftp::isValidUtf8(bad));
    }
    EXPECT_TRUE(ftp::isValidUtf8("a数😀"));

    // CR LF would end the command and let the rest go out as a second one.
    EXPECT_TRUE(ftp::breaksCommandLine("a\r\nDELE x"));
    // The explicit length keeps the NUL and what follows; a plain literal would stop at "a".
    EXPECT_TRUE(ftp::breaksCommandLine(std::string("a\0b", 3)));
    EXPECT_FALSE(ftp::breaksCommandLine("a b\\c"));
}

}  // namespace
