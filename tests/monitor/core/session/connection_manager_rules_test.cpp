/*
 * Checks the rules that turn what is typed in the connection manager into a stored site.
 * ReadFormatGrid turns three rows of text into channel formats, and makeAddedSite or
 * applySiteUpdate joins that reading with the dialog fields into a SiteLinkRecord.
 * checkSiteForSave then accepts the record or gives a reason for refusing it. formatGridTextsOf
 * goes the other way, from a record to grid rows, and must agree with the reader. The last test
 * ties the rules to the site list file: what the check accepts has to come back the same after
 * writing and loading.
 */
#include "monitor/core/session/connection_manager_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "monitor/core/session/site_list_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using monitor::ChannelFormat;
using monitor::FormatGridTexts;
using monitor::SiteLinkRecord;
using monitor::SiteProtocol;
using monitor::SiteRefusal;

// Read as phase 1; the minimum phase text below is read as phase 2.
const std::string kLinear = "线性相位";
const std::string kMinimum = "最小相位";

// Rows a case does not give become 100, minimum phase, 20. A case with one row therefore still
// expects entries 2 and 3 in use, unless the reading stops early or active-send changes the
// length. Rows beyond the grid's size are dropped.
FormatGridTexts rows(std::vector<monitor::FormatGridRow> r) {
    FormatGridTexts out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = i < r.size() ? r[i] : monitor::FormatGridRow{"100", kMinimum, "20"};
    return out;
}

// The last value is the number of frames per second and is written out by hand, not worked out
// here. It is the rate over the data length, and fractions go up in these tables: 100 / 20 gives
// 5, 200 / 30 gives 7 and 100 / 200 gives 1.
ChannelFormat entry(int chn, int samp, int phase, int dataCnt, int bps) {
    return ChannelFormat{chn, samp, phase, dataCnt, bps};
}

// Has to answer false to inUse(), since the table test decides by that call which of its two
// checks an entry gets.
constexpr ChannelFormat kUnused{};

// One grid with its two switches and the reading expected from it. badRateRow counts from 1, with
// 0 for no error, while the index in inUse counts from 0: channel 7 stands at index 6.
struct GridCase {
    const char* what;
    FormatGridTexts texts;
    bool keepOneSps;
    bool activeSend;
    int badRateRow;
    std::vector<std::pair<std::size_t, ChannelFormat>> inUse;  // every other entry must be unused
};

