/*
 * Turns the connection manager dialog's fields and format grid into a site record, and decides
 * whether that record may be saved. A record's formats become grid texts, the edited texts are
 * read back into formats, and these are merged with the other fields into a new or an existing
 * record. Two independent checks follow, one on the record itself and one on its name within the
 * list; each returns an empty optional when it finds nothing to refuse. Refusals carry a code,
 * which maps to the Chinese message, and an English detail. The functions keep no state between
 * calls.
 */
#include "monitor/core/session/connection_manager_rules.h"

#include <arpa/inet.h>

#include <algorithm>

#include "monitor/core/config/data_directories.h"
#include "monitor/core/config/monitor_strings.h"
#include "monitor/core/session/site_list_file.h"
#include "platform/text/number_format.h"

namespace monitor {

namespace {

constexpr std::int32_t kDefaultRate = 100;
constexpr std::int32_t kDefaultDataCnt = 20;
constexpr std::size_t kOneSpsFirst = 6;  // entries 7, 8, 9

// Text that does not parse counts as 0, so a bad data length reads as 0 instead of stopping the
// read.
std::int32_t gridNumber(std::string_view text) {
    return text::parseInteger<std::int32_t>(text).value_or(0);
}

bool isGridRate(std::int32_t samp) {
    return std::find(kFormatGridRates.begin(), kFormatGridRates.end(), samp) != kFormatGridRates.end();
}

// Equality with ASCII letters compared without regard to case (the other bytes exactly).
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A plain range test instead of std::tolower: bytes of UTF-8 text can be negative as char,
        // which std::tolower must not be given, and they have to compare unchanged.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Derives the block rate from the same rate and length it stores, so the three values agree. `chn`
// is the 1-based entry number, one more than the array index.
ChannelFormat formatEntry(std::int32_t chn, std::int32_t samp, std::int32_t phase, std::int32_t dataCnt) {
    return ChannelFormat{chn, samp, phase, dataCnt, blocksPerSecond(samp, dataCnt)};
}

void applyFields(SiteLinkRecord& site, const SiteFields& fields) {
    site.name = fields.name;
    site.ip_addr = fields.address;
    site.cmd_port = static_cast<std::int32_t>(fields.port);
    site.protocol = fields.activeSend ? SiteProtocol::Server : SiteProtocol::Client;
    // The instrument connects in active-send mode: the monitor logs in nowhere.
    site.user = fields.activeSend ? std::string() : fields.user;
    site.password = fields.activeSend ? std::string() : fields.password;
    // A stored password that could not be opened is kept until a new one is entered.
    if (fields.activeSend || !site.password.empty()) site.keptPassword.clear();
}

}  // namespace

// A null site gives rows with the defaults: rate 100, minimum phase, data length 20.
FormatGridTexts formatGridTextsOf(const SiteLinkRecord* site) {
    FormatGridTexts rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::int32_t samp = kDefaultRate;
        std::int32_t phase = 2;
        std::int32_t dataCnt = kDefaultDataCnt;
        if (site != nullptr) {
            const ChannelFormat& f = site->formats[i];
            samp = f.samp;
            phase = f.phase;
            dataCnt = f.data_cnt;
            // ReadFormatGrid rejects the whole grid for one rate outside the list, so an unused
            // entry with such a rate is shown as 100. An entry in use keeps its real rate on
            // display, and reading it back unchanged reports that row.
            if (!f.inUse() && !isGridRate(samp)) samp = kDefaultRate;
        }
        rows[i].samp = std::to_string(samp);
        rows[i].phase = std::string(monitorString(phase == 1 ? kLinearPhaseString : kMinimumPhaseString));
        rows[i].dataCnt = std::to_string(dataCnt);
    }
    return rows;
}

// Stops at the first row with an unlisted rate and returns its 1-based number in badRateRow; the
// later formats are then not filled in, so check badRateRow before using them.
FormatGridReading ReadFormatGrid(const FormatGridTexts& rows, bool keepOneSps, bool activeSend) {
    FormatGridReading out;
    const std::string_view linear = monitorString(kLinearPhaseString);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int32_t samp = gridNumber(rows[i].samp);
        if (!isGridRate(samp)) {
            out.badRateRow = static_cast<int>(i) + 1;
            return out;
        }
        // Any text other than the linear phase string, even an empty one, reads as minimum phase
        // (2).
        const std::int32_t phase = equalsIgnoringAsciiCase(rows[i].phase, linear) ? 1 : 2;
        const std::int32_t dataCnt = std::max(gridNumber(rows[i].dataCnt), 0);
        out.formats[i] = formatEntry(static_cast<std::int32_t>(i) + 1, samp, phase, dataCnt);
    }
    // Runs after the rows are read, so rows 7 to 9 still need a listed rate although their values
    // are replaced here.
    if (keepOneSps) {
        for (std::size_t i = kOneSpsFirst; i < kOneSpsFirst + 3; ++i) {
            out.formats[i] = formatEntry(static_cast<std::int32_t>(i) + 1, 1, 1, 1);
        }
    }
    if (activeSend) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ChannelFormat& f = out.formats[i];
            // The typed length, even 0, gives way to a fifth of the rate: 100 gives 20. The block
            // rate depends on the length and must be worked out again after it.
            f.data_cnt = f.samp / 5;
            f.blocks_per_second = blocksPerSecond(f.samp, f.data_cnt);
        }
    }
    return out;
}

