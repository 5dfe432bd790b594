/*
 * Checks the frame code table and the lookups built on it. A few lookups are asserted while
 * compiling; the tests then check the strict code order that the binary search relies on, hold
 * each table entry to the rules of its class, and probe single codes through the lookup functions.
 * The walk over the table follows reply codes back into the same table, so a query or setting
 * whose answer has no entry fails there.
 */
#include "protocol/frame_codes.h"

#include <gtest/gtest.h>

namespace {

using monitor::CodeClass;
using monitor::findFrameCode;
using monitor::FrameCodeInfo;

// The lookups are usable at compile time (the simulator and the handlers switch on them).
static_assert(monitor::frameCodeInfo(0xB003).length == 8 && monitor::replyCodeOf(0xB003) == 0xC003);
static_assert(!monitor::isKnownFrameCode(0xC053));

TEST(FrameCodes, TableIsSortedAndUniqueAndTheCheckCatchesDisorder) {
    EXPECT_TRUE(monitor::frameCodesSortedAndUnique(monitor::kFrameCodes));
    const auto row = [](std::uint16_t code) {
        FrameCodeInfo info;
        info.code = code;
        return info;
    };
    const FrameCodeInfo unsorted[] = {row(0xB000), row(0xA000)};
    // The codes never descend here, so only a strict comparison of neighbours rejects the repeated
    // 0xB000.
    const FrameCodeInfo duplicate[] = {row(0xA000), row(0xB000), row(0xB000)};
    EXPECT_FALSE(monitor::frameCodesSortedAndUnique(unsorted));
    EXPECT_FALSE(monitor::frameCodesSortedAndUnique(duplicate));
    // The binary search finds every entry of the table at its own code.
    for (const FrameCodeInfo& e : monitor::kFrameCodes)
        EXPECT_EQ(findFrameCode(e.code), &e) << std::hex << e.code;
}

TEST(FrameCodes, EveryQueryAndSettingIsAnsweredByAReplyOfTheTable) {
    int queries = 0;
    int settings = 0;
    for (const FrameCodeInfo& e : monitor::kFrameCodes) {
        SCOPED_TRACE(testing::Message() << std::hex << e.code);
        const unsigned prefix = e.code & 0xFF00U;
        // There is no default: an entry of a class without a case would get only the checks below
        // the switch.
        switch (e.codeClass) {
            case CodeClass::Query: {
                ++queries;
                EXPECT_EQ(prefix, 0xB000U);
                // Queries keep their low byte as well: 0xB07D + 0x1000 is 0xC07D.
                EXPECT_EQ(e.replyCode, e.code + 0x1000);
                EXPECT_EQ(e.length, monitor::queryLength(e.queryArgument));
                const FrameCodeInfo* answer = findFrameCode(e.replyCode);
                // A missing answer ends the whole test, later entries included, because the next
                // line dereferences the pointer.
                ASSERT_NE(answer, nullptr);
                EXPECT_EQ(answer->codeClass, CodeClass::Reply);
                break;
            }
            case CodeClass::Setting: {
                ++settings;
                EXPECT_EQ(prefix, 0xA000U);
                // 0xA052 keeps 0x52 and gives 0xC052; adding 0x1000 as for a query would give
                // 0xB052, which has the query prefix.
                EXPECT_EQ(e.replyCode, 0xC000U | (e.code & 0xFFU));  // same low byte
                EXPECT_GE(e.length, 2);
                const FrameCodeInfo* answer = findFrameCode(e.replyCode);
                ASSERT_NE(answer, nullptr);
                EXPECT_EQ(answer->codeClass, CodeClass::Reply);
                break;
            }
            case CodeClass::Reply:
            case CodeClass::Event:
                EXPECT_EQ(prefix, e.codeClass == CodeClass::Reply ? 0xC000U : 0xD000U);
                EXPECT_EQ(e.replyCode, 0);
                EXPECT_GE(e.length, 2);
                EXPECT_EQ(e.restart, monitor::RestartEffect::Unchanged);
                EXPECT_EQ(monitor::directionOf(e.codeClass), monitor::Direction::FromInstrument);
                break;
            case CodeClass::Waveform:
                EXPECT_EQ(prefix, 0x5500U);
                break;
            case CodeClass::SessionCode:
            case CodeClass::ResendRequest:
                EXPECT_EQ(monitor::directionOf(e.codeClass), monitor::Direction::ToInstrument);
                break;
        }
        EXPECT_FALSE(e.meaning.empty());
        EXPECT_FALSE(e.sender.empty());
    }
    // Without these counts a table holding no queries or no settings would pass, since their cases
    // would never run.
    EXPECT_GT(queries, 0);
    EXPECT_GT(settings, 0);
}

TEST(FrameCodes, LookupsByCode) {
    // 0x0000 and 0xFFFF make the search miss at both ends of the table, the others inside it.
    // 0xA036 has the prefix of a setting, yet needs no administrator session because it has no
    // entry.
    for (std::uint16_t unknown : {0x0000, 0xB004, 0xC053, 0xC0FF, 0xA036, 0xFFFF}) {
        EXPECT_EQ(findFrameCode(unknown), nullptr) << std::hex << unknown;
        EXPECT_FALSE(monitor::hasRenderer(unknown));
        EXPECT_EQ(monitor::replyCodeOf(unknown), 0);
        EXPECT_FALSE(monitor::requiresAdministratorSession(unknown));
    }
    // Replies the instrument sends although nothing renders them are known but dropped.
    EXPECT_NE(findFrameCode(0xC022), nullptr);
    EXPECT_FALSE(monitor::hasRenderer(0xC022));
    EXPECT_FALSE(monitor::hasRenderer(0xC005));
    EXPECT_TRUE(monitor::hasRenderer(0xC035));  // reaches its renderer, which shows nothing
    EXPECT_TRUE(monitor::hasRenderer(0xD0F6));
    EXPECT_EQ(monitor::replyCodeOf(0xB07D), 0xC07D);
    EXPECT_EQ(monitor::replyCodeOf(0xA052), 0xC052);

    const FrameCodeInfo* sine = findFrameCode(0xA021);
    ASSERT_NE(sine, nullptr);
    // The length of a frame with repeated entries is a fixed part plus a size per entry; only the
    // total for a given count is checked, not the two parts.
    EXPECT_EQ(sine->length + 50 * sine->lengthPerEntry, 326);  // 50 points
    const FrameCodeInfo* triggers = findFrameCode(0xC040);
    ASSERT_NE(triggers, nullptr);
    EXPECT_EQ(triggers->length + 6 * triggers->lengthPerEntry, 222);

    // Every setting, the NTP servers and alarm numbers included, needs an administrator
    // session; no query does.
    EXPECT_TRUE(monitor::requiresAdministratorSession(0xA07C));
    EXPECT_TRUE(monitor::requiresAdministratorSession(0xA07D));
    EXPECT_FALSE(monitor::requiresAdministratorSession(0xB07D));
    // Shares its low byte with the setting 0xA07C, so the session rule must not go by that byte
    // alone.
    EXPECT_FALSE(monitor::requiresAdministratorSession(0xC07C));
}

}  // namespace
