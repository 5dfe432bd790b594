#include "monitor/core/session/site_list_file.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "monitor/core/config/data_directories.h"
#include "monitor/core/session/xml_tree_handler.h"
#include "platform/file/atomic_file.h"
#include "platform/text/gbk_codec.h"
#include "platform/text/number_format.h"
#include "platform/text/printf_format.h"

namespace monitor {

namespace {

namespace fs = std::filesystem;
using protect::ProtectErrorCode;

constexpr std::string_view kCrLf = "\r\n";

// The text as GBK, cut to `maxBytes` on a character boundary, back as UTF-8.
std::string cutGbk(const std::string& utf8, std::size_t maxBytes) {
    if (utf8.size() <= maxBytes) return utf8;  // GBK never takes more bytes than UTF-8
    return text::gbkToUtf8(text::truncateGbk(text::utf8ToGbk(utf8), maxBytes));
}

std::int32_t intAttribute(const XmlTreeNode& node, std::string_view name) {
    const XmlTreeAttr* attr = CXmlTreeHandler::FindAttribute(node, name);
    if (attr == nullptr) return -1;
    return text::parseInteger<std::int32_t>(attr->value).value_or(-1);
}

std::string textAttribute(const XmlTreeNode& node, std::string_view name) {
    const XmlTreeAttr* attr = CXmlTreeHandler::FindAttribute(node, name);
    return attr == nullptr ? std::string() : attr->value;
}

// Why a DATAFMT entry is not accepted, or nullptr.
const char* formatProblem(const ChannelFormat& f) {
    if (f.chn_id < 1 || f.chn_id > static_cast<std::int32_t>(kChannelFormatCount))
        return "chn_id is not 1 to 12";
    if (f.samp < 1 || f.samp > kMaxSamplesPerSecond) return "samp is not 1 to 500";
    if (f.phase != 1 && f.phase != 2) return "phase is not 1 or 2";
    if (f.data_cnt < 1 || f.data_cnt > f.samp) return "data_cnt is not 1 to samp";
    return nullptr;
}

// Why the site's head fields are not accepted, or nullopt (shared by reader and writer). The
// name becomes the site's data folder: the one rule of data_directories.h applies.
std::optional<std::string> headProblem(const SiteLinkRecord& r) {
    if (r.name.empty()) return "it has no name";
    if (text::gbkByteLength(r.name) > kSiteNameMaxBytes) return "its name is longer than 11 bytes";
    if (const auto problem = siteNamePathProblem(r.name))
        return "its name cannot be a data folder name (" + *problem + ")";
    if (r.protocol != SiteProtocol::Client && r.protocol != SiteProtocol::Server)
        return "protocol is not 1 or 2";
    if (r.sens_sum < 1) return "sens_sum is less than 1";
    if (r.ch_sum < r.sens_sum) return "ch_sum is less than sens_sum";
    if (r.cmd_port < 1 || r.cmd_port > 65535) return "cmd_port is not 1 to 65535";
    return std::nullopt;
}

std::string siteLabel(std::size_t index, const std::string& name) {
    return "site " + std::to_string(index) + " ('" + name + "')";
}

// Why a text field cannot be stored, or nullptr.
const char* textProblem(const std::string& utf8, std::size_t maxBytes) {
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n') return "holds a control character";
    }
    const std::string gbk = text::utf8ToGbk(utf8);
    if (text::gbkToUtf8(gbk) != utf8) return "holds a character that GBK cannot hold";
    if (gbk.size() > maxBytes) return "is too long";
    return nullptr;
}

// GBK bytes as an attribute value: markup characters and line-breaking blanks become
// character references (a trail byte of GBK is never below 0x40, so bytes are safe to test).
void appendEscaped(std::string& out, std::string_view gbk) {
    for (const char c : gbk) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
                out += "&#x9;";
                break;
            case '\n':
                out += "&#xA;";
                break;
            case '\r':
                out += "&#xD;";
                break;
            case '\x7F':
                out += "&#x7F;";
                break;
            default:
                out += c;
        }
    }
}

