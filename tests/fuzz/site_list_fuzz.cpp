// The site list reader on any file: a load either fails and leaves the list as it was, or gives
// sites that the writer accepts; what the writer then writes loads back to the same sites.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "fuzz_check.h"
#include "fuzz_folder.h"
#include "monitor/core/session/site_list_file.h"
#include "platform/protect/secret_protector.h"

namespace {

bool sameSites(const monitor::SiteList& a, const monitor::SiteList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i]->record == b[i]->record)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static protect::SecretProtector protector(fuzzsupport::fuzzFolder() / "protect.key");
    static std::ostringstream console;
    console.str({});
    const auto file = fuzzsupport::fuzzFolder() / "cfg" / "qksitelst.xml";
    fuzzsupport::writeBytes(file, data, size);

    monitor::SiteListFile sites(file, protector, console);
    monitor::SiteList list;
    monitor::SiteLinkRecord kept;
    kept.name = "keep";
    list.push_back(std::make_unique<monitor::CQKSitelinkObj>(kept));
    if (sites.LoadSiteList(list) == 0) {
        FUZZ_CHECK(list.size() == 1 && list[0]->record.name == "keep");
        return 0;
    }
    for (const auto& site : list) FUZZ_CHECK(!monitor::checkSiteRecord(site->record).has_value());
    FUZZ_CHECK(sites.WriteSiteList(list) == 1);
    monitor::SiteList again;
    FUZZ_CHECK(sites.LoadSiteList(again) == 1);
    FUZZ_CHECK(sameSites(list, again));
    return 0;
}
