// The rules of the data forwarding and service dialogs: channel lists within their field, the
// MERIX mappings (resume limit, location, frame length), entries to fields and back, and the
// payloads of the time-server and alarm-number frames byte for byte.
#include "monitor/core/settings/forwarding_rules.h"

#include <gtest/gtest.h>

#include "support/frame_check.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The field has 16 bytes. A list of n one-digit channels takes 2n - 1 characters, so 8 channels
// take 15 and leave one byte for the terminator. A ninth would need 17 characters, so the list
// ends after "7" and never in the middle of a number or on a comma.
TEST(ForwardingRules, ChannelListStaysInsideItsFieldAndEndsOnAWholeNumber) {
    const struct {
        int count;
        const char* list;
    } rows[] = {
        {-3, ""},
        {0, ""},
        {1, "0"},
        {3, "0,1,2"},
        {7, "0,1,2,3,4,5,6"},
        {8, "0,1,2,3,4,5,6,7"},  // 15 characters: fills the field with its terminator
        {9, "0,1,2,3,4,5,6,7"},
        {12, "0,1,2,3,4,5,6,7"},
        {32767, "0,1,2,3,4,5,6,7"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.count);
        EXPECT_EQ(monitor::channelListText(r.count), r.list);
        monitor::ActiveSendEntry entry;
        monitor::ServerFields fields;
        // The address has to be set, as saving refuses an entry without one and the channel list
        // would never be written.
        fields.address = "10.0.0.1";
        ASSERT_TRUE(monitor::saveServerFields(fields, r.count, entry));
        EXPECT_EQ(entry.channelList.text(), r.list);
        // The last byte must remain the terminator even when the list is at its longest.
        EXPECT_EQ(entry.channelList.bytes[15], '\0');
    }
}

TEST(ForwardingRules, MerixMappingsOfResumeLocationAndFrameLength) {
    // The limits form a list of seven positions, from 60 seconds at 0 to 7200 at 6. A value not on
    // the list gives no position and is not rounded to a neighbour: 601 does not become 600.
    EXPECT_EQ(monitor::resumeIndexOf(600), 2);
    EXPECT_EQ(monitor::resumeIndexOf(60), 0);
    EXPECT_EQ(monitor::resumeIndexOf(7200), 6);
    EXPECT_EQ(monitor::resumeIndexOf(601), std::nullopt);
    EXPECT_EQ(monitor::resumeIndexOf(0), std::nullopt);
    EXPECT_EQ(monitor::resumeLimitOf(2), 600);
    // Positions outside the list, such as -1 for no selection, fall back to 300 seconds.
    EXPECT_EQ(monitor::resumeLimitOf(-1), 300);
    EXPECT_EQ(monitor::resumeLimitOf(7), 300);

    // One-digit codes are padded to two digits, and parseLocation reads "7" and "07" alike.
    EXPECT_EQ(monitor::locationText(7), "07");
    EXPECT_EQ(monitor::locationText(42), "42");
    const struct {
        const char* text;
        // No value means the text is refused. That differs from 0, which is what an empty text
        // gives.
        std::optional<std::uint16_t> code;
    } locations[] = {{"7", 7},
                     {"07", 7},
                     {"99", 99},
                     {"", 0},
                     {"-1", std::nullopt},
                     {"ab", std::nullopt},
                     {"123", std::nullopt},
                     {" 1", std::nullopt}};
    for (const auto& l : locations) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(monitor::parseLocation(l.text), l.code);
    }

    // A frame-length code outside 0..1 shows (and goes back) as 0, never as "no selection".
    for (const auto& [code, index] : {std::pair{0, 0}, {1, 1}, {5, 0}, {65535, 0}}) {
        EXPECT_EQ(monitor::frameLengthIndexOf(static_cast<std::uint16_t>(code)), index);
    }
}

TEST(ForwardingRules, EntriesLoadBoundedAndSaveOnlyWithAnAddress) {
    monitor::MerixServerEntry entry;
    entry.enabled = 7;  // any non-zero value is "yes"
    entry.adminRight = 0;
    entry.dataType = 5;             // kept as it is
    // The address and the verification code are filled to the last byte, so loading must stop at
    // the end of the field and cannot rely on a terminator. The expected strings are exactly 44
    // and 32 characters long.
    entry.address.bytes.fill('a');  // 44 bytes, no terminator
    entry.verificationCode.bytes.fill('k');
    entry.locationCode = 3;
    entry.frameLengthCode = 9;
    entry.resumeLimitSeconds = 1234;  // none of the list's
    monitor::ServerFields fields;
    // Set before loading, because the entry's 1234 seconds match no position and loading must then
    // leave this selection alone.
    fields.resume = 4;
    monitor::loadServerFields(entry, fields);
    EXPECT_EQ(fields.enabled, 1);
    EXPECT_EQ(fields.dataType, 5);
    EXPECT_EQ(fields.address, std::string(44, 'a'));
    EXPECT_EQ(fields.verificationCode, std::string(32, 'k'));
    EXPECT_EQ(fields.location, "03");
    // The entry's code 9 is outside 0..1 and opens as 0. Saving below writes that 0 back, so the 9
    // is not kept.
    EXPECT_EQ(fields.frameLength, 0);
    EXPECT_EQ(fields.resume, 4);  // the previous selection stays

    // An empty address leaves the record as it was.
    const monitor::MerixServerEntry before = entry;
    fields.address.clear();
    // The new port gives the refused save something to write. The comparison below covers the
    // whole record, so a partial write would show there.
    fields.port = 99;
    EXPECT_FALSE(monitor::saveServerFields(fields, 3, entry));
    EXPECT_EQ(entry, before);

    fields.address = "192.168.1.9";
    fields.codeZ = "BHZ";
    EXPECT_TRUE(monitor::saveServerFields(fields, 3, entry));
    EXPECT_EQ(entry.dataType, 5);
    EXPECT_EQ(entry.frameLengthCode, 0);
    // The kept selection 4 stands for 1800 seconds and now replaces the 1234 that was on no list.
    EXPECT_EQ(entry.resumeLimitSeconds, 1800);
    EXPECT_EQ(entry.locationCode, 3);
    EXPECT_EQ(entry.channelList.text(), "0,1,2");
    EXPECT_EQ(entry.channelCodeZ.text(), "BHZ");
    EXPECT_TRUE(entry.reservedCode.empty());
    // The code fills all 32 bytes again after the round trip, with no character given up for a
    // terminator.
    EXPECT_EQ(entry.verificationCode.gbk(), std::string(32, 'k'));
}

