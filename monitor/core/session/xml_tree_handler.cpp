#include "monitor/core/session/xml_tree_handler.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "platform/text/gbk_codec.h"
#include "platform/text/utf16_field.h"

namespace monitor {

namespace {

namespace xc = xercesc;

// Ends a parse that passed one of the reader's bounds; thrown from the handler through the
// parser, which cleans up after itself, and caught in ParseFile.
struct RefusedFile {};

static_assert(std::is_same_v<XMLCh, char16_t>, "the parser's text is UTF-16 in char16_t");

// UTF-16 to UTF-8 (a lone surrogate, which the parser never delivers, becomes U+FFFD).
std::string toUtf8(const XMLCh* s, std::size_t n) {
    return text::utf16ToUtf8(std::u16string_view(s, n));
}

std::size_t xmlLength(const XMLCh* s) {
    std::size_t n = 0;
    if (s != nullptr) {
        while (s[n] != 0) ++n;
    }
    return n;
}

// Plain UTF-16 to UTF-8, for texts of the parser itself (messages, file names).
std::string utf16ToUtf8(const XMLCh* s) {
    return toUtf8(s, xmlLength(s));
}

std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80         ? 1
                                : (b >> 5) == 6  ? 2
                                : (b >> 4) == 14 ? 3
                                : (b >> 3) == 30 ? 4
                                                 : 0;
        if (len == 0 || i + len > s.size()) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < len; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

bool isLatin1EncodingName(const XMLCh* name) {
    std::string upper;
    for (const char c : utf16ToUtf8(name))
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper == "ISO-8859-1" || upper == "ISO8859-1" || upper == "ISO_8859-1" || upper == "LATIN1" ||
           upper == "LATIN-1" || upper == "L1" || upper == "ISO-LATIN-1" || upper == "ISO_8859-1:1987";
}

// The SAX parser of the site list, told of the file's encoding by its XML declaration.
class TreeParser : public xc::SAXParser {
  public:
    explicit TreeParser(CXmlTreeHandler& handler) : handler_(handler) {}

    void entityDecl(const xc::DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) override {
        handler_.checkEntityDeclaration(isPEDecl, decl.getValueLen());
        xc::SAXParser::entityDecl(decl, isPEDecl, isIgnored);
    }

    void XMLDecl(const XMLCh* const versionStr, const XMLCh* const encodingStr,
                 const XMLCh* const standaloneStr, const XMLCh* const actualEncodingStr) override {
        const XMLCh* used = xmlLength(actualEncodingStr) > 0 ? actualEncodingStr : encodingStr;
        handler_.setLatin1Source(isLatin1EncodingName(used));
        xc::SAXParser::XMLDecl(versionStr, encodingStr, standaloneStr, actualEncodingStr);
    }

  private:
    CXmlTreeHandler& handler_;
};

struct XmlPlatform {
    bool ok = false;
    std::string message;

