// The FTP tool's site file reader on any bytes: it never reads past the file, every site it gives
// fits the file's fields, and what the writer makes of those sites reads back to the same sites
// with no problem.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ftp-tool/engine/site_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ftptool::SiteFileContents read = ftptool::parseSiteFile(std::span(data, size));
    std::vector<ftptool::StoredSite> sites;
    for (const ftptool::StoredSite& site : read.sites) {
        FUZZ_CHECK(!ftptool::siteRecordProblem({site.host, site.port, site.user, site.plainPassword, {}}));
        FUZZ_CHECK(site.plainPassword.empty() || site.protectedPassword.empty());
        // What this program writes: the password only in its protected form.
        sites.push_back({site.host, site.port, site.user, {}, site.protectedPassword});
    }
    const std::string bytes = ftptool::encodeSiteFile(sites);
    FUZZ_CHECK(!bytes.empty());
    const ftptool::SiteFileContents again =
        ftptool::parseSiteFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    FUZZ_CHECK(again.problems.empty());
    FUZZ_CHECK(again.sites == sites);
    return 0;
}