void appendAttr(std::string& out, std::string_view name, std::string_view gbkValue) {
    out += ' ';
    out += name;
    out += "=\"";
    appendEscaped(out, gbkValue);
    out += '"';
}

void appendAttr(std::string& out, std::string_view name, std::int64_t value) {
    appendAttr(out, name, std::to_string(value));
}

std::vector<std::string> siteNames(const SiteList& list) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const auto& site : list) names.push_back(site->record.name);
    return names;
}

// The user's words for a password key that cannot be used: the key file, what is wrong with it
// and what to do.
std::string keyProblemText(const protect::ProtectError& error, const std::optional<fs::path>& keyFile) {
    const std::string key = keyFile ? keyFile->string() : std::string();
    if (error.code == ProtectErrorCode::KeyFileInsecure && error.keyFileMode) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", *error.keyFileMode);
        return text::formatPrintf(kKeyFileOpenText, {key, std::string(mode)})
            .value_or(std::string(kKeyFileOpenText));
    }
    return text::formatPrintf(kKeyFileUnusableText, {key, error.detail})
        .value_or(std::string(kKeyFileUnusableText));
}

// The user's words for a file that was not read at all; empty for one that could not be read.
std::string_view refusalText(file::ReadFault fault) {
    switch (fault) {
        case file::ReadFault::NotRegular:
            return kNotAFileText;
        case file::ReadFault::Link:
            return kLinkText;
        case file::ReadFault::TooLarge:
            return kTooLargeText;
        default:
            return {};
    }
}

bool isKeyProblem(ProtectErrorCode code) {
    return code == ProtectErrorCode::NoKeyLocation || code == ProtectErrorCode::KeyFileIo ||
           code == ProtectErrorCode::KeyFileInsecure || code == ProtectErrorCode::KeyFileBadSize ||
           code == ProtectErrorCode::CryptoUnavailable;
}

}  // namespace

fs::path siteListPath(const fs::path& monitorFolder) {
    return monitorFolder / "cfg" / "qksitelst.xml";
}

std::optional<std::string> checkSiteRecord(const SiteLinkRecord& r) {
    if (const char* p = textProblem(r.name, kSiteNameMaxBytes)) return std::string("the name ") + p;
    if (auto p = headProblem(r)) return p;
    if (const char* p = textProblem(r.ip_addr, kSiteTextMaxBytes)) return std::string("the address ") + p;
    if (r.protocol == SiteProtocol::Client) {
        if (const char* p = textProblem(r.user, kSiteTextMaxBytes)) return std::string("the user ") + p;
        if (const char* p = textProblem(r.password, kSiteTextMaxBytes))
            return std::string("the password ") + p;
        if (!r.keptPassword.empty() && !protect::SecretProtector::isProtectedText(r.keptPassword))
            return std::string("the kept password is not a protected value");
    }
    bool anyInUse = false;
    for (std::size_t i = 0; i < kChannelFormatCount; ++i) {
        const ChannelFormat& f = r.formats[i];
        if (!f.inUse()) continue;
        anyInUse = true;
        const std::string entry = "channel entry " + std::to_string(i + 1) + ": ";
        if (const char* p = formatProblem(f)) return entry + p;
        if (f.chn_id != static_cast<std::int32_t>(i + 1)) return entry + "chn_id is not its position";
    }
    if (!anyInUse) return "it has no channel in use";
    return std::nullopt;
}

SiteListFile::SiteListFile(fs::path file, protect::SecretProtector& protector, std::ostream& console)
    : file_(std::move(file)), protector_(protector), console_(console) {}

fs::path SiteListFile::backupPath() const {
    return fs::path(file_.string() + ".bak");
}

fs::path SiteListFile::keptPath() const {
    return fs::path(file_.string() + ".bad");
}

int SiteListFile::fail(SiteListErrorCode code, std::string detail) {
    lastError_ = {code, std::move(detail), {}, {}};
    return 0;
}