    XmlPlatform() {
        try {
            xc::XMLPlatformUtils::Initialize();
            ok = true;
        } catch (const xc::XMLException& e) {
            message = utf16ToUtf8(e.getMessage());
        }
    }
    ~XmlPlatform() {
        if (ok) xc::XMLPlatformUtils::Terminate();
    }
};

}  // namespace

bool initXmlPlatform(std::string* message) {
    static XmlPlatform platform;  // constructed once, thread-safe; terminated at exit
    if (!platform.ok && message != nullptr) *message = platform.message;
    return platform.ok;
}

CXmlTreeHandler::CXmlTreeHandler(std::ostream& console) : console_(console) {}

CXmlTreeHandler::~CXmlTreeHandler() = default;

void CXmlTreeHandler::clear() {
    open_.clear();
    root_ = nullptr;
    nodes_.clear();
    errors_ = 0;
    latin1Source_ = false;
    locator_ = nullptr;
    treeTextBytes_ = 0;
    path_.clear();
}

void CXmlTreeHandler::refuse(const std::string& why) {
    if (locator_ != nullptr) {
        console_ << "\nFatal Error at (file " << utf16ToUtf8(locator_->getSystemId()) << ", line "
                 << locator_->getLineNumber() << ", char " << locator_->getColumnNumber() << "): " << why
                 << '\n';
        ++errors_;
    } else {
        fatalAtStart(why);
    }
    throw RefusedFile{};
}

void CXmlTreeHandler::spend(std::size_t bytes) {
    treeTextBytes_ += bytes;
    if (treeTextBytes_ > kMaxXmlTreeTextBytes)
        refuse("the file's names, values and texts come to more than " +
               std::to_string(kMaxXmlTreeTextBytes) + " bytes");
}

void CXmlTreeHandler::checkEntityDeclaration(bool parameterEntity, std::size_t valueChars) {
    if (parameterEntity) refuse("parameter entities are not read");
    if (valueChars > kMaxEntityValueChars)
        refuse("an entity's text is longer than " + std::to_string(kMaxEntityValueChars) + " characters");
}

int CXmlTreeHandler::ParseFile(const std::filesystem::path& path, file::LinkRule links) {
    // The whole file first, without waiting on a FIFO or device in its place and no further than
    // the cap (a file may grow after its size was looked at).
    const file::ReadResult read = file::readRegularFile(path, kMaxXmlFileBytes, links);
    if (!read.ok()) {
        clear();
        path_ = path.string();
        return fatalAtStart(read.detail);
    }
    return ParseBytes(read.bytes, path.string());
}

int CXmlTreeHandler::ParseBytes(std::string_view bytes, const std::string& name) {
    clear();
    std::string initMessage;
    if (!initXmlPlatform(&initMessage)) {
        console_ << "Error during initialization! Message:\n" << initMessage << '\n';
        return 0;
    }
    path_ = name;
    if (bytes.size() > kMaxXmlFileBytes)
        return fatalAtStart("the file is larger than " + std::to_string(kMaxXmlFileBytes) + " bytes");
    return parse(bytes);
}

int CXmlTreeHandler::fatalAtStart(const std::string& why) {
    console_ << "\nFatal Error at (file " << path_ << ", line 0, char 0): " << why << '\n';
    ++errors_;
    return 0;
}

int CXmlTreeHandler::parse(std::string_view bytes) {
    try {
        TreeParser parser(*this);
        // Namespace processing would look every element's prefix up through all open elements.
        parser.setDoNamespaces(false);
        parser.setValidationScheme(xc::SAXParser::Val_Never);
        parser.setLoadExternalDTD(false);
        parser.setDisableDefaultEntityResolution(true);
        xc::SecurityManager security;
        security.setEntityExpansionLimit(kMaxEntityExpansions);
        parser.setSecurityManager(&security);
        parser.setDocumentHandler(this);
        parser.setErrorHandler(this);
        parser.setDTDHandler(this);      // without one the parser reports no entity declaration
        parser.setEntityResolver(this);  // HandlerBase resolves nothing

        // The name the messages give as the file's.
        const std::u16string systemId = utf8ToUtf16(path_);
        xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                     reinterpret_cast<const XMLCh*>(systemId.c_str()), false);
        parser.parse(source);
        errors_ = std::max(errors_, static_cast<int>(parser.getErrorCount()));
    } catch (const RefusedFile&) {
        // Printed and counted where it was refused.
    } catch (const xc::OutOfMemoryException&) {
        console_ << "\nOut of memory while reading '" << path_ << "'\n";
        ++errors_;
    } catch (const xc::XMLException& e) {
        console_ << "\nFile not found: '" << path_ << "'\n" << utf16ToUtf8(e.getMessage()) << '\n';
        ++errors_;
    } catch (const xc::SAXParseException& e) {
        report("Fatal Error", e);
        ++errors_;
    } catch (...) {
        // Nothing may leave the reader; any other failure is a failed parse.
        console_ << "\nError while reading '" << path_ << "'\n";
        ++errors_;
    }
    return errors_ == 0 ? 1 : 0;
}

std::string CXmlTreeHandler::toText(const XMLCh* chars, std::size_t length) const {
    if (!latin1Source_) return toUtf8(chars, length);
    // The file's bytes are GBK read as iso-8859-1: runs of U+0000..U+00FF are bytes, the other
    // runs are text as it stands.
    std::string out;
    for (std::size_t i = 0; i < length;) {
        std::size_t end = i;
        if (chars[i] < 0x100) {
            std::string bytes;
            for (; end < length && chars[end] < 0x100; ++end) bytes += static_cast<char>(chars[end]);
            out += text::gbkToUtf8(bytes);
        } else {
            while (end < length && chars[end] >= 0x100) ++end;
            out += toUtf8(chars + i, end - i);
        }
        i = end;
    }
    return out;
}

