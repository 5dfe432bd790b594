// The XML reader of the monitor's site list: a SAX handler that builds a small element tree.
//
// `CXmlTreeHandler::ParseFile` reads a whole file and parses it with Xerces-C's `SAXParser`, with
// this object as its document and error handler (`ParseBytes` parses bytes already read). A parse counts as
// good only when the parser reported no error and no fatal error: a missing, truncated or malformed file
// fails whole (its messages go to the console), and the tree of a failed parse must not be used. Warnings are
// printed and tolerated. The parser loads no external DTD, resolves no external entity and processes no
// namespaces (neither file of the monitor uses them).
//
// Bounds, so that no file costs more than linear time and bounded memory; a file beyond one is
// refused like a malformed one (a "Fatal Error at" line on the console, result 0):
//   - the file: at most kMaxXmlFileBytes;
//   - elements nested at most kMaxXmlDepth deep;
//   - internal entities: at most kMaxEntityExpansions expansions, each entity's replacement text
//     at most kMaxEntityValueChars, so all expansions together give at most about the file cap;
//     parameter entities (which the parser does not count) are refused;
//   - the text of one element at most kMaxXmlElementTextBytes, and the whole tree's names,
//     attribute values and texts at most kMaxXmlTreeTextBytes (attribute defaults of the
//     document's own DTD are repeated on every element, so the file cap alone bounds nothing).
//
// Text: names, attribute values and element text are held as UTF-8. In a file declared
// "iso-8859-1" (how the site list is written) the characters U+0000..U+00FF are the file's own
// bytes, which hold GBK text: they are taken back to bytes and decoded as GBK. Characters above
// U+00FF (only reachable by character references there) are kept as they are. In a file in any
// other encoding (UTF-8, UTF-16, or one Xerces transcodes) the characters are kept as they are.
//
// Ownership: the handler owns every node and attribute of its tree; nodes stay valid until the
// next `ParseFile` or the handler's end. Thread: one thread per handler; Xerces is initialised
// once per process (`initXmlPlatform`) and terminated at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/sax/HandlerBase.hpp>

#include "platform/file/regular_file.h"

namespace monitor {

inline constexpr std::uintmax_t kMaxXmlFileBytes = 1 << 20;
inline constexpr std::size_t kMaxXmlDepth = 64;
inline constexpr std::size_t kMaxEntityExpansions = 1000;
inline constexpr std::size_t kMaxEntityValueChars = kMaxXmlFileBytes / kMaxEntityExpansions;
inline constexpr std::size_t kMaxXmlElementTextBytes = 64 * 1024;
inline constexpr std::size_t kMaxXmlTreeTextBytes = 4 * kMaxXmlFileBytes;

struct XmlTreeAttr {
    std::string name;
    std::string value;
};

struct XmlTreeNode {
    std::string name;
    std::vector<XmlTreeAttr> attributes;  // document order; only those with a name and a value
    std::string text;                     // the element's character data, all chunks joined
    XmlTreeNode* parent = nullptr;
    XmlTreeNode* firstChild = nullptr;
    XmlTreeNode* lastChild = nullptr;
    XmlTreeNode* nextSibling = nullptr;
};

// Initialises the XML platform the first time it is called (thread-safe); every call returns
// whether that succeeded, and on failure Xerces's message in `message`.
bool initXmlPlatform(std::string* message = nullptr);

class CXmlTreeHandler : public xercesc::HandlerBase {
  public:
    // Messages of the parse go to `console` (the process's error stream by default).
    explicit CXmlTreeHandler(std::ostream& console = std::cerr);
    ~CXmlTreeHandler() override;
    CXmlTreeHandler(const CXmlTreeHandler&) = delete;
    CXmlTreeHandler& operator=(const CXmlTreeHandler&) = delete;

    // Parses `path` into a new tree. 1 when the whole file was read without an error, 0 when
    // the platform cannot start, the file cannot be read, it is not well-formed or it passes
    // one of the bounds above. The file is read with file::readRegularFile (regular_file.h): a
    // FIFO, device or folder in its place, and with LinkRule::Refuse a symbolic link, is refused
    // at once and named on the console, never waited on.
    int ParseFile(const std::filesystem::path& path, file::LinkRule links = file::LinkRule::Refuse);
    // Parses a file's bytes that the caller has read, by the same rules; `name` is the file
    // the messages name.
    int ParseBytes(std::string_view bytes, const std::string& name);

    // The document element, or null before a parse or after one that produced nothing.
    const XmlTreeNode* root() const { return root_; }
    // Errors and fatal errors the last parse reported.
    int errorCount() const { return errors_; }

    // Follows `path`, element names separated by ':' ("ROOT:ORVA"): the first name must be the
    // name of `node`, each further one is looked up among the children of the node found so far.
    // Null when a name is not found.
    static const XmlTreeNode* FindPath(const XmlTreeNode* node, std::string_view path);
    // The first node of the sibling chain starting at `node` (itself included) named `name`.
    static const XmlTreeNode* FindSibling(const XmlTreeNode* node, std::string_view name);

    // The attribute `name` of `node`, or null.
    static const XmlTreeAttr* FindAttribute(const XmlTreeNode& node, std::string_view name);

    // Document handler.
    void startElement(const XMLCh* const name, xercesc::AttributeList& attributes) override;
    void endElement(const XMLCh* const name) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;

    // Error handler: prints and counts; never throws, so the parser reports every error.
    void warning(const xercesc::SAXParseException& exc) override;
    void error(const xercesc::SAXParseException& exc) override;
    void fatalError(const xercesc::SAXParseException& exc) override;

    // Set by the parser from the file's XML declaration before the first element.
    void setLatin1Source(bool latin1) { latin1Source_ = latin1; }
    // Where the parser is, for the messages of refused files.
    void setDocumentLocator(const xercesc::Locator* const locator) override { locator_ = locator; }
    // Called by the parser for every entity declaration of the document's DTD: refuses the ones
    // that could expand beyond the bounds.
    void checkEntityDeclaration(bool parameterEntity, std::size_t valueChars);

  private:
    // Parses `bytes` (at most the file cap) into the tree; path_ names them.
    int parse(std::string_view bytes);
    // Prints `why` as a fatal error at the start of the file path_ names (no parser position is
    // known) and counts it. 0.
    int fatalAtStart(const std::string& why);
    // Prints the reason as an error at the parser's position and ends the parse.
    [[noreturn]] void refuse(const std::string& why);
    // Counts `bytes` more text into the tree's budget.
    void spend(std::size_t bytes);
    XmlTreeNode* CreateNode(const XMLCh* name, xercesc::AttributeList& attributes);
    std::string toText(const XMLCh* chars, std::size_t length) const;
    void report(const char* kind, const xercesc::SAXParseException& exc);
    void clear();

    std::ostream& console_;
    std::deque<XmlTreeNode> nodes_;  // owns the tree; a deque keeps node addresses stable
    XmlTreeNode* root_ = nullptr;
    std::vector<XmlTreeNode*> open_;  // the open elements, innermost last
    int errors_ = 0;
    bool latin1Source_ = false;
    const xercesc::Locator* locator_ = nullptr;
    std::size_t treeTextBytes_ = 0;
    std::string path_;  // the file being parsed
};

}  // namespace monitor