int SiteListFile::failedLoad(SiteListError error, const file::ReadResult& read) {
    disk_ = DiskState::Failed;
    lastError_ = std::move(error);
    if (lastError_.code == SiteListErrorCode::NotFound) return 0;
    const file::WriteResult kept = keepAside(read);
    if (!kept.ok) {
        console_ << "site list: cannot keep " << file_.string() << " as " << keptPath().string() << ": "
                 << kept.detail << '\n';
    } else {
        lastError_.kept = keptPath();
        console_ << "site list: " << file_.string() << " was not loaded; kept as " << keptPath().string()
                 << '\n';
    }
    return 0;
}

file::WriteResult SiteListFile::keepAside(const file::ReadResult& read) {
    // The copy may hold passwords (plain ones in an older list): it is for its owner only.
    return file::keepAside(file_, keptPath(), read);
}

int SiteListFile::LoadSiteList(SiteList& list) {
    lastError_ = {};
    SiteList sites;
    file::ReadResult read;
    if (SiteListError error = readSites(file_, sites, &read); error.code != SiteListErrorCode::None)
        return failedLoad(std::move(error), read);
    list = std::move(sites);
    disk_ = DiskState::Good;
    diskSites_ = siteNames(list);
    return 1;
}

int SiteListFile::LoadBackup(SiteList& list) {
    SiteList sites;
    if (readSites(backupPath(), sites).code != SiteListErrorCode::None) return 0;
    list = std::move(sites);
    return 1;
}

int SiteListFile::RestoreBackup(SiteList& list) {
    lastError_ = {};
    SiteList sites;
    if (SiteListError error = readSites(backupPath(), sites); error.code != SiteListErrorCode::None)
        return fail(error.code, std::move(error.detail));
    // Written as any list is: the file that failed to load goes aside again (it already is), the
    // backup stays where it is, and the passwords are protected with this user's key.
    disk_ = DiskState::Failed;
    if (WriteSiteList(sites) == 0) return 0;
    list = std::move(sites);
    console_ << "site list: " << file_.string() << " restored from " << backupPath().string() << '\n';
    return 1;
}

