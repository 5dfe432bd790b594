/*
 * Writes small XML files into a temporary folder, has the handler parse them, and checks the tree,
 * the return code and the console text. ParseFile gives 1 for an accepted file and 0 for a refused
 * one; the tests then look at root(), errorCount() and the stream the handler was built on. The
 * path and sibling searches are static and work on the nodes of the last parse. The later tests
 * deal with input that must be refused: external references, runaway entities, oversized or deeply
 * nested content and pipes. Files exactly at the limits must still be read whole.
 */
#include "monitor/core/session/xml_tree_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "support/fifo_guard.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using monitor::CXmlTreeHandler;
using monitor::XmlTreeNode;

class XmlTreeHandlerTest : public ::testing::Test {
  protected:
    // Binary mode lets "\r\n" and raw non-UTF-8 bytes reach the disk unaltered. The stream is a
    // temporary that closes at the end of its statement, so the content is flushed before the path
    // is returned. Writing a name again replaces the old file, which the table tests rely on.
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    // Members are built in the order declared, so this order matters: dir_ is taken from temp_,
    // and handler_ is given console_.
    testsupport::TempFolder temp_;
    const fs::path dir_ = temp_.path();
    std::ostringstream console_;
    CXmlTreeHandler handler_{console_};
};

TEST_F(XmlTreeHandlerTest, BuildsTheTreeAndFindsPaths) {
    // X stands before the first ORVA, so a search that just took the first child would fail. ORVA
    // and DATAFMT each occur twice, to tell the first match from the next.
    const auto p = write(
        "t.xml",
        "<?xml version=\"1.0\"?>\n<ROOT>\n"
        "<X/><ORVA id=\"0\" empty=\"\" name=\"a\"><DATAFMT chn_id=\"1\"/><DATAFMT chn_id=\"2\"/></ORVA>\n"
        "<ORVA name=\"b\">x &amp; y<![CDATA[ <z> ]]>&#x4E2D;</ORVA>\n"
        "</ROOT>\n");
    ASSERT_EQ(handler_.ParseFile(p), 1) << console_.str();
    const XmlTreeNode* root = handler_.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "ROOT");

    const XmlTreeNode* orva = CXmlTreeHandler::FindPath(root, "ROOT:ORVA");
    ASSERT_NE(orva, nullptr);
    ASSERT_EQ(orva->attributes.size(), 2u);  // the empty value is left out
    EXPECT_EQ(orva->attributes[0].name, "id");
    // In the source, name is the third attribute; it sits at index 1 because the empty one before
    // it takes no slot.
    EXPECT_EQ(orva->attributes[1].value, "a");
    EXPECT_EQ(orva->parent, root);
    // A path search settles on the first match at each level, here the DATAFMT with chn_id 1, so
    // the one with chn_id 2 is reached through nextSibling.
    const XmlTreeNode* second = CXmlTreeHandler::FindPath(root, "ROOT:ORVA:DATAFMT")->nextSibling;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CXmlTreeHandler::FindAttribute(*second, "chn_id")->value, "2");

    // Starting one node past the first ORVA keeps the search from giving that one back. The check
    // further down starts at X and has to move forward to the first.
    const XmlTreeNode* b = CXmlTreeHandler::FindSibling(orva->nextSibling, "ORVA");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CXmlTreeHandler::FindAttribute(*b, "name")->value, "b");
    // Three pieces meet here: "x & y" from the escaped text, " <z> " from the CDATA section with
    // both its blanks kept, and U+4E2D from the character reference.
    EXPECT_EQ(b->text, "x & y <z> 中");  // every piece of the text, joined
    EXPECT_EQ(CXmlTreeHandler::FindSibling(root->firstChild, "ORVA"), orva);

    EXPECT_EQ(CXmlTreeHandler::FindPath(root, "ORVA"), nullptr);  // the first name must be the node's
    EXPECT_EQ(CXmlTreeHandler::FindPath(root, "ROOT:NONE"), nullptr);
    EXPECT_EQ(CXmlTreeHandler::FindPath(root, "ROOT:ORVA:NONE"), nullptr);
    // A path of one name is answered by the start node itself, without looking at its children.
    EXPECT_EQ(CXmlTreeHandler::FindPath(root, "ROOT"), root);
    EXPECT_EQ(CXmlTreeHandler::FindPath(nullptr, "ROOT"), nullptr);
}

