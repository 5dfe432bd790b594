/*
 * Feeds hand-built byte buffers to the parameter cache and its records and compares what comes
 * back, so wrong offsets, counts or text widths show up as failed comparisons. A buffer starts as
 * zeros, two small helpers place texts and little-endian numbers at fixed offsets, and the record
 * under test then takes the buffer whole or in part. The sizes and counts are chosen at and just
 * beyond each limit: full-width texts without a terminator, entries one byte short, negative and
 * oversized counts. The wire entries are also written back into a buffer of other bytes, which
 * must then equal the input.
 */
#include "monitor/core/params/device_param_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text/gbk_codec.h"

namespace {

using monitor::AlarmList;
using monitor::DeviceParamCache;
using monitor::FixedText;
using monitor::SensorParamRecord;

using Bytes = std::vector<std::uint8_t>;

// Copies the text without a terminator. In a zeroed buffer a shorter text is ended by the zeros
// behind it, while a text of full width runs right up to the next field. The buffer must already
// reach offset + s.size(), since nothing is grown or checked here.
void putText(Bytes& b, std::size_t offset, std::string_view s) {
    std::memcpy(b.data() + offset, s.data(), s.size());
}

// Low byte first: 30 in width 2 becomes 1E 00. Negative values are cast to 16 bits by the caller,
// so -2 arrives as 0xFFFE and is stored as FE FF. The width must not exceed 4, as a shift of 32
// bits or more is undefined for this type.
void putLe(Bytes& b, std::size_t offset, std::uint32_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) b[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string gbkOf(std::string_view utf8) {
    return text::utf8ToGbk(utf8);
}

TEST(DeviceParamCache, ResetsForNewDocumentAndForSite) {
    DeviceParamCache cache;
    cache.stationName.set("旧台站");
    cache.sensorCount = 3;
    cache.sensors[4].triggerCount = 2;
    cache.sensors[11].rateEntry(5, 2)->enabled = 1;
    // Twelve digits fill one 12-byte number slot completely.
    cache.storeAlarmNumbers(AlarmList::Quake, 1, Bytes(12, '7'));

    cache.resetForNewDocument();
    // The whole cache is compared with a fresh one plus the four values that a new document sets,
    // so anything left from the changes above breaks the equality without being named here.
    DeviceParamCache expected;
    expected.componentCount = 3;
    expected.ipAddress.set("0.0.0.0");
    expected.gateway.set("0.0.0.0");
    expected.subnetMask.set("255.255.255.0");
    EXPECT_EQ(cache, expected);
    EXPECT_EQ(cache.ipAddress.text(), "0.0.0.0");
    EXPECT_EQ(cache.subnetMask.text(), "255.255.255.0");

    monitor::SiteLinkRecord site;
    site.sens_sum = 0x10003;  // only the low 16 bits seed the session
    site.ip_addr = "192.168.1.100";
    // Gives sensor 0 a value that differs from a default record, so that the comparison with
    // SensorParamRecord{} below proves the reset reached the sensors.
    cache.sensors[0].azimuth = 12.5F;
    cache.resetForSite(site);
    EXPECT_EQ(cache.stationNumber, 31073);
    EXPECT_EQ(cache.sensorCount, 3);
    // The two resets differ here: a new document starts with 3 components, a site with 0.
    EXPECT_EQ(cache.componentCount, 0);
    EXPECT_EQ(cache.latitude, -99999.0F);
    EXPECT_EQ(cache.longitude, -99999.0F);
    EXPECT_EQ(cache.elevation, -99999.0F);
    EXPECT_EQ(cache.ipAddress.text(), "192.168.1.100");
    EXPECT_EQ(cache.gateway.text(), "0.0.0.0");
    EXPECT_EQ(cache.subnetMask.text(), "255.255.255.0");
    EXPECT_EQ(cache.sensors[0], SensorParamRecord{});
    EXPECT_TRUE(cache.stationName.empty());

    // A site address longer than the field is cut, keeping the terminator.
    site.ip_addr = std::string(100, 'h');
    cache.resetForSite(site);
    // The 100 bytes come back as 63, because set() leaves room for the terminator. assignWire(),
    // tested below, may fill a field to its last byte.
    EXPECT_EQ(cache.ipAddress.gbk(), std::string(63, 'h'));

    const monitor::DocumentParamFields fields;
    EXPECT_EQ(fields.restartFlag, monitor::RestartFlag::Nothing);
    EXPECT_TRUE(fields.gpsReady);
    EXPECT_TRUE(fields.statusDisplayOn);
    EXPECT_FALSE(fields.zeroAdjustPending);
    EXPECT_EQ(fields.eventRecordEnabled, 0);
    EXPECT_EQ(fields.eventPreSeconds, 20);
    EXPECT_EQ(fields.eventPostSeconds, 20);
    EXPECT_EQ(fields.timeSyncState, 2);
}

TEST(FixedText, ReadsAndCopiesOnlyUpToTheWidth) {
    struct Case {
        std::size_t sourceBytes;
        std::size_t nulAt;  // npos: no terminator in the source
        std::size_t expected;
    };
    // The expected length is the smallest of the source size, the position of the first zero and
    // the width 20. So 25 bytes give 20, 30 bytes with a zero at 7 give 7, and an empty source
    // gives an empty text.
    const Case cases[] = {
        {25, std::string::npos, 20}, {20, std::string::npos, 20}, {21, 20, 20},
        {19, std::string::npos, 19}, {5, std::string::npos, 5},   {30, 7, 7},
        {0, std::string::npos, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceBytes);
        // Exactly sized heap buffer: a read past it is caught by the address sanitizer.
        Bytes source(c.sourceBytes, 'n');
        if (c.nulAt != std::string::npos) source[c.nulAt] = 0;
        FixedText<20> field;
        // Thirteen bytes of older text: if assignWire() did not end the new text, the case of 5
        // bytes would read back as "nnnnnous text".
        field.set("previous text");
        field.assignWire(source);
        EXPECT_EQ(field.gbk(), std::string(c.expected, 'n'));
        EXPECT_EQ(field.text(), std::string(c.expected, 'n'));
    }

    // A full-width field is read only up to its width, not into the field behind it.
    DeviceParamCache cache;
    cache.stationName.assignWire(Bytes(32, 'A'));
    // Filled after the full-width name, so that a read running past the 32 bytes of the name would
    // have letters to pick up.
    cache.stationCode.set("BBBB");
    EXPECT_EQ(cache.stationName.text(), std::string(32, 'A'));
    cache.ntpServers[0].assignWire(Bytes(20, 'x'));
    cache.ntpServers[1].set("pool.ntp.org");
    EXPECT_EQ(cache.ntpServers[0].gbk(), std::string(20, 'x'));
}

TEST(FixedText, FullWidthChineseTextGoesBackByteForByte) {
    const std::string name = gbkOf("北京市海淀区地震监测台站一号站点");  // 16 characters, 32 bytes
    ASSERT_EQ(name.size(), 32U);
    Bytes wire(name.begin(), name.end());
    FixedText<32> field;
    field.assignWire(wire);
    EXPECT_EQ(field.text(), "北京市海淀区地震监测台站一号站点");
    // The 0xEE filling makes a byte that writeTo() skips visible. At exactly 32 bytes there is no
    // room for a terminator and none is expected.
    Bytes out(32, 0xEE);
    field.writeTo(out);
    EXPECT_EQ(out, wire);

    // Into a narrower frame field the text is cut before a double-byte character, never inside.
    FixedText<64> address;
    // 43 letters, a two-byte character and "b" make 46 bytes for a frame field of 44. Only the
    // first half of the character would fit at index 43, so that byte must be zero instead.
    address.setGbk(std::string(43, 'a') + gbkOf("中") + "b");
    Bytes narrow(44, 0xEE);
    address.writeTo(narrow);
    EXPECT_EQ(std::string(narrow.begin(), narrow.begin() + 43), std::string(43, 'a'));
    EXPECT_EQ(narrow[43], 0);
}

TEST(DeviceParamCache, WireCountsAreClampedBeforeIndexing) {
    DeviceParamCache cache;
    // The raw count is a signed 16-bit number from the wire, so both ends of that range are tried.
    // Below 0 it gives no loops, above 12 it gives 12.
    const std::pair<std::int16_t, int> sensorCounts[] = {{-32768, 0}, {-1, 0},  {0, 0},     {3, 3},
                                                         {12, 12},    {13, 12}, {1000, 12}, {32767, 12}};
    for (const auto& [count, loops] : sensorCounts) {
        cache.sensorCount = count;
        EXPECT_EQ(cache.clampedSensorCount(), loops) << count;
    }
    // Sensors are numbered from 0 to 11 but storage cards from 1, so card 2 is storageCards[1] and
    // card 0 is refused.
    EXPECT_EQ(cache.sensor(-1), nullptr);
    EXPECT_EQ(cache.sensor(12), nullptr);
    EXPECT_EQ(cache.sensor(11), &cache.sensors[11]);
    EXPECT_EQ(cache.storageCard(0), nullptr);
    EXPECT_EQ(cache.storageCard(3), nullptr);
    EXPECT_EQ(cache.storageCard(2), &cache.storageCards[1]);

    SensorParamRecord& s = cache.sensors[2];
    // Eight trigger entries: six are kept. A partial entry is not an entry.
    Bytes entries(8 * 36);
    // Entry k carries k + 1 at its offset 2, which is read as triggerNumber; the last entry kept,
    // index 5, must therefore show 6.
    for (std::size_t k = 0; k < 8; ++k) putLe(entries, k * 36 + 2, static_cast<std::uint32_t>(k + 1), 2);
    EXPECT_EQ(s.storeTriggerEntries(entries), 6);
    EXPECT_EQ(s.triggerCount, 6);
    EXPECT_EQ(s.triggers[5].triggerNumber, 6);
    // 35 bytes are one short of an entry. The call still replaces the count, so the six from
    // before no longer count as stored.
    EXPECT_EQ(s.storeTriggerEntries(Bytes(35)), 0);
    EXPECT_EQ(s.triggerCount, 0);
    // The count fields can hold any value, so loops over the arrays must use the stored...Count()
    // methods, which limit the value each time it is read.
    s.triggerCount = 99;
    EXPECT_EQ(s.storedTriggerCount(), 6);
    s.triggerCount = -3;
    EXPECT_EQ(s.storedTriggerCount(), 0);

    s.sineCalibration.pointCount = 51;
    EXPECT_EQ(s.sineCalibration.storedPointCount(), 50);
    s.sineCalibration.pointCount = -1;
    EXPECT_EQ(s.sineCalibration.storedPointCount(), 0);

    // The response block keeps at most its 456 bytes of an over-long frame; its counts are
    // read at payload offsets 20 and 22 and limited to 25.
    Bytes frame(1000, 0x11);
    // The payload begins 4 bytes into the frame, hence 4 + 20 and 4 + 22. The count 30 is limited
    // to 25 and -2 becomes 0.
    putLe(frame, 4 + 20, 30, 2);
    putLe(frame, 4 + 22, static_cast<std::uint16_t>(-2), 2);
    s.setResponseFrame(frame);
    EXPECT_EQ(s.response.back(), 0x11);
    EXPECT_EQ(s.responsePoleCount(), 25);
    EXPECT_EQ(s.responseZeroCount(), 0);
    EXPECT_EQ(s.responsePayload().data(), s.response.data() + 4);

    Bytes block(208);
    // The component count is kept as sent, 5, while clampedComponentCount() limits it to 3 for
    // indexing. A channel index outside 0 to 2 reads as 0.
    putLe(block, 168, 5, 4);
    s.setAccelerometer(block);
    EXPECT_EQ(s.accelerometerComponentCount(), 5);
    EXPECT_EQ(s.clampedComponentCount(), 3);
    EXPECT_EQ(s.accelerometerChannel(3), 0);
    EXPECT_EQ(s.accelerometerChannel(-1), 0);

    // Alarm lists: a count above 20 keeps 20; numbers are read only as far as the reply reaches.
    Bytes numbers(240);
    // Each number has 11 digits in a slot of 12 bytes, so the zero left in the buffer ends it.
    for (std::size_t i = 0; i < 20; ++i) putText(numbers, i * 12, "1380000" + std::to_string(1000 + i));
    cache.storeAlarmNumbers(AlarmList::Status, 25, numbers);
    EXPECT_EQ(cache.statusAlarmCount, 20);
    EXPECT_EQ(cache.storedAlarmCount(AlarmList::Status), 20);
    EXPECT_EQ(cache.alarmNumbers(AlarmList::Status)[19].text(), "13800001019");
    // 30 bytes hold two whole slots and 6 bytes of the third, hence the cut "138000" and an empty
    // fourth. The negative count gives a stored count of 0 but does not keep the numbers from
    // being copied.
    cache.storeAlarmNumbers(AlarmList::Quake, -4, std::span(numbers).first(30));
    EXPECT_EQ(cache.storedAlarmCount(AlarmList::Quake), 0);
    EXPECT_EQ(cache.quakeAlarmNumbers[1].text(), "13800001001");
    EXPECT_EQ(cache.quakeAlarmNumbers[2].text(), "138000");
    EXPECT_TRUE(cache.quakeAlarmNumbers[3].empty());
    cache.quakeAlarmCount = 1000;
    EXPECT_EQ(cache.storedAlarmCount(AlarmList::Quake), 20);
}

TEST(SensorParamRecord, EachRateCodeAndPhaseKeepsItsOwnEntry) {
    SensorParamRecord s;
    *s.rateEntry(5, 1) = {100, 1, 1};
    *s.rateEntry(5, 2) = {100, 2, 0};
    // The entry is placed by code and phase but found again by the rate and phase stored in it:
    // code 5 was filled with rate 100. The same rate in both phases must stay two entries.
    ASSERT_NE(s.findRate(100, 1), nullptr);
    EXPECT_EQ(s.findRate(100, 1)->enabled, 1);
    ASSERT_NE(s.findRate(100, 2), nullptr);
    EXPECT_EQ(s.findRate(100, 2)->enabled, 0);
    EXPECT_EQ(s.findRate(50, 1), nullptr);
    // Code 0 and code 9 lie just outside the codes, phase 0 and phase 3 just outside the phases.
    // Callers must test for null before writing through the pointer.
    for (const auto& [code, phase] : {std::pair{0, 1}, {9, 1}, {5, 0}, {5, 3}, {-1, -1}}) {
        EXPECT_EQ(s.rateEntry(code, phase), nullptr) << code << "/" << phase;
    }
    EXPECT_EQ(monitor::rateOfCode(4), 50);
    EXPECT_EQ(monitor::rateOfCode(8), 500);
    EXPECT_EQ(monitor::rateOfCode(9), 0);
}

TEST(SensorParamRecord, AccelerometerBlockFieldsSitAtTheReplyOffsets) {
    // The payload is 4 bytes longer than the 208-byte block, so each offset here is 4 above the
    // one inside the block: the component count sits at 172 here and at 168 there.
    Bytes payload(212);  // the accelerometer reply's payload
    putText(payload, 4, "LK-ACC-2");
    putText(payload, 52, std::string(16, 'S'));  // full width, no terminator
    putText(payload, 68, "A");
    putLe(payload, 100, 12, 4);
    putText(payload, 104, gbkOf("基岩"));
    float orientation = 5.0F;
    std::uint32_t bits = 0;
    // Copies the float's bit pattern into an integer, so that putLe() can write it low byte first
    // whatever the byte order of the host.
    std::memcpy(&bits, &orientation, 4);
    putLe(payload, 136, bits, 4);
    putText(payload, 140, "sens_0.cfg");
    putLe(payload, 172, 3, 4);
    putLe(payload, 176, 1, 4);
    putLe(payload, 180, 2, 4);
    putLe(payload, 184, 3, 4);

    SensorParamRecord s;
    s.setAccelerometer(std::span(payload).subspan(4));
    EXPECT_EQ(s.accelerometerModel(), "LK-ACC-2");
    EXPECT_EQ(s.accelerometerSerialNumber(), std::string(16, 'S'));
    EXPECT_EQ(s.accelerometerDepth(), 12);
    EXPECT_EQ(s.accelerometerSiteType(), "基岩");
    EXPECT_EQ(s.accelerometerOrientation(), 5.0F);
    EXPECT_EQ(s.accelerometerResponseFile(), "sens_0.cfg");
    EXPECT_EQ(s.accelerometerComponentCount(), 3);
    EXPECT_EQ(s.accelerometerChannel(0), 1);
    EXPECT_EQ(s.accelerometerChannel(2), 3);
    // 200 + 9 is 209, one byte past the block of 208.
    EXPECT_TRUE(s.accelerometerField(200, 9).empty());  // would leave the block

    // A short reply fills what it has; the rest of the block is zero.
    s.setAccelerometer(std::span(payload).subspan(4, 20));
    EXPECT_EQ(s.accelerometerModel(), "LK-ACC-2");
    EXPECT_EQ(s.accelerometerComponentCount(), 0);
}

TEST(WireEntries, RoundTripByteForByteWithFullWidthTexts) {
    Bytes active(84);
    putLe(active, 0, 2, 2);
    putLe(active, 2, 1, 2);
    putLe(active, 6, 1, 2);
    putText(active, 8, std::string(44, '9'));  // address without terminator
    // This is 129290, more than 16 bits can hold, so a port narrowed to 16 bits would fail both
    // the comparison and the round trip.
    putLe(active, 52, 0x0001F90A, 4);
    putText(active, 56, "0,1,2,3,4,5,6,78");  // 16 bytes, no terminator
    putLe(active, 72, 30, 2);
    putLe(active, 74, 60, 2);
    putLe(active, 76, 300, 2);
    putLe(active, 78, 1, 2);
    putLe(active, 80, 1, 2);
    const auto entry = monitor::ActiveSendEntry::fromWire(active);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->serverIndex, 2);
    EXPECT_EQ(entry->dataType, 1);
    EXPECT_EQ(entry->address.gbk(), std::string(44, '9'));
    EXPECT_EQ(entry->port, 0x0001F90A);
    EXPECT_EQ(entry->channelList.text(), "0,1,2,3,4,5,6,78");
    EXPECT_EQ(entry->timeoutSeconds, 300);
    // Filled with 0xEE so that toWire() must write all 84 bytes, including the zeros between and
    // behind the fields.
    Bytes back(84, 0xEE);
    entry->toWire(std::span<std::uint8_t, 84>(back));
    EXPECT_EQ(back, active);
    EXPECT_FALSE(monitor::ActiveSendEntry::fromWire(std::span(active).first(83)).has_value());

    Bytes merix(132);
    putLe(merix, 0, 3, 2);
    putText(merix, 8, std::string(32, 'p'));  // verification code, full width
    putText(merix, 40, "10.0.0.7");
    putLe(merix, 84, 6000, 4);
    putText(merix, 88, "0,1,2");
    putLe(merix, 110, 7, 2);
    putText(merix, 112, "HNZ");
    putText(merix, 116, "HNE");
    // Four letters fill the slot from 120 to 123. The four bytes behind it stay zero, and
    // reservedCode must come back empty, not with letters from this code.
    putText(merix, 120, "HNNX");  // full width
    putLe(merix, 128, 1, 2);
    putLe(merix, 130, 3600, 2);
    const auto server = monitor::MerixServerEntry::fromWire(merix);
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->verificationCode.gbk().size(), 32U);
    EXPECT_EQ(server->address.text(), "10.0.0.7");
    EXPECT_EQ(server->port, 6000);
    EXPECT_EQ(server->locationCode, 7);
    EXPECT_EQ(server->channelCodeX.text(), "HNE");
    EXPECT_EQ(server->channelCodeY.text(), "HNNX");
    EXPECT_TRUE(server->reservedCode.empty());
    EXPECT_EQ(server->resumeLimitSeconds, 3600);
    Bytes merixBack(132, 0xEE);
    server->toWire(std::span<std::uint8_t, 132>(merixBack));
    EXPECT_EQ(merixBack, merix);

    Bytes trigger(36);
    // Word w holds -100 + 7w, so all 18 words differ and a swapped field is noticed. Word 2 gives
    // -86, word 14 gives -2 and word 17 gives 19. The cast to 16 bits keeps the negative values in
    // two's complement.
    for (std::size_t w = 0; w < 18; ++w) putLe(trigger, 2 * w, static_cast<std::uint16_t>(-100 + 7 * w), 2);
    const auto t = monitor::TriggerEntry::fromWire(trigger);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->entryWord, -100);
    EXPECT_EQ(t->kind, -86);
    EXPECT_EQ(t->votes[1], -100 + 7 * 14);
    EXPECT_EQ(t->maxTriggerSeconds, -100 + 7 * 17);
    Bytes triggerBack(36, 0xEE);
    t->toWire(std::span<std::uint8_t, 36>(triggerBack));
    EXPECT_EQ(triggerBack, trigger);
}

}  // namespace