SiteListError SiteListFile::readSites(const fs::path& path, SiteList& out, file::ReadResult* readOut) {
    // Read without waiting and refused beyond the file cap; the list is never a link of its own
    // (it is written by rename), so a link in its place is refused too.
    file::ReadResult placeholder;
    file::ReadResult& read = readOut != nullptr ? *readOut : placeholder;
    read = file::readRegularFile(path, kMaxXmlFileBytes, file::LinkRule::Refuse);
    if (!read.ok()) {
        console_ << "\nFatal Error at (file " << path.string() << ", line 0, char 0): " << read.detail
                 << '\n';
        if (read.fault == file::ReadFault::Missing)
            return {SiteListErrorCode::NotFound, path.string() + " does not exist", {}, {}};
        return {SiteListErrorCode::Unreadable, read.detail, {}, std::string(refusalText(read.fault))};
    }
    CXmlTreeHandler handler(console_);
    if (handler.ParseBytes(read.bytes, path.string()) == 0 || handler.root() == nullptr)
        return {SiteListErrorCode::Unreadable, path.string() + " is damaged or cannot be read", {}, {}};
    if (handler.root()->name != "ROOT") {
        console_ << "\n" << path.string() << " is not a site list (its document element is not ROOT)\n";
        return {SiteListErrorCode::NotASiteList, path.string() + " is not a site list", {}, {}};
    }

    SiteList sites;
    std::size_t index = 0;  // position among the ORVA elements, as the writer numbers them
    for (const XmlTreeNode* node = CXmlTreeHandler::FindPath(handler.root(), "ROOT:ORVA"); node != nullptr;
         node = node->nextSibling) {
        if (node->name != "ORVA") continue;
        const std::size_t position = index++;
        SiteLinkRecord r;
        r.name = textAttribute(*node, "name");
        const std::string label = siteLabel(position, r.name);
        if (node->firstChild == nullptr) {
            console_ << "site list: " << label << " skipped: it has no DATAFMT element\n";
            continue;
        }
        r.ch_sum = intAttribute(*node, "ch_sum");
        r.sens_sum = intAttribute(*node, "sens_sum");
        r.cmd_port = intAttribute(*node, "cmd_port");
        r.protocol = static_cast<SiteProtocol>(intAttribute(*node, "protocol"));
        if (const auto p = headProblem(r)) {
            console_ << "site list: " << label << " skipped: " << *p << '\n';
            continue;
        }
        r.ip_addr = cutGbk(textAttribute(*node, "ip_addr"), kSiteTextMaxBytes);
        if (r.protocol == SiteProtocol::Client) {
            r.user = cutGbk(textAttribute(*node, "user"), kSiteTextMaxBytes);
            const std::string stored = textAttribute(*node, "password");
            if (protect::SecretProtector::isProtectedText(stored)) {
                const auto opened = protector_.unprotect(stored);
                if (opened.ok) {
                    // The secret is the password's GBK bytes.
                    r.password = text::gbkToUtf8(text::truncateGbk(opened.value, kSiteTextMaxBytes));
                } else if (isKeyProblem(opened.error.code)) {
                    console_ << "site list: the stored passwords cannot be read: " << opened.error.detail
                             << '\n';
                    return {SiteListErrorCode::KeyUnavailable,
                            opened.error.detail,
                            {},
                            keyProblemText(opened.error, protector_.keyFile())};
                } else {
                    // Kept as it stands: another user's key may still open it, and the next
                    // write must not lose it. The user is asked to enter it again.
                    r.keptPassword = stored;
                    console_ << "site list: " << label << ": the stored password cannot be recovered ("
                             << opened.error.detail << "); it is kept as stored until a new one is entered\n";
                }
            } else {
                r.password = cutGbk(stored, kSiteTextMaxBytes);  // a file from before protection
            }
        }
        r.bfreq_chn = 0;
        for (const XmlTreeNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
            if (child->name != "DATAFMT") continue;
            ChannelFormat f;
            f.chn_id = intAttribute(*child, "chn_id");
            f.samp = intAttribute(*child, "samp");
            f.phase = intAttribute(*child, "phase");
            f.data_cnt = intAttribute(*child, "data_cnt");
            if (const char* p = formatProblem(f)) {
                console_ << "site list: " << label << ": a DATAFMT element is dropped: " << p << '\n';
                continue;
            }
            f.blocks_per_second = blocksPerSecond(f.samp, f.data_cnt);
            r.formats[static_cast<std::size_t>(f.chn_id - 1)] = f;
        }
        // What is left must be a site the writer accepts (for instance one whose DATAFMT elements
        // were all dropped has no channel in use): a site kept here that the writer refuses would
        // make every later save of the list fail.
        if (const auto p = checkSiteRecord(r)) {
            console_ << "site list: " << label << " skipped: " << *p << '\n';
            continue;
        }
        sites.push_back(std::make_unique<CQKSitelinkObj>(r));
    }
    out = std::move(sites);
    return {};
}

bool SiteListFile::mayReplaceBackup() {
    SiteList backup;
    if (readSites(backupPath(), backup).code != SiteListErrorCode::None)
        return true;  // nothing whole to keep
    for (const auto& site : backup) {
        const std::string& name = site->record.name;
        const bool onDisk = std::find(diskSites_.begin(), diskSites_.end(), name) != diskSites_.end();
        if (!onDisk && !deletedSites_.contains(name)) return false;
    }
    return true;
}