TEST_F(XmlTreeHandlerTest, Latin1FilesHoldGbkBytes) {
    // The bytes of "北京" in GBK, raw and as character references; a character above U+00FF
    // stays what it is.
    const auto p =
        write("gbk.xml",
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<ROOT>"
              "<S n=\"\xB1\xB1\xBE\xA9\" ref=\"&#xB1;&#xB1;&#xBE;&#xA9;\" wide=\"&#x4E2D;\xBE\xA9\"/>"
              "</ROOT>\r\n");
    // The declared encoding makes the parser turn byte B1 into character U+00B1, the same
    // character that &#xB1; gives. The handler therefore has to take characters up to U+00FF as
    // bytes again and decode them as GBK: B1 B1 is 北 and BE A9 is 京.
    ASSERT_EQ(handler_.ParseFile(p), 1) << console_.str();
    const XmlTreeNode* s = handler_.root()->firstChild;
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->attributes.size(), 3u);
    EXPECT_EQ(s->attributes[0].name, "n");
    EXPECT_EQ(s->attributes[0].value, "北京");
    EXPECT_EQ(s->attributes[1].value, "北京");
    // Only the BE A9 after the wide character is decoded as GBK; U+4E2D does not fit in a byte and
    // passes through, which gives 中 followed by 京.
    EXPECT_EQ(s->attributes[2].value, "中京");
}

TEST_F(XmlTreeHandlerTest, ErrorsArePrintedAndFailTheParse) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;  // the start of the console text
    };
    const Case cases[] = {
        {"truncated", "<?xml version=\"1.0\"?>\n<ROOT>\n<ORVA name=\"a\">",
         "\nFatal Error at (file " + (dir_ / "truncated.xml").string() + ", line 3, char 16): "},
        {"malformed", "<ROOT><ORVA name=\"a&b\"/></ROOT>",
         "\nFatal Error at (file " + (dir_ / "malformed.xml").string() + ", line 1, char "},
        {"two top elements", "<ROOT/><ROOT/>", "\nFatal Error at (file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream gathers text across parses, and the comparison below starts at its first
        // character, so the previous case's message has to go first.
        console_.str("");
        // The file is named after the case, which is how "truncated.xml" and "malformed.xml" come
        // to match the paths in the expected messages.
        EXPECT_EQ(handler_.ParseFile(write(std::string(c.what) + ".xml", c.bytes)), 0);
        EXPECT_GE(handler_.errorCount(), 1);
        EXPECT_EQ(console_.str().substr(0, c.message.size()), c.message) << console_.str();
    }
    console_.str("");
    EXPECT_EQ(handler_.ParseFile(dir_ / "missing.xml"), 0);
    EXPECT_NE(console_.str().find("\nFatal Error at (file "), std::string::npos);
    EXPECT_NE(console_.str().find("missing.xml"), std::string::npos) << console_.str();

    // A later good parse starts afresh.
    EXPECT_EQ(handler_.ParseFile(write("ok.xml", "<ROOT/>")), 1);
    // The count belongs to the last parse: the failures above each left it at 1 or more, and they
    // do not add up over the handler's life.
    EXPECT_EQ(handler_.errorCount(), 0);
    EXPECT_EQ(handler_.root()->name, "ROOT");
}

