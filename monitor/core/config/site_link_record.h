// One instrument site of the monitor: how to reach it and the formats of its data channels.
//
// Plain values, no behaviour beyond small helpers; copied freely. Text fields hold UTF-8; their
// limits count the bytes the text takes in GBK (the site list file and the instrument's text
// fields are GBK), one less than the original fixed fields' widths (room for the terminator).
// The password is held in the clear in memory only; the site list file stores it protected.
//
// Ownership: the document owns its sites as a `SiteList`; a pointer to one entry (the current
// site) stays valid while the entry is in the list, because each entry is its own allocation.
// Thread: GUI thread. The link thread works on its own copy of the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace monitor {

inline constexpr std::size_t kChannelFormatCount = 12;  // entries of a site's channel table
inline constexpr std::size_t kSiteNameMaxBytes = 11;    // GBK bytes of a site name
inline constexpr std::size_t kSiteTextMaxBytes = 127;   // GBK bytes of ip_addr, user, password
// The channels the monitor shows, records and keeps rings for: the first three format entries.
inline constexpr std::size_t kMonitoredChannelEntries = 3;
inline constexpr std::int32_t kMaxSamplesPerSecond = 500;  // largest rate of the rate table

// How the monitor reaches the instrument. Stored in the site list as 1 and 2.
enum class SiteProtocol : std::int32_t {
    Client = 1,  // the monitor logs in on the instrument's command port
    Server = 2,  // "主动发送方式": the monitor listens on cmd_port and the instrument connects
};

// Samples per second / samples per block, rounded up; 0 when the entry is unused (data_cnt <= 0).
constexpr std::int32_t blocksPerSecond(std::int32_t samp, std::int32_t data_cnt) {
    if (data_cnt <= 0 || samp <= 0) {
        return 0;
    }
    return (samp + data_cnt - 1) / data_cnt;
}

// Entry i describes channel number i + 1 of the data packets.
struct ChannelFormat {
    std::int32_t chn_id = 0;             // identifier sent in the client's channel list, 1..12
    std::int32_t samp = 0;               // samples per second, 1..kMaxSamplesPerSecond
    std::int32_t phase = 0;              // 1 linear phase, 2 minimum phase
    std::int32_t data_cnt = 0;           // samples per data block (frame length); 0 = entry unused
    std::int32_t blocks_per_second = 0;  // blocksPerSecond(samp, data_cnt)

    bool inUse() const { return data_cnt != 0; }
    friend bool operator==(const ChannelFormat&, const ChannelFormat&) = default;
};

// The blocks per second of a format entry: its own, or computed from samp and data_cnt when the
// record does not hold it.
constexpr std::int32_t entryBlocksPerSecond(const ChannelFormat& format) {
    return format.blocks_per_second > 0 ? format.blocks_per_second
                                        : blocksPerSecond(format.samp, format.data_cnt);
}

struct SiteLinkRecord {
    std::string name;           // non-empty, at most kSiteNameMaxBytes in GBK
    std::int32_t ch_sum = 0;    // number of channels
    std::int32_t sens_sum = 0;  // number of sensors; its low 16 bits seed a new session
    // Client mode: the instrument's address. Server mode: the instrument's expected address
    // (empty = accept any peer). At most kSiteTextMaxBytes in GBK.
    std::string ip_addr;
    std::int32_t cmd_port = 0;  // client: the instrument's command port; server: our listening port
    std::string user;           // client mode; at most kSiteTextMaxBytes in GBK
    std::string password;       // client mode; plain text in memory only; kSiteTextMaxBytes
    // Client mode: the stored (protected) password as the site list file held it, when this
    // user's key cannot open it (another account, another configuration folder). `password` is
    // then empty; the file keeps this text byte for byte until a new password is entered.
    std::string keptPassword;
    std::array<ChannelFormat, kChannelFormatCount> formats{};
    std::int32_t bfreq_chn = 0;  // low-rate channel flag: always 0
    SiteProtocol protocol = SiteProtocol::Client;

    // True when the stored password could not be opened and none was entered since.
    bool passwordUnreadable() const {
        return protocol == SiteProtocol::Client && password.empty() && !keptPassword.empty();
    }

    friend bool operator==(const SiteLinkRecord&, const SiteLinkRecord&) = default;
};

// One entry of the document's site list: a record, constructed as a copy of a given one.
struct CQKSitelinkObj {
    explicit CQKSitelinkObj(const SiteLinkRecord& r) : record(r) {}
    SiteLinkRecord record;
};

// The document's sites in file order.
using SiteList = std::vector<std::unique_ptr<CQKSitelinkObj>>;

}  // namespace monitor
