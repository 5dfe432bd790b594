// The frames of the communication dialogs' values (169, 163, 158, 141, 149), byte for byte, and
// the values the settings refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "monitor/core/settings/setting_frames.h"
#include "protocol/reply_payloads.h"
#include "support/frame_check.h"

namespace monitor::setting {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The one frame `built` holds, checked sound and carrying `code`.
Bytes onlyFrame(const Frames& built, std::uint16_t code) {
    // A fault is recorded without stopping, so its text is printed along with the count or frame
    // checks that follow.
    EXPECT_TRUE(built.fault.empty()) << built.fault;
    // The count is checked before frames[0] is read, because an empty list has no element there.
    // ADD_FAILURE is used since the ASSERT macros cannot leave a function that returns a value.
    // The caller then gets empty bytes, which no expected frame matches.
    if (built.frames.size() != 1) {
        ADD_FAILURE() << built.frames.size() << " frames";
        return {};
    }
    const testsupport::FrameCheck check(built.frames[0]);
    EXPECT_TRUE(check.sound()) << check.problem();
    EXPECT_EQ(check.code(), code);
    return built.frames[0];
}

// Cuts the payload out of a checked frame: eight bytes stand before it (four fixed ones, the code,
// the length) and two after it. A 12-byte frame thus leaves bytes 8 and 9. Anything shorter than
// 10 bytes gives an empty result, since the two iterators would otherwise cross.
Bytes payloadOf(const Frames& built, std::uint16_t code) {
    const Bytes frame = onlyFrame(built, code);
    return frame.size() < 10 ? Bytes{} : Bytes(frame.begin() + 8, frame.end() - 2);
}

TEST(CommunicationFrames, DataManageSendsThePolicy) {
    struct Row {
        DataManage values;
        Bytes payload;
    };
    // The policy travels as one 16-bit word, low byte first: all bits set for no maintenance, 0
    // for maintenance by space, else the number of days, so 30 goes as 1E 00.
    const Row rows[] = {
        {{kMaintenanceNone, 0}, {0xFF, 0xFF}},
        {{kMaintenanceBySpace, 0}, {0x00, 0x00}},
        {{kMaintenanceByTime, 30}, {0x1E, 0x00}},
        // Days do not matter without maintenance by time.
        {{kMaintenanceNone, 40000}, {0xFF, 0xFF}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.values.mode);
        EXPECT_EQ(payloadOf(frames(r.values), 0xA072), r.payload);
    }
    // The whole frame pins what payloadOf cuts away. The code 0xA072 goes as 72 A0, and the length
    // 04 00 counts the two payload bytes plus the two closing bytes.
    EXPECT_EQ(onlyFrame(frames(DataManage{kMaintenanceByTime, 30}), 0xA072),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x72, 0xA0, 0x04, 0x00, 0x1E, 0x00, 0x74, 0x57}));
    EXPECT_EQ(onlyFrame(frames(DataManage{kMaintenanceNone, 0}), 0xA072),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x72, 0xA0, 0x04, 0x00, 0xFF, 0xFF, 0x79, 0x93}));
}