TEST_F(XmlTreeHandlerTest, LoadsNoExternalDtdOrEntityAndLimitsExpansion) {
    // Both files really exist beside the documents that name them. Without them, the checks below
    // would also pass for a handler that tried to load them and found nothing.
    write("secret.txt", "SECRET-CONTENT");
    write("site.dtd", "<!ATTLIST ORVA extra CDATA \"from-the-dtd\">\n<!ENTITY e \"expanded\">\n");

    // An external DTD is not read: its default attribute does not appear.
    EXPECT_EQ(handler_.ParseFile(
                  write("dtd.xml", "<!DOCTYPE ROOT SYSTEM \"site.dtd\">\n<ROOT><ORVA name=\"a\"/></ROOT>")),
              1)
        << console_.str();
    ASSERT_NE(handler_.root()->firstChild, nullptr);
    EXPECT_EQ(CXmlTreeHandler::FindAttribute(*handler_.root()->firstChild, "extra"), nullptr);

    // An external entity is not read: the parse fails and nothing of the file shows.
    EXPECT_EQ(handler_.ParseFile(write(
                  "entity.xml",
                  "<!DOCTYPE ROOT [<!ENTITY x SYSTEM \"secret.txt\">]>\n<ROOT><ORVA>&x;</ORVA></ROOT>")),
              0);
    // Nothing is laid down here about the tree after this failure, so no root, a root without
    // children and a partial tree are all allowed for.
    if (handler_.root() && handler_.root()->firstChild) {
        EXPECT_EQ(handler_.root()->firstChild->text.find("SECRET"), std::string::npos);
    }
    // The console has not been cleared since the test began, so this covers the output of both
    // parses above.
    EXPECT_EQ(console_.str().find("SECRET-CONTENT"), std::string::npos);

    // Nested internal entities that would expand to 10^8 characters are stopped.
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    // Entity a holds 10 characters and each later one is ten references to the one before: b comes
    // to 100, c to 1,000, and i, eight steps after a, to 10^9.
    for (char c = 'b'; c <= 'i'; ++c) {
        bomb += std::string("<!ENTITY ") + c + " \"";
        // The expression c - 1 has type int; the cast makes it a character again so that it joins
        // the string as a letter.
        for (int k = 0; k < 10; ++k) bomb += std::string("&") + static_cast<char>(c - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<r>&i;</r>\n";
    console_.str("");
    EXPECT_EQ(handler_.ParseFile(write("bomb.xml", bomb)), 0);
    EXPECT_NE(console_.str().find("entity expansions"), std::string::npos) << console_.str();
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The outermost element counts as level 1: nested(2) is "<a><a></a></a>" and is two deep.
std::string nested(std::size_t depth) {
    return repeated("<a>", depth) + repeated("</a>", depth);
}

// Files that would cost the reader more than linear time or unbounded memory are refused whole,
// like malformed ones; none of them takes long (the test's own time-out is the check).
TEST_F(XmlTreeHandlerTest, FilesBeyondTheBoundsAreRefused) {
    // The entity and 990 references of 3 bytes make a file of about 903 KB, below the 1048576-byte
    // cap, so it is the entity rule and not the file size that refuses it.
    const std::string bigEntity = "<!DOCTYPE r [<!ENTITY e \"" + std::string(900000, 'x') + "\">]>";
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;  // part of the console text
    };
    // The inputs at the edges are built from the constants, while 64 and 1048576 are spelled out
    // in the expected messages. The entity that is just too long is never referenced, so its
    // declaration alone must be refused. Text is measured after expansion: 100 references to a
    // 1,000-character entity make 100,000 characters. The default attribute would come to 500,000
    // characters on each of 100,000 elements, from a file of only about 900 KB.
    const Case cases[] = {
        // 840 KB of 120,000 nested elements.
        {"deep nesting", nested(120000), "nested more than 64 deep"},
        {"one level too deep", nested(monitor::kMaxXmlDepth + 1), "nested more than 64 deep"},
        // One 900 KB entity, 990 times: 890 MB of text.
        {"large entity in text", bigEntity + "<r>" + repeated("&e;", 990) + "</r>",
         "entity's text is longer"},
        {"large entity in a value", bigEntity + "<r a=\"" + repeated("&e;", 990) + "\"/>",
         "entity's text is longer"},
        {"entity just too long",
         "<!DOCTYPE r [<!ENTITY e \"" + std::string(monitor::kMaxEntityValueChars + 1, 'x') + "\">]><r/>",
         "entity's text is longer"},
        // Parameter entities are expanded without being counted.
        {"parameter entity",
         "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'y'>\">" + repeated("%p;", 1000) + "]><r/>",
         "parameter entities are not read"},
        {"long element text", "<r>" + std::string(monitor::kMaxXmlElementTextBytes + 1, 't') + "</r>",
         "element's text is longer"},
        {"long text from entities",
         "<!DOCTYPE r [<!ENTITY e \"" + std::string(1000, 'x') + "\">]><r>" + repeated("&e;", 100) + "</r>",
         "element's text is longer"},
        // A default attribute of the document's DTD lands on every element.
        {"repeated default attribute",
         "<!DOCTYPE r [<!ATTLIST a x CDATA \"" + std::string(500000, 'z') + "\">]><r>" +
             repeated("<a/>", 100000) + "</r>",
         "come to more than"},
        {"larger than the file cap", "<r>" + std::string(monitor::kMaxXmlFileBytes, ' ') + "</r>",
         "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        console_.str("");
        EXPECT_EQ(handler_.ParseFile(write("bounds.xml", c.bytes)), 0);
        EXPECT_GE(handler_.errorCount(), 1);
        EXPECT_NE(console_.str().find("Fatal Error at (file "), std::string::npos) << console_.str();
        EXPECT_NE(console_.str().find(c.message), std::string::npos) << console_.str();
    }
}

// A pipe in a file's place is never read: it is refused at once, named, with no writer needed to
// let the reader go. (A regular file that grows is still read no further than the cap: that is
// the file reader's, regular_file_test.)
TEST_F(XmlTreeHandlerTest, APipeIsRefusedAtOnceAndNamed) {
    const fs::path pipe = dir_ / "pipe.xml";
    testsupport::makeFifo(pipe);
    // The guard is set up before the parse because a plain open of a FIFO for reading blocks until
    // something opens it for writing.
    testsupport::FifoGuard guard(pipe);
    EXPECT_EQ(handler_.ParseFile(pipe), 0);
    guard.done();
    EXPECT_FALSE(guard.hadToRelease()) << "the parse waited for a writer";
    EXPECT_EQ(handler_.root(), nullptr);
    EXPECT_NE(console_.str().find("Fatal Error at (file " + pipe.string()), std::string::npos)
        << console_.str();
    EXPECT_NE(console_.str().find(pipe.string() + " is a FIFO, not a regular file"), std::string::npos)
        << console_.str();
}

TEST_F(XmlTreeHandlerTest, FilesAtTheBoundsAreRead) {
    const std::string entity = std::string(monitor::kMaxEntityValueChars, 'x');
    const std::string fullText = std::string(monitor::kMaxXmlElementTextBytes, 't');
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each input sits exactly on a limit and not below it, so a comparison that is off by one
    // shows up here. The 50,000 siblings show that a large number of elements is fine as long as
    // they are not nested and their attributes stay short.
    const Case cases[] = {
        {"nested as deep as allowed", nested(monitor::kMaxXmlDepth)},
        {"longest entity, in text and values",
         "<!DOCTYPE r [<!ENTITY e \"" + entity + "\">]><r a=\"&e;&e;\">&e;</r>"},
        {"longest element text", "<r>" + fullText + "</r>"},
        {"many elements side by side", "<r>" + repeated("<a b=\"c\"/>", 50000) + "</r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        console_.str("");
        EXPECT_EQ(handler_.ParseFile(write("bounds.xml", c.bytes)), 1) << console_.str();
    }
    // The loop shows only that such files are accepted; this parse also checks that nothing was
    // cut off.
    ASSERT_EQ(handler_.ParseFile(write("e.xml", "<!DOCTYPE r [<!ENTITY e \"" + entity +
                                                    "\">]><r a=\"&e;&e;\">" + fullText + "</r>")),
              1);
    // The entity limit holds for one entity's own text, so a value made of two full-length ones is
    // twice that long and still allowed.
    EXPECT_EQ(handler_.root()->attributes[0].value, entity + entity);
    EXPECT_EQ(handler_.root()->text, fullText);
}

}  // namespace