XmlTreeNode* CXmlTreeHandler::CreateNode(const XMLCh* name, xc::AttributeList& attributes) {
    if (open_.size() >= kMaxXmlDepth)
        refuse("elements are nested more than " + std::to_string(kMaxXmlDepth) + " deep");
    XmlTreeNode& node = nodes_.emplace_back();
    node.name = toText(name, xmlLength(name));
    spend(node.name.size());
    const XMLSize_t count = attributes.getLength();
    node.attributes.reserve(count);
    for (XMLSize_t i = 0; i < count; ++i) {
        const XMLCh* attrName = attributes.getName(i);
        const XMLCh* attrValue = attributes.getValue(i);
        const std::size_t nameLength = xmlLength(attrName);
        const std::size_t valueLength = xmlLength(attrValue);
        if (nameLength == 0 || valueLength == 0) continue;
        node.attributes.push_back({toText(attrName, nameLength), toText(attrValue, valueLength)});
        spend(node.attributes.back().name.size() + node.attributes.back().value.size());
    }
    XmlTreeNode* parent = open_.empty() ? nullptr : open_.back();
    node.parent = parent;
    if (parent == nullptr) {
        if (root_ == nullptr) root_ = &node;  // a second top element is a fatal error anyway
    } else if (parent->lastChild == nullptr) {
        parent->firstChild = parent->lastChild = &node;
    } else {
        parent->lastChild->nextSibling = &node;
        parent->lastChild = &node;
    }
    return &node;
}

void CXmlTreeHandler::startElement(const XMLCh* const name, xc::AttributeList& attributes) {
    open_.push_back(CreateNode(name, attributes));
}

void CXmlTreeHandler::endElement(const XMLCh* const) {
    if (!open_.empty()) open_.pop_back();
}

void CXmlTreeHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
    // The parser may deliver one text in several pieces: join them.
    if (open_.empty()) return;
    std::string& text = open_.back()->text;
    const std::string piece = toText(chars, length);
    if (text.size() + piece.size() > kMaxXmlElementTextBytes)
        refuse("an element's text is longer than " + std::to_string(kMaxXmlElementTextBytes) + " bytes");
    spend(piece.size());
    text += piece;
}

void CXmlTreeHandler::report(const char* kind, const xc::SAXParseException& exc) {
    console_ << '\n'
             << kind << " at (file " << utf16ToUtf8(exc.getSystemId()) << ", line " << exc.getLineNumber()
             << ", char " << exc.getColumnNumber() << "): " << utf16ToUtf8(exc.getMessage()) << '\n';
}

void CXmlTreeHandler::warning(const xc::SAXParseException& exc) {
    report("Warning", exc);
}

void CXmlTreeHandler::error(const xc::SAXParseException& exc) {
    report("Error", exc);
    ++errors_;
}

void CXmlTreeHandler::fatalError(const xc::SAXParseException& exc) {
    report("Fatal Error", exc);
    ++errors_;
}

const XmlTreeNode* CXmlTreeHandler::FindSibling(const XmlTreeNode* node, std::string_view name) {
    for (; node != nullptr; node = node->nextSibling) {
        if (node->name == name) return node;
    }
    return nullptr;
}

const XmlTreeNode* CXmlTreeHandler::FindPath(const XmlTreeNode* node, std::string_view path) {
    if (node == nullptr) return nullptr;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t end = path.find(':', start);
        const std::string_view name =
            path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (first) {
            if (node->name != name) return nullptr;
            first = false;
        } else {
            node = FindSibling(node->firstChild, name);
            if (node == nullptr) return nullptr;
        }
        if (end == std::string_view::npos) return node;
        start = end + 1;
    }
}

const XmlTreeAttr* CXmlTreeHandler::FindAttribute(const XmlTreeNode& node, std::string_view name) {
    for (const auto& attr : node.attributes) {
        if (attr.name == name) return &attr;
    }
    return nullptr;
}

}  // namespace monitor