// Looks at three entries per sensor from entry 7 on: one sensor covers 7 to 9, two cover 7 to 12.
// The end is computed in 64 bits and capped at the table size, so a huge sens_sum neither
// overflows nor reads past the array.
bool keepsOneSpsChannels(const SiteLinkRecord& site) {
    if (site.sens_sum < 1) return false;
    const std::int64_t end =
        std::min<std::int64_t>(static_cast<std::int64_t>(kOneSpsFirst) + 3LL * site.sens_sum,
                               static_cast<std::int64_t>(kChannelFormatCount));
    for (std::int64_t i = static_cast<std::int64_t>(kOneSpsFirst); i < end; ++i) {
        if (site.formats[static_cast<std::size_t>(i)].inUse()) return true;
    }
    return false;
}

SiteLinkRecord makeAddedSite(const SiteFields& fields, const FormatGridReading& grid) {
    SiteLinkRecord site;
    applyFields(site, fields);
    site.ch_sum = 3;
    site.sens_sum = 1;
    site.formats = grid.formats;
    site.bfreq_chn = 0;
    return site;
}

// Entries beyond the grid rows keep their stored values, unlike makeAddedSite, which takes over
// the whole format array.
void applySiteUpdate(SiteLinkRecord& site, const SiteFields& fields, const FormatGridReading& grid) {
    applyFields(site, fields);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kFormatGridRows); ++i)
        site.formats[i] = grid.formats[i];
    // Entries of further sensors: 4-6 and 10-12.
    bool moreSensors = false;
    for (const std::size_t i : {3u, 4u, 5u, 9u, 10u, 11u})
        moreSensors = moreSensors || site.formats[i].inUse();
    // Tested after the grid is copied in, so it sees the new formats. If any of these entries is
    // in use, both sums stay as stored.
    if (!moreSensors) {
        site.sens_sum = 1;
        site.ch_sum = 6;
    }
    site.bfreq_chn = 0;
}

// Returns the first problem found, so the order decides which message the user gets. Duplicate
// names are not looked for here; that needs checkSiteNameUnique.
std::optional<SiteRefusalInfo> checkSiteForSave(const SiteLinkRecord& site) {
    if (site.name.empty()) return SiteRefusalInfo{SiteRefusal::EmptyName, "the site has no name"};
    if (const auto problem = siteNamePathProblem(site.name)) {
        return SiteRefusalInfo{SiteRefusal::UnsafeName, *problem};
    }
    // An address of nothing but spaces counts as missing, like an empty one.
    if (site.protocol == SiteProtocol::Client && site.ip_addr.find_first_not_of(' ') == std::string::npos)
        return SiteRefusalInfo{SiteRefusal::NoAddress, "client mode needs the instrument's address"};
    if (site.protocol == SiteProtocol::Server && !site.ip_addr.empty()) {
        in_addr parsed{};
        // inet_pton takes only a complete dotted address, so a host name or "192.168.1" is
        // refused. An empty address skips this test and stands for any instrument.
        if (::inet_pton(AF_INET, site.ip_addr.c_str(), &parsed) != 1) {
            return SiteRefusalInfo{SiteRefusal::BadExpectedAddress,
                                   "the expected instrument address is not a dotted IPv4 address"};
        }
    }
    bool anyInUse = false;
    for (std::size_t i = 0; i < kChannelFormatCount; ++i) {
        const ChannelFormat& f = site.formats[i];
        if (!f.inUse()) continue;
        anyInUse = true;
        // A length equal to the rate passes: at rate 100, 100 is accepted and 101 refused. Unused
        // entries are not compared.
        if (f.data_cnt > f.samp) {
            return SiteRefusalInfo{SiteRefusal::FrameLongerThanRate,
                                   "channel entry " + std::to_string(i + 1) + ": data length above the rate"};
        }
    }
    if (!anyInUse) return SiteRefusalInfo{SiteRefusal::NoChannelInUse, "no channel entry is in use"};
    if (auto problem = checkSiteRecord(site))
        return SiteRefusalInfo{SiteRefusal::NotStorable, std::move(*problem)};
    return std::nullopt;
}

// `except` is the position of the entry being updated, so that it does not clash with itself; -1
// compares with every entry. Null entries are skipped, and letter case counts. The position in the
// detail text is 0-based.
std::optional<SiteRefusalInfo> checkSiteNameUnique(const SiteList& sites, std::string_view name, int except) {
    for (std::size_t i = 0; i < sites.size(); ++i) {
        if (static_cast<int>(i) == except || !sites[i]) continue;
        if (sites[i]->record.name == name) {
            return SiteRefusalInfo{SiteRefusal::DuplicateName,
                                   "site " + std::to_string(i) + " has the same name"};
        }
    }
    return std::nullopt;
}

std::string deleteSiteQuestion(std::string_view name) {
    return "确定要删除台站“" + std::string(name) + "”吗？\n删除后不能恢复。";
}

std::string_view siteRefusalText(SiteRefusal refusal) {
    switch (refusal) {
        case SiteRefusal::DuplicateName:
            return "已有同名的台站！同名台站会共用一个数据目录，请换一个名称。";
        case SiteRefusal::EmptyName:
            return "请输入台站名称！";
        case SiteRefusal::UnsafeName:
            return "台站名称不能含有“/”、“\\”、“..”或控制字符！";
        case SiteRefusal::BadExpectedAddress:
            return "主动发送方式下，地址为允许连接的仪器地址，应为空（任意仪器）或IP地址，如192.168.1.10！";
        case SiteRefusal::NoAddress:
            return "请输入仪器的地址！";
        case SiteRefusal::NoChannelInUse:
            return "至少要有一个通道的数据帧长度大于0！";
        case SiteRefusal::FrameLongerThanRate:
            return "数据帧长度不能大于采样率！";
        case SiteRefusal::NotStorable:
            return "台站连接参数含有不能保存的字符或超出长度！";
    }
    // Reached only for a value outside the enumerators; the caller then gets an empty text.
    return {};
}

std::string_view siteInUseText() {
    return "该台站正在连接，不能更新或删除！请先断开连接。";
}

}  // namespace monitor
