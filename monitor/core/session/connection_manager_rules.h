// The rules of the connection manager (dialog 130) without its widgets: what the rows of the
// channel-format grid mean, how a site is built from the dialog's fields, and which sites the
// dialog refuses to save.
//
// The dialog saves only what the site list reader keeps (site_list_file.h), so a saved site never
// vanishes at the next start, and only names that make exactly one folder under the data folder
// (data_directories.h's siteNamePathProblem: "..", '/', '\\' and control characters refused).
//
// Plain functions on values; no state, no Qt. Texts are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/core/config/site_link_record.h"

namespace monitor {

// Strings of the dialog.
inline constexpr int kSiteListWriteFailedString = 104;  // "不能保存台站连接参数！"
inline constexpr int kLinearPhaseString = 183;          // "线性相位"
inline constexpr int kMinimumPhaseString = 184;         // "最小相位"
inline constexpr int kSiteModifiedString = 270;         // "%s的连接参数参数已经被修改！..."
inline constexpr int kSampleRateErrorString = 428;      // "输入采样率错误！"
inline constexpr int kGridChannelHeaderString = 429;    // "采集通道"; 430..432 the other headers

// The grid edits the first three channel entries; the rates its drop-down list offers.
inline constexpr int kFormatGridRows = 3;
inline constexpr std::array<std::int32_t, 4> kFormatGridRates = {50, 100, 200, 500};
// The lowest and highest port the dialog accepts.
inline constexpr std::uint32_t kMinSitePort = 5000;
inline constexpr std::uint32_t kMaxSitePort = 65535;

// The texts of one data row of the grid: sample rate, phase, data length (samples per frame).
struct FormatGridRow {
    std::string samp;
    std::string phase;
    std::string dataCnt;

    friend bool operator==(const FormatGridRow&, const FormatGridRow&) = default;
};
using FormatGridTexts = std::array<FormatGridRow, kFormatGridRows>;
using SiteChannelFormats = std::array<ChannelFormat, kChannelFormatCount>;

// What the grid shows for `site` (its first three entries), or the three default rows
// (100, "最小相位", 20) without a site. An unused entry whose rate is not one the grid offers
// (a site read from the file keeps no rate for unused entries) shows the default rate 100 with
// data length 0, so that saving the site again does not stop on a rate error.
FormatGridTexts formatGridTextsOf(const SiteLinkRecord* site);

struct FormatGridReading {
    SiteChannelFormats formats{};  // all twelve entries; unused ones have data_cnt 0
    // 1..3: the row whose rate is not 50, 100, 200 or 500 (the dialog shows string 428); the
    // reading stopped there. 0: every row was read.
    int badRateRow = 0;
};

// Reads the grid's rows into twelve channel entries:
// 1. every entry unused;
// 2. row i into entry i: samp from the rate text (a whole decimal number, blanks around it
//    allowed; anything else counts as 0) must be 50, 100, 200 or 500, else the reading stops
//    here with `badRateRow` = i and steps 3 and 4 are skipped; phase 1 when the text equals
//    "线性相位" (ASCII letters compared without regard to case), else 2; data_cnt from its
//    text, 0 (unused) when it is 0, negative or not a number; chn_id i;
// 3. `keepOneSps`: entries 7, 8, 9 := channels 7, 8, 9 at 1 sample per second, linear phase,
//    data length 1;
// 4. `activeSend`: entries 1-3 get data_cnt = samp / 5 (also a row given 0).
// Blocks per second are samp / data_cnt rounded up.
FormatGridReading ReadFormatGrid(const FormatGridTexts& rows, bool keepOneSps, bool activeSend);

// Whether a site keeps its 1-sample-per-second channels: any of its entries from the seventh up
// to the (6 + 3 x sens_sum)-th, but not past the twelfth, is in use.
bool keepsOneSpsChannels(const SiteLinkRecord& site);

// The dialog's fields. In active-send mode the address is the instrument's expected address
// (empty: any peer), and user and password are not kept.
struct SiteFields {
    std::string name;
    std::string address;
    std::string user;
    std::string password;
    std::uint32_t port = 5001;
    bool activeSend = false;
};

// A new site: the fields, 3 channels of 1 sensor, the grid's twelve entries, protocol 2 in
// active-send mode, else 1.
SiteLinkRecord makeAddedSite(const SiteFields& fields, const FormatGridReading& grid);

// Writes the fields and the grid into an existing site. A kept password that could not be
// opened (SiteLinkRecord::keptPassword) stays while the password field is left empty, and goes
// when a password is entered or the site turns to active-send mode. Entries 1-3 come from the grid; entries
// 4 to 12, which the grid does not show, are kept as they are. A one-sensor site (nothing in use
// in entries 4-6 and 10-12) gets sens_sum 1 and ch_sum 6; a site with more sensors keeps both
// counts with its entries.
void applySiteUpdate(SiteLinkRecord& site, const SiteFields& fields, const FormatGridReading& grid);

enum class SiteRefusal {
    EmptyName,            // no name
    UnsafeName,           // '/', '\\', "..", "." or a control character: not one folder name
    BadExpectedAddress,   // active-send mode: the address is neither empty nor a dotted IPv4
    NoAddress,            // client mode: no instrument address to connect to
    NoChannelInUse,       // every entry unused: the reader would drop the site
    FrameLongerThanRate,  // an entry's data length above its rate: the reader would drop it
    NotStorable,          // another reader rule (a text GBK cannot hold, too long...)
    DuplicateName,        // another site has this name: both would record into one data folder
};

struct SiteRefusalInfo {
    SiteRefusal code = SiteRefusal::NotStorable;
    std::string detail;  // for the console; never holds the password
};

// Why the dialog must not save `site`, or nullopt when the site list reader will keep it as it
// is and its name is a safe folder name.
std::optional<SiteRefusalInfo> checkSiteForSave(const SiteLinkRecord& site);

// DuplicateName when a site of `sites` other than the one at `except` (-1: none) has the name
// `name`, else nullopt. Names are compared exactly, as the data folders are.
std::optional<SiteRefusalInfo> checkSiteNameUnique(const SiteList& sites, std::string_view name, int except);

// The question before a site is deleted (it cannot be undone), with the site's name.
std::string deleteSiteQuestion(std::string_view name);

// The message the dialog shows for a refusal.
std::string_view siteRefusalText(SiteRefusal refusal);
// The message the dialog shows when Update or Delete concerns the site a link thread works for.
std::string_view siteInUseText();

}  // namespace monitor