TEST(CommunicationFrames, SerialSendModeSendsTheFourStates) {
    // Each state takes a 16-bit word, so four states fill eight bytes, and the length in the full
    // frame below is 8 + 2 = 0x0A.
    EXPECT_EQ(payloadOf(frames(SerialSendMode{1, 0, 1, 0}), 0xA034),
              (Bytes{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(onlyFrame(frames(SerialSendMode{1, 0, 1, 0}), 0xA034),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x34, 0xA0, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                     0x00, 0x41, 0x45}));
    EXPECT_EQ(payloadOf(frames(SerialSendMode{1, 0, 1, 1}), 0xA034),
              (Bytes{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}));
    // What the instrument reported comes back as it was.
    const SerialSendModeReply serial{1, 0, 1, 1};
    // The setting and the reply layout must give identical frames, closing bytes included, so a
    // state read from the instrument can be sent back unchanged.
    EXPECT_EQ(onlyFrame(frames(SerialSendMode{1, 0, 1, 1}), 0xA034), replyFrame(serial, 0xA034));
}

TEST(CommunicationFrames, StatusIntervalSendsTheSeconds) {
    // The expected frame is built by hand from the code and one 16-bit word, independently of
    // frames(). The payload check below then fixes the byte order: 120 is 0x0078, sent as 78 00.
    InstrumentFrame expected(0xA060);
    expected.payload().u16(120);
    EXPECT_EQ(onlyFrame(frames(StatusInterval{120}), 0xA060), expected.bytes());
    EXPECT_EQ(payloadOf(frames(StatusInterval{120}), 0xA060), (Bytes{0x78, 0x00}));
    StatusIntervalReply interval;
    interval.seconds = 600;
    EXPECT_EQ(onlyFrame(frames(StatusInterval{600}), 0xA060), replyFrame(interval, 0xA060));
}

TEST(CommunicationFrames, BaudRateSendsTheListedRateAndRefusesNone) {
    // The value is a position in the list, but the frame carries the rate itself in 32 bits, low
    // byte first. Position 0 is 9600 = 0x2580, position 1 is 19200 = 0x4B00 and position 4 is
    // 115200 = 0x1C200.
    EXPECT_EQ(payloadOf(frames(BaudRate{0}), 0xA033), (Bytes{0x80, 0x25, 0x00, 0x00}));
    EXPECT_EQ(onlyFrame(frames(BaudRate{1}), 0xA033),
              (Bytes{0xBF, 0x13, 0x97, 0x74, 0x33, 0xA0, 0x06, 0x00, 0x00, 0x4B, 0x00, 0x00, 0x39, 0x0F}));
    EXPECT_EQ(payloadOf(frames(BaudRate{4}), 0xA033), (Bytes{0x00, 0xC2, 0x01, 0x00}));
    const BaudRateReply baud{57600};
    EXPECT_EQ(onlyFrame(frames(BaudRate{baudRateIndex(57600)}), 0xA033), replyFrame(baud, 0xA033));
    // No rate chosen (or a position outside the list): nothing, and no fault.
    for (const int index : {-1, static_cast<int>(kBaudRates.size())}) {
        SCOPED_TRACE(index);
        // Both ends are tried: -1, which baudRateIndex also returns for an unlisted rate, and the
        // first position past the list. Neither may index the list.
        const Frames refused = frames(BaudRate{index});
        EXPECT_TRUE(refused.empty());
        EXPECT_TRUE(refused.fault.empty());
    }
}

TEST(CommunicationFrames, NetworkAddressSendsTheDottedTexts) {
    const Bytes frame =
        onlyFrame(frames(NetworkAddress{{10, 0, 0, 7}, {255, 255, 255, 0}, {10, 0, 0, 1}}), 0xA073);
    const testsupport::FrameCheck check(frame);
    // Three text fields of 44 bytes make 132, and the two closing bytes bring the length to 134.
    // The fields therefore start at 0, 44 and 88.
    EXPECT_EQ(check.length(), 134);
    EXPECT_EQ(check.text(0, 44), "10.0.0.7");
    EXPECT_EQ(check.text(44, 44), "255.255.255.0");
    EXPECT_EQ(check.text(88, 44), "10.0.0.1");
    // Each pair is an offset and a text length. Every other payload byte must be zero, so no
    // leftover memory goes out behind a short address.
    EXPECT_TRUE(check.zeroOutside({{0, 8}, {44, 13}, {88, 8}}));

    const Bytes second =
        onlyFrame(frames(NetworkAddress{{192, 168, 1, 10}, {255, 255, 255, 0}, {192, 168, 1, 1}}), 0xA073);
    // 8 + 132 + 2 = 142 bytes. The test stops here on another size, because the next two lines
    // index the last two bytes.
    ASSERT_EQ(second.size(), 142u);
    EXPECT_EQ(second[140], 0xD8);
    EXPECT_EQ(second[141], 0xCB);
    NetworkAddressReply address;
    address.ipAddress.set("192.168.1.10");
    address.subnetMask.set("255.255.255.0");
    address.gateway.set("192.168.1.1");
    EXPECT_EQ(second, replyFrame(address, 0xA073));
}

// A layout that does not match the code table's L, or a code that is no setting, is a fault and
// builds nothing.
TEST(SettingFrames, ALayoutTheCodeTableDoesNotDeclareIsAFault) {
    StatusIntervalReply interval;
    interval.seconds = 120;
    const Frames wrongSize = layoutFrame(interval, 0xA005);  // 0xA005 has L 6, the layout gives 2
    EXPECT_TRUE(wrongSize.empty());
    // The message gives the code in decimal, 40965 being 0xA005. L counts the two closing bytes as
    // well, so L 6 leaves 4 for the payload, while the interval layout writes 2.
    EXPECT_EQ(wrongSize.fault, "frame 40965 has a payload of 2 bytes, L 6 declares 4");
    const Frames notSetting = layoutFrame(interval, 0xC060);
    EXPECT_TRUE(notSetting.empty());
    EXPECT_EQ(notSetting.fault, "frame 49248 is no setting of the code table");
}

}  // namespace
}  // namespace monitor::setting
