/*
 * Decides whether a site's texts and port can be stored, and gives the first reason when they
 * cannot. siteRecordProblem runs each text through textProblem with that field's limit, and
 * fitsSiteField reduces the same test to yes or no, so both apply the same rules.
 */
#include "ftp-tool/engine/site_record.h"

#include "platform/text/utf16_field.h"

namespace ftptool {

namespace {

// The unsigned cast matters: with a signed char, the UTF-8 bytes from 0x80 up would be negative
// and count as control characters.
bool hasControl(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

std::optional<SiteProblem> textProblem(SiteField field, std::string_view name, std::string_view text,
                                       std::size_t maxUnits) {
    if (hasControl(text)) return SiteProblem{field, 0, std::string(name) + " holds a control character"};
    const std::u16string units = text::utf8ToUtf16(text);
    // Text that does not survive the trip to UTF-16 and back unchanged could not be read back as
    // entered.
    if (text::utf16ToUtf8(units) != text)
        return SiteProblem{field, 0, std::string(name) + " is not valid text"};
    // Length counts UTF-16 units, so a character outside the basic plane takes two: ten of them
    // make 20 and exceed the host's 19.
    if (units.size() > maxUnits)
        return SiteProblem{field, maxUnits,
                           std::string(name) + " is longer than " + std::to_string(maxUnits) + " characters"};
    return std::nullopt;
}

}  // namespace

bool fitsSiteField(std::string_view text, std::size_t maxUnits) {
    // The field and the empty name only fill the problem's text, which is dropped here.
    return !textProblem(SiteField::Host, "", text, maxUnits).has_value();
}

bool validPort(std::int64_t port) {
    return port >= 1 && port <= 65535;
}

std::optional<SiteProblem> siteRecordProblem(const SiteRecord& site) {
    if (auto p = textProblem(SiteField::Host, "the host", site.host, kHostMaxUnits)) return p;
    if (!validPort(site.port)) return SiteProblem{SiteField::Port, 0, "the port is not 1 to 65535"};
    if (auto p = textProblem(SiteField::User, "the user name", site.user, kUserMaxUnits)) return p;
    if (auto p = textProblem(SiteField::Password, "the password", site.password, kPasswordMaxUnits)) return p;
    return std::nullopt;
}

}  // namespace ftptool