TEST(ReadFormatGrid, Table) {
    // A rate error ends the reading at that row. In the "abc" case entry 1 stays, and row 3 is
    // left unused although its own text is good. A bad data length is milder: it makes its own
    // entry unused and the reading goes on. In active-send mode the length typed is ignored and
    // worked out from the rate: 500 gives 100, 50 gives 10, 200 gives 40.
    const GridCase cases[] = {
        {"linear phase, 100 sps, 20 per frame",
         rows({{"100", kLinear, "20"}, {"200", kMinimum, "30"}, {"50", kMinimum, "50"}}),
         false,
         false,
         0,
         {{0, entry(1, 100, 1, 20, 5)}, {1, entry(2, 200, 2, 30, 7)}, {2, entry(3, 50, 2, 50, 1)}}},
        {"a letter in row 2's rate stops the reading: entry 1 kept, no 1-sps, no active-send rule",
         rows({{"100", kLinear, "20"}, {"abc", kLinear, "20"}, {"100", kLinear, "20"}}),
         true,
         true,
         2,
         {{0, entry(1, 100, 1, 20, 5)}}},
        {"a rate outside the list in row 2 stops the reading as well",
         rows({{"500", kMinimum, "100"}, {"120", kLinear, "20"}}),
         false,
         false,
         2,
         {{0, entry(1, 500, 2, 100, 5)}}},
        {"a rate error in row 1 leaves every entry unused",
         rows({{"0", kLinear, "20"}}),
         false,
         false,
         1,
         {}},
        {"a prefix is not a number: 100Hz is a rate error",
         rows({{"100Hz", kLinear, "20"}}),
         false,
         false,
         1,
         {}},
        {"blanks around a number are allowed",
         rows({{" 200 ", kLinear, " 40"}}),
         false,
         false,
         0,
         {{0, entry(1, 200, 1, 40, 5)}, {1, entry(2, 100, 2, 20, 5)}, {2, entry(3, 100, 2, 20, 5)}}},
        {"client mode: data length 0, negative or text marks the entry unused",
         rows({{"100", kMinimum, "0"}, {"100", kMinimum, "-5"}, {"100", kMinimum, "x"}}),
         false,
         false,
         0,
         {}},
        {"active-send mode: data length = rate / 5, also for a row given 0",
         rows({{"500", kMinimum, "0"}, {"50", kLinear, "7"}, {"200", kMinimum, "200"}}),
         false,
         true,
         0,
         {{0, entry(1, 500, 2, 100, 5)}, {1, entry(2, 50, 1, 10, 5)}, {2, entry(3, 200, 2, 40, 5)}}},
        {"the 1-sps flag adds channels 7, 8 and 9",
         rows({{"100", kMinimum, "25"}, {"100", kMinimum, "0"}, {"100", kMinimum, "0"}}),
         true,
         false,
         0,
         {{0, entry(1, 100, 2, 25, 4)},
          {6, entry(7, 1, 1, 1, 1)},
          {7, entry(8, 1, 1, 1, 1)},
          {8, entry(9, 1, 1, 1, 1)}}},
        {"phase: only the text of string 183 is linear; any other text is minimum phase",
         rows({{"100", kLinear + " ", "20"}, {"100", "", "20"}, {"100", "linear", "20"}}),
         false,
         false,
         0,
         {{0, entry(1, 100, 2, 20, 5)}, {1, entry(2, 100, 2, 20, 5)}, {2, entry(3, 100, 2, 20, 5)}}},
        {"data length above the rate is read as it stands (the save refuses it)",
         rows({{"100", kLinear, "200"}}),
         false,
         false,
         0,
         {{0, entry(1, 100, 1, 200, 1)}, {1, entry(2, 100, 2, 20, 5)}, {2, entry(3, 100, 2, 20, 5)}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        const monitor::FormatGridReading r = monitor::ReadFormatGrid(c.texts, c.keepOneSps, c.activeSend);
        EXPECT_EQ(r.badRateRow, c.badRateRow);
        // Starts with every entry unused and puts the expected ones on top, so an entry that the
        // reading wrongly marks as in use fails too.
        std::vector<ChannelFormat> expected(monitor::kChannelFormatCount, kUnused);
        for (const auto& [index, f] : c.inUse) expected[index] = f;
        for (std::size_t i = 0; i < monitor::kChannelFormatCount; ++i) {
            // Unused entries may keep the rate and phase read before the data length: only
            // "unused" matters for them.
            if (!expected[i].inUse()) {
                EXPECT_FALSE(r.formats[i].inUse()) << "entry " << i + 1;
            } else {
                EXPECT_EQ(r.formats[i], expected[i]) << "entry " << i + 1;
            }
        }
    }
}

// What the grid shows reads back as the entries it came from.
TEST(FormatGridTexts, ShowTheFirstThreeEntriesOrTheDefaults) {
    // The third entry is left as constructed, to stand for one that the site does not use.
    SiteLinkRecord site;
    site.formats[0] = entry(1, 100, 1, 20, 5);
    site.formats[1] = entry(2, 100, 2, 20, 5);
    const FormatGridTexts shown = monitor::formatGridTextsOf(&site);
    EXPECT_EQ(shown[0], (monitor::FormatGridRow{"100", kLinear, "20"}));
    EXPECT_EQ(shown[1], (monitor::FormatGridRow{"100", kMinimum, "20"}));
    // An unused entry read from the file has rate 0: it shows the default rate and length 0,
    // so that saving the site again does not stop on a rate error.
    EXPECT_EQ(shown[2], (monitor::FormatGridRow{"100", kMinimum, "0"}));
    // The way back: the default rate 100 passes the rate check, and the length 0 marks the third
    // entry unused again.
    const monitor::FormatGridReading again = monitor::ReadFormatGrid(shown, false, false);
    EXPECT_EQ(again.badRateRow, 0);
    EXPECT_EQ(again.formats[0], site.formats[0]);
    EXPECT_EQ(again.formats[1], site.formats[1]);
    EXPECT_FALSE(again.formats[2].inUse());

    // With no site the rows show length 20 and not 0, so a new site starts with three channels in
    // use.
    const FormatGridTexts defaults = monitor::formatGridTextsOf(nullptr);
    for (const auto& row : defaults) EXPECT_EQ(row, (monitor::FormatGridRow{"100", kMinimum, "20"}));
}

TEST(KeepsOneSpsChannels, LooksAtTheEntriesOfTheSensorsOnly) {
    SiteLinkRecord site;
    site.sens_sum = 1;
    EXPECT_FALSE(monitor::keepsOneSpsChannels(site));
    // Index 8 is the ninth entry, the last one that counts for one sensor: 6 + 3 x 1 = 9.
    site.formats[8] = entry(9, 1, 1, 1, 1);
    EXPECT_TRUE(monitor::keepsOneSpsChannels(site));
    site.formats[8] = kUnused;
    site.formats[9] = entry(10, 1, 1, 1, 1);  // the tenth: beyond 6 + 3 x 1
    EXPECT_FALSE(monitor::keepsOneSpsChannels(site));
    // The entry has not changed; the second sensor moves the limit from 9 to 12, which now takes
    // in the tenth.
    site.sens_sum = 2;
    EXPECT_TRUE(monitor::keepsOneSpsChannels(site));
    // 6 + 3 x 1,000,000,000 does not fit in a 32-bit int, so the limit has to be held down before
    // or without that sum.
    site.sens_sum = 1'000'000'000;  // clamped to the twelfth entry, no overflow
    EXPECT_TRUE(monitor::keepsOneSpsChannels(site));
    // Without sensors the limit is 6, so the tenth entry is out of reach again.
    site.sens_sum = 0;
    EXPECT_FALSE(monitor::keepsOneSpsChannels(site));
}

// User and password are filled in for active-send as well, so the test below can see that
// makeAddedSite drops them.
monitor::SiteFields fields(std::string name, bool activeSend = false) {
    monitor::SiteFields f;
    f.name = std::move(name);
    f.address = "192.168.1.10";
    f.user = "zovu";
    f.password = "s3cret";
    f.port = 5001;
    f.activeSend = activeSend;
    return f;
}

TEST(SiteFromFields, AddAndUpdateFollowTheDialogAndKeepWhatTheGridDoesNotShow) {
    const monitor::FormatGridReading grid =
        monitor::ReadFormatGrid(rows({{"200", kLinear, "40"}}), false, false);
    const SiteLinkRecord added = monitor::makeAddedSite(fields("新台"), grid);
    EXPECT_EQ(added.name, "新台");
    EXPECT_EQ(added.protocol, SiteProtocol::Client);
    // An added site gets 3 channels, whereas the update of a one-sensor site further down gives 6.
    EXPECT_EQ(added.ch_sum, 3);
    EXPECT_EQ(added.sens_sum, 1);
    EXPECT_EQ(added.user, "zovu");
    EXPECT_EQ(added.password, "s3cret");
    EXPECT_EQ(added.formats, grid.formats);

    // Active-send: the address stays as the expected instrument; no user, no password.
    const SiteLinkRecord server = monitor::makeAddedSite(fields("主动", true), grid);
    EXPECT_EQ(server.protocol, SiteProtocol::Server);
    EXPECT_EQ(server.ip_addr, "192.168.1.10");
    EXPECT_EQ(server.user, "");
    EXPECT_EQ(server.password, "");

    // A two-sensor site from the file: entries 4-6 and 10-12 and both counts survive an update.
    SiteLinkRecord multi = added;
    multi.ch_sum = 12;
    multi.sens_sum = 2;
    // Entries 4, 7 and 12 lie outside the three grid rows, so the dialog never shows them and the
    // update has to carry them over by itself.
    multi.formats[3] = entry(4, 100, 2, 20, 5);
    multi.formats[11] = entry(12, 1, 1, 1, 1);
    multi.formats[6] = entry(7, 1, 1, 1, 1);
    // The row now says 500 with 100 per frame, so entry 1 has to change while the others from the
    // fourth on may not.
    const monitor::FormatGridReading edited =
        monitor::ReadFormatGrid(rows({{"500", kMinimum, "100"}}), monitor::keepsOneSpsChannels(multi), false);
    // Works on a copy, because multi is the reference for the comparison afterwards.
    SiteLinkRecord updated = multi;
    monitor::applySiteUpdate(updated, fields("改名"), edited);
    EXPECT_EQ(updated.name, "改名");
    EXPECT_EQ(updated.formats[0], entry(1, 500, 2, 100, 5));
    // Entries 8 and 9 are covered too. They are unused in multi and must stay so, even where the
    // reading adds 1-sps channels of its own.
    for (std::size_t i = 3; i < monitor::kChannelFormatCount; ++i)
        EXPECT_EQ(updated.formats[i], multi.formats[i]) << i;
    EXPECT_EQ(updated.sens_sum, 2);
    EXPECT_EQ(updated.ch_sum, 12);

    // A one-sensor site gets 6 channels and 1 sensor, as an update always gave.
    SiteLinkRecord single = added;
    monitor::applySiteUpdate(single, fields("单"), edited);
    EXPECT_EQ(single.ch_sum, 6);
    EXPECT_EQ(single.sens_sum, 1);
}

// One change to a good site and the answer expected. The change is a plain function pointer, so
// the lambdas in the table cannot capture anything; no refusal means the site is accepted.
struct RefusalCase {
    const char* what;
    void (*change)(SiteLinkRecord&);
    std::optional<SiteRefusal> refusal;
};

// A client site with the three default rows in use. Each case starts from a new one, so a refusal
// can be traced to its single change.
SiteLinkRecord goodSite() {
    SiteLinkRecord s =
        monitor::makeAddedSite(fields("台站"), monitor::ReadFormatGrid(rows({}), false, false));
    return s;
}

TEST(CheckSiteForSave, RefusesWhatTheReaderWouldDropAndNamesThatLeaveTheDataFolder) {
    // The name limit is counted in GBK bytes: five Chinese characters and one letter make 5 x 2 +
    // 1 = 11 and pass, six characters make 12 and do not. In UTF-8 the same names have 16 and 18
    // bytes. Two dots in a row are refused even without a slash, and a control character counts as
    // UnsafeName in the name but as NotStorable in the user.
    const RefusalCase cases[] = {
        {"a good site", [](SiteLinkRecord&) {}, std::nullopt},
        {"empty name", [](SiteLinkRecord& s) { s.name.clear(); }, SiteRefusal::EmptyName},
        {"slash", [](SiteLinkRecord& s) { s.name = "a/b"; }, SiteRefusal::UnsafeName},
        {"backslash", [](SiteLinkRecord& s) { s.name = "a\\b"; }, SiteRefusal::UnsafeName},
        {"dot dot", [](SiteLinkRecord& s) { s.name = "../../x"; }, SiteRefusal::UnsafeName},
        {"dot dot inside", [](SiteLinkRecord& s) { s.name = "a..b"; }, SiteRefusal::UnsafeName},
        {"dot", [](SiteLinkRecord& s) { s.name = "."; }, SiteRefusal::UnsafeName},
        {"tab", [](SiteLinkRecord& s) { s.name = "a\tb"; }, SiteRefusal::UnsafeName},
        {"DEL", [](SiteLinkRecord& s) { s.name = "a\x7f"; }, SiteRefusal::UnsafeName},
        {"a single dot inside is fine", [](SiteLinkRecord& s) { s.name = "v1.2"; }, std::nullopt},
        {"11 GBK bytes", [](SiteLinkRecord& s) { s.name = "台站一二三a"; }, std::nullopt},
        {"12 GBK bytes", [](SiteLinkRecord& s) { s.name = "台站一二三四"; }, SiteRefusal::NotStorable},
        {"a character GBK cannot hold", [](SiteLinkRecord& s) { s.name = "台\xF0\x9F\x98\x80"; },
         SiteRefusal::NotStorable},
        {"no channel in use",
         [](SiteLinkRecord& s) {
             // A data length of 0 is what marks an entry unused, so this leaves the site without a
             // channel.
             for (auto& f : s.formats) f.data_cnt = 0;
         },
         SiteRefusal::NoChannelInUse},
        {"data length above the rate", [](SiteLinkRecord& s) { s.formats[1] = entry(2, 100, 2, 200, 1); },
         SiteRefusal::FrameLongerThanRate},
        {"data length equal to the rate", [](SiteLinkRecord& s) { s.formats[1] = entry(2, 100, 2, 100, 1); },
         std::nullopt},
        {"active-send: empty expected address",
         [](SiteLinkRecord& s) {
             // Matches what makeAddedSite gives for active-send, without user and password. An
             // empty address is accepted in this mode, while client mode refuses it.
             s.protocol = SiteProtocol::Server;
             s.ip_addr.clear();
             s.user.clear();
             s.password.clear();
         },
         std::nullopt},
        {"active-send: a host name is no expected address",
         [](SiteLinkRecord& s) {
             s.protocol = SiteProtocol::Server;
             s.ip_addr = "instrument.local";
         },
         SiteRefusal::BadExpectedAddress},
        {"client mode: a host name is an address", [](SiteLinkRecord& s) { s.ip_addr = "instrument.local"; },
         std::nullopt},
        {"client mode: no address", [](SiteLinkRecord& s) { s.ip_addr.clear(); }, SiteRefusal::NoAddress},
        {"client mode: blanks are no address", [](SiteLinkRecord& s) { s.ip_addr = "  "; },
         SiteRefusal::NoAddress},
        {"a control character in the user", [](SiteLinkRecord& s) { s.user = "a\x01"; },
         SiteRefusal::NotStorable},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        SiteLinkRecord s = goodSite();
        c.change(s);
        const auto r = monitor::checkSiteForSave(s);
        // Stops here if one side has a refusal and the other has none, so c.refusal surely holds a
        // value where it is read below. The detail is printed for a site refused by surprise.
        ASSERT_EQ(r.has_value(), c.refusal.has_value()) << (r ? r->detail : "");
        if (r) {
            EXPECT_EQ(r->code, *c.refusal);
            // Any code the table can produce needs a text to show to the user.
            EXPECT_FALSE(monitor::siteRefusalText(r->code).empty());
        }
    }
}

// Whatever the save check accepts, the site list reader keeps exactly (unused entries apart).
TEST(CheckSiteForSave, AnAcceptedSiteReadsBackTheSame) {
    const testsupport::TempFolder temp;
    const fs::path& folder = temp.path();
    ASSERT_TRUE(fs::is_directory(folder));
    // Protector and console are declared before the file object that is given them, so they are
    // destroyed after it.
    protect::SecretProtector protector(folder / "key" / "protect.key");
    std::ostringstream console;
    monitor::SiteListFile file(folder / "qksitelst.xml", protector, console);

    monitor::SiteList list;
    // A failed ASSERT leaves just this lambda. The refused site is then missing from the list, and
    // the test goes on and is still reported as failed.
    const auto add = [&](SiteLinkRecord s) {
        ASSERT_FALSE(monitor::checkSiteForSave(s).has_value()) << s.name;
        list.push_back(std::make_unique<monitor::CQKSitelinkObj>(s));
    };
    add(goodSite());
    SiteLinkRecord markup = goodSite();
    // Quotes, ampersands and angle brackets have a meaning in XML, so name, user and password must
    // come back from the file exactly as they went in.
    markup.name = "台\"&<";
    markup.user = "a&b<c>\"d'";
    markup.password = "p&<\"'>";
    add(markup);
    // Covers active-send together with the 1-sps channels 7 to 9, under a name of 10 GBK bytes,
    // close to the limit of 11.
    SiteLinkRecord five =
        monitor::makeAddedSite(fields("地震台五字", true), monitor::ReadFormatGrid(rows({}), true, true));
    add(five);
    // The rate error in row 2 leaves entry 1 as the one channel in use, which is enough for the
    // save check.
    SiteLinkRecord oneRow = monitor::makeAddedSite(
        fields("一行"),
        monitor::ReadFormatGrid(rows({{"100", kLinear, "20"}, {"x", kLinear, "20"}}), false, false));
    add(oneRow);

    ASSERT_EQ(file.WriteSiteList(list), 1) << file.lastError().detail;
    monitor::SiteList read;
    ASSERT_EQ(file.LoadSiteList(read), 1) << file.lastError().detail;
    // An ASSERT, because the loop below uses one index for both lists.
    ASSERT_EQ(read.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i]->record.name);
        SiteLinkRecord expected = list[i]->record;
        // An unused entry can still hold the rate and phase typed in the grid. Clearing it on the
        // expected side allows the whole records to be compared.
        for (auto& f : expected.formats) {
            if (!f.inUse()) f = ChannelFormat{};
        }
        EXPECT_EQ(read[i]->record, expected);
    }
}

}  // namespace
