/*
 * Parses and builds the site list's bytes, and carries them between disk and the site records the
 * program works with. On reading, parseSiteFile splits the bytes into records, readTrailer
 * attaches the protected passwords by record position, and SiteFile::read opens them through the
 * protector. Writing runs the other way: each password is protected, encodeSiteFile checks and
 * lays out the whole file, and only then is the old one replaced. keepBeforeReplace_ links the
 * two: a read that could not keep a damaged file obliges the next write to do so first.
 */
#include "ftp-tool/engine/site_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/bytes/le_reader.h"
#include "platform/bytes/le_writer.h"
#include "platform/file/atomic_file.h"
#include "platform/file/regular_file.h"
#include "platform/text/utf16_field.h"

namespace ftptool {

namespace {

namespace fs = std::filesystem;

// Widths include the closing zero unit, so each is one more than the longest text its field takes:
// 20 against kHostMaxUnits of 19, 10 against 9. Twice the width is the field's size in bytes.
constexpr std::size_t kHostUnits = 20;
constexpr std::size_t kUserUnits = 10;
constexpr std::size_t kPasswordUnits = 10;

// Positions count from zero in the code and from one in the reports: index 0 reads "record 1".
std::string recordLabel(std::size_t index) {
    return "record " + std::to_string(index + 1);
}

// A high surrogate directly followed by a low one is stepped over as a pair; one met in any other
// place is lone. D83D DE00 passes, while D83D 0041 and the reversed DE00 D83D fail at their first
// unit.
bool hasLoneSurrogate(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// One text field of a record; nullopt (with the reason in `why`) when it cannot be taken as it is.
std::optional<std::string> readTextField(std::span<const std::uint8_t> field, std::size_t maxUnits,
                                         std::string_view name, std::string& why) {
    // Tested before the text is read, so that a text running to the edge of its field is refused
    // and not taken for a complete one.
    if (!text::utf16FieldTerminated(field)) {
        why = std::string(name) + " fills its field with no terminator";
        return std::nullopt;
    }
    const std::u16string units = text::readUtf16Field(field);
    // Looked for in the raw units, so that the verdict does not depend on how the conversion to
    // UTF-8 treats a broken pair.
    if (hasLoneSurrogate(units)) {
        why = std::string(name) + " is not valid UTF-16";
        return std::nullopt;
    }
    std::string utf8 = text::utf16ToUtf8(units);
    // The reason names only control characters because the earlier checks cover the rest: a
    // terminator within 20 units leaves at most 19, and lone surrogates are already refused.
    if (!fitsSiteField(utf8, maxUnits)) {
        why = std::string(name) + " holds a control character";
        return std::nullopt;
    }
    return utf8;
}

// Port and password are not looked at, so a record with an empty host and user ends the list even
// when those fields hold something.
bool isEndRecord(std::span<const std::uint8_t> record) {
    return text::readUtf16Field(record.subspan(0, 2 * kHostUnits)).empty() &&
           text::readUtf16Field(record.subspan(44, 2 * kUserUnits)).empty();
}

// Space is refused too, since the range starts at 0x21. A byte above 0x7F fails whether char is
// signed (negative, below 0x21) or unsigned (above 0x7E).
bool printableAscii(std::string_view s) {
    for (const char c : s)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// Reads the trailer after the end record into the protected passwords of the records; `slots`
// maps each record position to its site in `out` (or -1 for a record left out).
void readTrailer(std::span<const std::uint8_t> rest, const std::vector<int>& slots, SiteFileContents& out) {
    bytes::LeReader in(rest);
    // The caller has already matched the mark.
    in.skip(kPasswordTrailerMark.size());
    const std::uint32_t count = in.u32();
    // Texts are matched to records by position alone, so the count must include the records left
    // out: three records with the second refused still need a count of 3.
    if (!in.ok() || count != slots.size()) {
        out.problems.push_back(
            "the password trailer does not match the records; no stored password was read");
        return;
    }
    // All texts are gathered before one is assigned, so a trailer cut short part-way gives no site
    // a password.
    std::vector<std::string> stored(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::uint16_t length = in.u16();
        const auto text = in.bytes(length);
        if (!in.ok()) {
            out.problems.push_back("the password trailer is cut short; no stored password was read");
            return;
        }
        stored[i].assign(reinterpret_cast<const char*>(text.data()), text.size());
    }
    // Reported as a problem, but the texts read so far are complete and are still used below.
    if (in.remaining() != 0) out.problems.push_back("bytes follow the password trailer");
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string& text = stored[i];
        // The text of a left-out record is passed over while i still advances, which keeps later
        // ones aligned: with slots 0, -1, 1 the third text goes to sites[1].
        if (text.empty() || slots[i] < 0) continue;
        if (text.size() > kMaxStoredPasswordBytes || !printableAscii(text) ||
            !protect::SecretProtector::isProtectedText(text)) {
            out.problems.push_back(recordLabel(i) + ": the stored password is not a protected value");
            continue;
        }
        StoredSite& site = out.sites[static_cast<std::size_t>(slots[i])];
        if (!site.plainPassword.empty()) {
            out.problems.push_back(recordLabel(i) +
                                   ": the password is stored twice; the protected one is used");
            site.plainPassword.clear();
        }
        site.protectedPassword = text;
    }
}

// How a file with problems was kept aside.
enum class KeptAside {
    Kept,     // at "lg.bad"
    Nothing,  // a link: the next write replaces it, and what it names stays as it is
    Failed,   // not kept: the file must not be replaced
};

// Keeps the file that `read` read (or refused) at `kept` (file::keepAside); a link or a missing
// file is nothing to keep.
KeptAside keepSiteFileAside(const fs::path& file, const fs::path& kept, const file::ReadResult& read) {
    if (!read.ok() && (read.fault == file::ReadFault::Link || read.fault == file::ReadFault::Missing))
        return KeptAside::Nothing;
    return file::keepAside(file, kept, read).ok ? KeptAside::Kept : KeptAside::Failed;
}

// The file as the reader takes it: a regular file of at most kMaxSiteFileBytes, opened without
// waiting; the program writes it by rename, so a link in its place is refused too.
file::ReadResult readSiteFileBytes(const fs::path& file) {
    return file::readRegularFile(file, kMaxSiteFileBytes, file::LinkRule::Refuse);
}

}  // namespace

SiteFileContents parseSiteFile(std::span<const std::uint8_t> bytes) {
    SiteFileContents out;
    if (bytes.size() > kMaxSiteFileBytes) {
        out.problems.push_back("the file is larger than any site file");
        return out;
    }
    std::vector<int> slots;  // per record before the end: its index in out.sites, or -1
    std::size_t offset = 0;
    bool ended = false;
    // The subtraction cannot wrap: offset grows only by records that were found to fit.
    while (bytes.size() - offset >= kSiteRecordBytes) {
        const auto record = bytes.subspan(offset, kSiteRecordBytes);
        offset += kSiteRecordBytes;
        if (isEndRecord(record)) {
            ended = true;
            break;
        }
        // Each record before the end adds one slot, taken or not, so the slot count is this
        // record's position.
        const std::size_t index = slots.size();
        std::string why;
        const auto host = readTextField(record.subspan(0, 2 * kHostUnits), kHostMaxUnits, "the host", why);
        // Each field is read only when the one before it was accepted, so `why` keeps the first
        // reason found.
        const auto user =
            host ? readTextField(record.subspan(44, 2 * kUserUnits), kUserMaxUnits, "the user", why)
                 : std::nullopt;
        const auto password = user ? readTextField(record.subspan(64, 2 * kPasswordUnits), kPasswordMaxUnits,
                                                   "the password", why)
                                   : std::nullopt;
        bytes::LeReader portReader(record.subspan(40, 4));
        const std::int32_t port = portReader.i32();
        // The port gives the reason only when all three texts were accepted; otherwise the text's
        // own reason stands.
        if (password && !validPort(port)) why = "the port " + std::to_string(port) + " is not 1 to 65535";
        if (!password || !validPort(port)) {
            out.problems.push_back(recordLabel(index) + " is left out: " + why);
            slots.push_back(-1);
            continue;
        }
        slots.push_back(static_cast<int>(out.sites.size()));
        out.sites.push_back(StoredSite{*host, port, *user, *password, {}});
    }
    const auto rest = bytes.subspan(offset);
    // The end of the file may stand in for the end record. A file of 178 bytes gives two records
    // of 84 and a report of 10 bytes left over.
    if (!ended) {
        if (!rest.empty())
            out.problems.push_back("the last record is cut short (" + std::to_string(rest.size()) +
                                   " bytes)");
        return out;
    }
    if (rest.empty()) return out;
    // The view is limited to the bytes present; a rest shorter than the mark then simply compares
    // unequal.
    const std::string_view mark(reinterpret_cast<const char*>(rest.data()),
                                std::min(rest.size(), kPasswordTrailerMark.size()));
    if (mark != kPasswordTrailerMark) {
        out.problems.push_back("the list ends at record " + std::to_string(slots.size() + 1) + "; the " +
                               std::to_string(rest.size()) + " bytes after it were not read");
        return out;
    }
    readTrailer(rest, slots, out);
    return out;
}

// An empty result can mean refusal because a valid file is never empty: with no sites it still has
// 84 + 6 + 4 = 94 bytes, and one site without a password makes it 180.
std::string encodeSiteFile(std::span<const StoredSite> sites) {
    bytes::LeWriter out;
    std::vector<std::uint8_t> record(kSiteRecordBytes);
    for (const StoredSite& site : sites) {
        // The check record carries no password, so only host, port and user are judged here; a
        // site that still has a plain password is refused outright.
        SiteRecord check{site.host, site.port, site.user, {}, {}};
        if (siteRecordProblem(check) || !site.plainPassword.empty()) return {};
        if (!site.protectedPassword.empty() &&
            (site.protectedPassword.size() > kMaxStoredPasswordBytes ||
             !printableAscii(site.protectedPassword) ||
             !protect::SecretProtector::isProtectedText(site.protectedPassword)))
            return {};
        // The buffer is shared by all sites. Clearing it removes the tail of a longer earlier host
        // or user and leaves the password field zero.
        std::fill(record.begin(), record.end(), std::uint8_t{0});
        const std::span<std::uint8_t> r(record);
        if (!text::writeUtf16Field(r.subspan(0, 2 * kHostUnits), site.host) ||
            !text::writeUtf16Field(r.subspan(44, 2 * kUserUnits), site.user))
            return {};
        bytes::LeWriter port;
        port.i32(site.port);
        std::copy(port.data().begin(), port.data().end(), record.begin() + 40);
        if (isEndRecord(r)) return {};  // an empty host and user would end the list here
        out.bytes(record);
    }
    out.zeros(kSiteRecordBytes);
    out.bytes(std::span(reinterpret_cast<const std::uint8_t*>(kPasswordTrailerMark.data()),
                        kPasswordTrailerMark.size()));
    out.u32(static_cast<std::uint32_t>(sites.size()));
    for (const StoredSite& site : sites) {
        // The length fits 16 bits because the loop above refused texts over
        // kMaxStoredPasswordBytes (512).
        out.u16(static_cast<std::uint16_t>(site.protectedPassword.size()));
        out.bytes(std::span(reinterpret_cast<const std::uint8_t*>(site.protectedPassword.data()),
                            site.protectedPassword.size()));
    }
    const auto data = out.data();
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

fs::path siteFilePath(const fs::path& programFolder) {
    return programFolder / "lg";
}

SiteFile::SiteFile(fs::path file, protect::SecretProtector& protector)
    : file_(std::move(file)), protector_(protector) {}

fs::path SiteFile::keptPath() const {
    return fs::path(file_.string() + ".bad");
}

std::vector<SiteRecord> SiteFile::read(SiteFileReport& report) {
    report = {};
    const file::ReadResult bytes = readSiteFileBytes(file_);
    if (bytes.fault == file::ReadFault::Missing) return {};
    SiteFileContents contents;
    if (bytes.ok()) {
        contents = parseSiteFile(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.bytes.data()), bytes.bytes.size()));
    } else {
        contents.problems.push_back(bytes.fault == file::ReadFault::TooLarge
                                        ? file_.string() + " is larger than any site file"
                                        : bytes.detail);
    }
    report.problems = contents.problems;
    // Set again below only if this file has problems and keeping it fails.
    keepBeforeReplace_ = false;
    if (report.damaged()) {
        switch (keepSiteFileAside(file_, keptPath(), bytes)) {
            case KeptAside::Kept:
                report.kept = keptPath();
                break;
            case KeptAside::Nothing:
                break;
            case KeptAside::Failed:
                keepBeforeReplace_ = true;
                break;
        }
    }
    std::vector<SiteRecord> sites;
    for (const StoredSite& stored : contents.sites) {
        SiteRecord site{stored.host, stored.port, stored.user, stored.plainPassword, {}};
        if (!stored.protectedPassword.empty()) {
            const protect::ProtectResult opened = protector_.unprotect(stored.protectedPassword);
            // A password that opens but does not fit its field is treated like one that cannot be
            // opened: its protected text is kept and it is counted as unreadable.
            if (opened.ok && fitsSiteField(opened.value, kPasswordMaxUnits)) {
                site.password = opened.value;
            } else {
                site.keptPassword = stored.protectedPassword;
                ++report.unreadablePasswords;
            }
        }
        sites.push_back(std::move(site));
    }
    return sites;
}

// Each site is checked, protected and encoded before the file is touched, so a refusal for one
// site leaves the old file in place.
SiteWriteResult SiteFile::write(const std::vector<SiteRecord>& sites) {
    std::vector<StoredSite> stored;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const SiteRecord& site = sites[i];
        if (const auto problem = siteRecordProblem(site))
            return {false, "site " + std::to_string(i + 1) + ": " + problem->reason};
        StoredSite s{site.host, site.port, site.user, {}, {}};
        // An entered password takes precedence over a kept one; the kept text goes back unchanged
        // only while the password is empty.
        if (!site.password.empty()) {
            const protect::ProtectResult sealed = protector_.protect(site.password);
            if (!sealed.ok) return {false, "the passwords cannot be protected: " + sealed.error.detail};
            s.protectedPassword = sealed.value;
        } else {
            s.protectedPassword = site.keptPassword;
        }
        stored.push_back(std::move(s));
    }
    const std::string bytes = encodeSiteFile(stored);
    if (bytes.empty()) return {false, "a site cannot be stored in " + file_.string()};
    // Succeeds at once unless the last read left a damaged file unkept. In that case the file is
    // read afresh and keeping is tried again; a link or a file that has since gone does not stop
    // the write, as only Failed does.
    const auto keepOld = [this] {
        file::WriteResult kept;
        kept.ok = !keepBeforeReplace_ ||
                  keepSiteFileAside(file_, keptPath(), readSiteFileBytes(file_)) != KeptAside::Failed;
        if (!kept.ok)
            kept.detail =
                file_.string() + " was not read whole and cannot be kept aside; it was not replaced";
        return kept;
    };
    const file::WriteResult written = file::writeFileAtomically(file_, bytes, keepOld, 0600);
    if (!written.ok) return {false, written.detail};
    // Cleared only after a successful replacement, so after a failed write the next attempt must
    // still keep the old file.
    keepBeforeReplace_ = false;
    return {true, {}};
}

SiteWriteResult SiteFile::append(const SiteRecord& site) {
    SiteFileReport report;
    std::vector<SiteRecord> sites = read(report);
    // Going on would write back only the records that could be read, so a copy must exist first.
    if (report.damaged() && report.kept.empty())
        return {false, file_.string() + " is damaged and could not be kept aside; it was left as it is"};
    // The same site (host, port and user) is kept once: its record takes the new password.
    const auto same = std::find_if(sites.begin(), sites.end(), [&](const SiteRecord& kept) {
        return kept.host == site.host && kept.port == site.port && kept.user == site.user;
    });
    if (same == sites.end()) {
        sites.push_back(site);
    } else if (*same == site) {
        return {true, {}};  // nothing to change
    } else {
        *same = site;
    }
    // The whole list is rewritten, so passwords that read() opened are protected anew.
    return write(sites);
}

}  // namespace ftptool