TEST(ForwardingRules, MerixSettingCarriesFourEntriesAndTwoZeroBytes) {
    std::array<monitor::MerixServerEntry, monitor::kServerEntryCount> entries{};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        entries[k].serverIndex = static_cast<std::uint16_t>(k);
        // Each entry gets its own letter, A to D, so swapped or shifted entries would be noticed.
        entries[k].verificationCode.set(std::string(32, static_cast<char>('A' + k)), false);
        entries[k].address.set("10.0.0." + std::to_string(k));
    }
    bytes::LeWriter w;
    monitor::writeMerixSetting(entries, w);
    const std::span<const std::uint8_t> p = w.data();
    // Four entries of 132 bytes make 528, and two zero bytes follow at 528 and 529.
    ASSERT_EQ(p.size(), 530u);
    EXPECT_EQ(p[528], 0);
    EXPECT_EQ(p[529], 0);
    for (std::size_t k = 0; k < 4; ++k) {
        // Within an entry the index comes first, the code takes bytes 8 to 39 and the address
        // starts at byte 40.
        const std::size_t at = 132 * k;
        EXPECT_EQ(p[at], k);
        // The full-width code ends exactly where the address begins.
        EXPECT_EQ(std::string(p.begin() + static_cast<long>(at + 8), p.begin() + static_cast<long>(at + 40)),
                  std::string(32, static_cast<char>('A' + k)));
        // The first character of "10.0.0.k". A terminator added after the code would appear here
        // instead.
        EXPECT_EQ(p[at + 40], '1');
    }
}

TEST(ForwardingRules, TimeServerAndAlarmNumberFramesByteForByte) {
    const Bytes ntp = monitor::replyFrame(
        monitor::timeServerSetting({"ntp.example.org", "", "12345678901234567890"}), 0xA07C);
    // 8 + 3 x 20 + 2 = 70 bytes. The three texts start at 8, 28 and 48 of the frame, and the
    // closing bytes at 68.
    ASSERT_EQ(ntp.size(), 70u);
    EXPECT_EQ(ntp[68], 0x8D);
    EXPECT_EQ(ntp[69], 0xCC);
    // The 20-character name fills its field; nothing after it is touched.
    EXPECT_EQ(std::string(ntp.begin() + 48, ntp.begin() + 68), "12345678901234567890");
    // The empty second text is sent as 20 zero bytes, so the third stays in its place.
    EXPECT_EQ(Bytes(ntp.begin() + 28, ntp.begin() + 48), Bytes(20, 0));

    const std::string rows[] = {"13800000000", "10086"};
    const Bytes alarm = monitor::replyFrame(monitor::alarmNumberSetting(0, rows), 0xA07D);
    // Stops on another size, since the last two bytes are read by index next.
    ASSERT_EQ(alarm.size(), 254u);
    EXPECT_EQ(alarm[252], 0x10);
    EXPECT_EQ(alarm[253], 0x83);
    EXPECT_EQ(testsupport::FrameCheck(alarm).problem(), "");

    // The first empty row ends the list; the kind bounds it.
    const std::string gap[] = {"1", "2", "", "4"};
    // The third row is empty, so "4" is dropped although it is filled in. Two numbers are counted
    // and the slot after them stays empty.
    const monitor::AlarmNumbersReply two = monitor::alarmNumberSetting(0, gap);
    // The kind is passed counting from 0 but goes into the record counting from 1.
    EXPECT_EQ(two.kind, 1);
    EXPECT_EQ(two.count, 2);
    EXPECT_TRUE(two.numbers[2].empty());
    std::vector<std::string> many(25, "5");
    // The same 25 rows are cut to 5 for kind 0 and to 20 for kind 1.
    EXPECT_EQ(monitor::alarmNumberSetting(0, many).count, 5);
    const monitor::AlarmNumbersReply quake = monitor::alarmNumberSetting(1, many);
    EXPECT_EQ(quake.kind, 2);
    EXPECT_EQ(quake.count, 20);
}

TEST(ForwardingRules, ServiceCodesByKind) {
    // The three codes are not consecutive, as 0xA035 follows 0xA031, so they cannot be computed
    // from the kind. Kinds outside 1..3 give no code.
    EXPECT_EQ(monitor::serviceSettingCode(1), 0xA030);
    EXPECT_EQ(monitor::serviceSettingCode(2), 0xA031);
    EXPECT_EQ(monitor::serviceSettingCode(3), 0xA035);
    EXPECT_EQ(monitor::serviceSettingCode(0), std::nullopt);
    EXPECT_EQ(monitor::serviceSettingCode(4), std::nullopt);
}

}  // namespace
