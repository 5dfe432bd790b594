// Site records for tests: a client-mode or server-mode site of three channels and one sensor,
// the channel format entries a test puts in use, and site lists made from records and back.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "monitor/core/config/site_link_record.h"

namespace testsupport {

// A channel format entry with its blocks per second worked out from `samp` and `dataCnt`.
inline monitor::ChannelFormat formatEntry(int chn, int samp, int phase, int dataCnt) {
    return {chn, samp, phase, dataCnt, monitor::blocksPerSecond(samp, dataCnt)};
}

// A site in client mode: the monitor logs in on `address`:`port` as `user`.
inline monitor::SiteLinkRecord clientSiteRecord(std::string name, std::string address, int port,
                                                std::string user, std::string password) {
    monitor::SiteLinkRecord r;
    r.name = std::move(name);
    r.protocol = monitor::SiteProtocol::Client;
    r.ch_sum = 3;
    r.sens_sum = 1;
    r.ip_addr = std::move(address);
    r.cmd_port = port;
    r.user = std::move(user);
    r.password = std::move(password);
    return r;
}

// A site in server mode: the monitor listens on `port` (0: any free port) for the instrument at
// `expectedAddress` (empty: any peer).
inline monitor::SiteLinkRecord serverSiteRecord(std::string name, int port,
                                                std::string expectedAddress = {}) {
    monitor::SiteLinkRecord r;
    r.name = std::move(name);
    r.protocol = monitor::SiteProtocol::Server;
    r.ch_sum = 3;
    r.sens_sum = 1;
    r.ip_addr = std::move(expectedAddress);
    r.cmd_port = port;
    return r;
}

// `site` with each of `entries` at its channel number's place (entry chn_id - 1).
inline monitor::SiteLinkRecord withFormats(monitor::SiteLinkRecord site,
                                           std::initializer_list<monitor::ChannelFormat> entries) {
    for (const monitor::ChannelFormat& entry : entries)
        site.formats.at(static_cast<std::size_t>(entry.chn_id - 1)) = entry;
    return site;
}

// A client site "北京台站" with entries 0 (channel 1: 100 sps in blocks of 20, 5 blocks per
// second) and 2 (channel 3: 500 sps in blocks of 30, 17 per second) in use, and entry 5 beyond
// the first three: the channels of a site with a gap.
inline monitor::SiteLinkRecord siteWithEntries0And2() {
    return withFormats(clientSiteRecord("北京台站", "", 0, "", ""),
                       {formatEntry(1, 100, 2, 20), formatEntry(3, 500, 2, 30), formatEntry(6, 100, 2, 100)});
}

// A site list holding copies of `records`, in order.
inline monitor::SiteList siteListOf(const std::vector<monitor::SiteLinkRecord>& records) {
    monitor::SiteList list;
    for (const auto& r : records) list.push_back(std::make_unique<monitor::CQKSitelinkObj>(r));
    return list;
}

// The records of a site list, in order.
inline std::vector<monitor::SiteLinkRecord> recordsOf(const monitor::SiteList& list) {
    std::vector<monitor::SiteLinkRecord> out;
    for (const auto& s : list) out.push_back(s->record);
    return out;
}

}  // namespace testsupport