int SiteListFile::WriteSiteList(const SiteList& list) {
    lastError_ = {};
    // Everything that can fail without touching the disk comes first.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i])
            return fail(SiteListErrorCode::InvalidSite, "site " + std::to_string(i) + " is missing");
        if (auto problem = checkSiteRecord(list[i]->record)) {
            return fail(SiteListErrorCode::InvalidSite, siteLabel(i, list[i]->record.name) + ": " + *problem);
        }
    }
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";
    out += kCrLf;
    out += "<ROOT>";
    out += kCrLf;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SiteLinkRecord& r = list[i]->record;
        const bool client = r.protocol == SiteProtocol::Client;
        std::string password;
        if (client && r.passwordUnreadable()) {
            password = r.keptPassword;  // byte for byte as it was read
        } else if (client && !r.password.empty()) {
            const auto sealed = protector_.protect(text::utf8ToGbk(r.password));
            if (!sealed.ok) {
                return fail(SiteListErrorCode::CannotProtect,
                            "the password of " + siteLabel(i, r.name) +
                                " cannot be protected: " + sealed.error.detail);
            }
            password = sealed.value;
        }
        out += "<ORVA";
        appendAttr(out, "id", static_cast<std::int64_t>(i));
        appendAttr(out, "name", text::utf8ToGbk(r.name));
        appendAttr(out, "protocol", static_cast<std::int64_t>(r.protocol));
        appendAttr(out, "ip_addr", text::utf8ToGbk(r.ip_addr));
        appendAttr(out, "cmd_port", r.cmd_port);
        appendAttr(out, "user", client ? text::utf8ToGbk(r.user) : std::string());
        appendAttr(out, "password", password);
        appendAttr(out, "ch_sum", r.ch_sum);
        appendAttr(out, "sens_sum", r.sens_sum);
        appendAttr(out, "bfreq_chn", r.bfreq_chn);
        out += '>';
        out += kCrLf;
        for (const ChannelFormat& f : r.formats) {
            if (!f.inUse()) continue;
            out += "<DATAFMT";
            appendAttr(out, "chn_id", f.chn_id);
            appendAttr(out, "samp", f.samp);
            appendAttr(out, "phase", f.phase);
            appendAttr(out, "data_cnt", f.data_cnt);
            out += "></DATAFMT>";
            out += kCrLf;
        }
        out += "</ORVA>";
        out += kCrLf;
    }
    out += "</ROOT>";
    out += kCrLf;

    // Kept before the new file takes its place: the old file as the backup when it is the list
    // this object read or wrote, apart when it is a file whose sites the caller does not hold.
    const auto keepOldFile = [this]() {
        file::WriteResult kept;
        const file::ReadResult old = file::readRegularFile(file_, kMaxXmlFileBytes, file::LinkRule::Refuse);
        if (old.fault == file::ReadFault::Missing || old.fault == file::ReadFault::Link) {
            // Nothing to keep; a link is replaced by the new file and what it names stays as it is.
            kept.ok = true;
            return kept;
        }
        if (!old.ok()) {
            // Too large for a list: moved aside whole. Anything else that cannot be read (a FIFO,
            // a device, a folder) is not replaced.
            kept = keepAside(old);
            if (!kept.ok)
                kept.detail =
                    file_.string() + " cannot be kept aside (" + kept.detail + "); it was not replaced";
            return kept;
        }
        const bool good = disk_ == DiskState::Good;
        if (good && !mayReplaceBackup()) {
            console_ << "site list: " << backupPath().string()
                     << " holds sites that the list does not and that were not deleted; it is kept\n";
            kept.ok = true;
            return kept;
        }
        const fs::path keep = good ? backupPath() : keptPath();
        // The copy holds passwords (plain ones in an older list): for its owner only.
        const file::WriteResult copied = file::writeFileAtomically(keep, old.bytes, {}, 0600);
        if (!copied.ok) {
            kept.error = copied.error;
            kept.detail = "cannot copy " + file_.string() + " to " + keep.string() + ": " + copied.detail;
            return kept;
        }
        if (!good)
            console_ << "site list: the previous " << file_.string() << " was not loaded; kept as "
                     << keep.string() << '\n';
        kept.ok = true;
        return kept;
    };
    // Passwords are in the file, protected or not: a new list is for its owner only.
    const file::WriteResult written = file::writeFileAtomically(file_, out, keepOldFile, 0600);
    if (!written.ok) return fail(SiteListErrorCode::CannotWrite, written.detail);
    disk_ = DiskState::Good;
    std::vector<std::string> names = siteNames(list);
    for (const std::string& name : diskSites_) {
        if (std::find(names.begin(), names.end(), name) == names.end()) deletedSites_.insert(name);
    }
    diskSites_ = std::move(names);
    return 1;
}

}  // namespace monitor
