#include "monitor/core/display/display_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "monitor/core/display/display_range.h"

namespace monitor {
namespace {

// "show" and "store" for every kind a copy can have, with the unit list's index as the user left
// it: a MHz copy (and one of a kind the table lacks) shows no unit and keeps kind and factor, so
// no negative kind is ever stored.
TEST(DisplayParams, ShowAndStoreForEveryUnitKind) {
    struct Case {
        std::int32_t kind;
        int shownIndex;
        int storeIndex;  // the index the user leaves selected
        std::int32_t storedKind;
        float storedFactor;
    } cases[] = {
        {0, 0, 0, 0, 1.0f},      // count: the factor is 1 whatever the hidden edit holds
        {1, 1, 1, 1, 7.0f},      // mV: the full-scale voltage is kept as the factor
        {2, 2, 2, 3, 7.0f},      // um/s shows as gal and is stored as gal
        {3, 2, 2, 3, 7.0f},      // gal
        {4, -1, -1, 4, 1e7f},    // MHz: no unit shown, kind and factor kept
        {9, -1, -1, 9, 1e7f},    // a kind outside the table: the same
        {-1, -1, -1, -1, 1e7f},  // never turned into another negative kind either
        {4, -1, 0, 0, 1.0f},     // the user chose count for the MHz copy
        {0, 0, 2, 3, 7.0f},      // count changed to gal
    };
    for (const Case& c : cases) {
        const DisplayParamCopy copy{"site", "site-CH", 10.0f, -20.0f, c.kind, 1e7f};
        const ShownDisplayValues shown = showDisplayCopy(copy);
        EXPECT_EQ(shown.unitIndex, c.shownIndex) << c.kind;
        EXPECT_EQ(shown.displayMax, 10.0f);
        EXPECT_EQ(shown.displayMin, -20.0f);
        EXPECT_EQ(sensitivityShown(shown.unitIndex), c.shownIndex == 1 || c.shownIndex == 2) << c.kind;
        // Every lookup by the shown index stays inside its table.
        EXPECT_EQ(sensitivityLabelString(shown.unitIndex) != 0, sensitivityShown(shown.unitIndex));
        EXPECT_EQ(rangeUnitString(shown.unitIndex) != 0, shown.unitIndex >= 0);

        DisplayParamCopy stored = copy;
        storeDisplayCopy(stored, {5.0f, -5.0f, c.storeIndex, 7.0f});
        EXPECT_EQ(stored.displayMax, 5.0f);
        EXPECT_EQ(stored.displayMin, -5.0f);
        EXPECT_EQ(stored.unitKind, c.storedKind) << c.kind << " stored with index " << c.storeIndex;
        EXPECT_EQ(stored.factor, c.storedFactor) << c.kind << " stored with index " << c.storeIndex;
    }
}

TEST(DisplayParams, TextsAndStartingSensitivityByUnitIndex) {
    EXPECT_EQ(unitListString(0), 285);
    EXPECT_EQ(unitListString(1), 282);
    EXPECT_EQ(unitListString(2), 284);
    EXPECT_EQ(unitListString(3), 0);
    EXPECT_EQ(sensitivityLabelString(1), 286);
    EXPECT_EQ(sensitivityLabelString(2), 288);
    for (int i : {-1, 0, 3, 4}) EXPECT_EQ(sensitivityLabelString(i), 0) << i;
    EXPECT_EQ(rangeUnitString(0), 314);
    EXPECT_EQ(rangeUnitString(1), 315);
    EXPECT_EQ(rangeUnitString(2), 313);
    EXPECT_EQ(rangeUnitString(-1), 0);
    EXPECT_EQ(defaultSensitivity(1), 4.0f);
    EXPECT_EQ(defaultSensitivity(2), 500.0f);
    EXPECT_FALSE(defaultSensitivity(0).has_value());
    EXPECT_FALSE(defaultSensitivity(-1).has_value());
}

TEST(DisplayParams, RefusedSensitivitiesAndSweepSeconds) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int index;
        float sensitivity;
        bool accepted;
    } cases[] = {
        {2, 500.0f, true},
        {1, 4.0f, true},
        {2, 0.0f, false},
        {2, -1.0f, false},
        {1, 0.0f, false},
        {2, 1.4e-45f, false},
        {2, 1e-31f, false},
        {2, 1e-20f, true},
        {2, inf, false},
        {2, nan, false},
        {2, 3e38f, true},
        // The hidden edit of count and of a MHz channel is not checked.
        {0, 0.0f, true},
        {0, -5.0f, true},
        {-1, 0.0f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sensitivityAccepted(c.index, c.sensitivity), c.accepted) << c.index << " " << c.sensitivity;
    }
    for (std::uint32_t s : {0u, 3601u, 4294967295u}) EXPECT_FALSE(sweepSecondsAccepted(s)) << s;
    for (std::uint32_t s : {1u, 30u, 3600u}) EXPECT_TRUE(sweepSecondsAccepted(s)) << s;
}

// The factor a configuration file gave as 1.4e-45 used to make the automatic-centring range
// infinite: it is no usable factor, so the channel scales by 1 and its range stays finite.
TEST(DisplayParams, ATinyFactorNeverGivesAnInfiniteRange) {
    EXPECT_FALSE(usableFactor(1.4e-45));
    EXPECT_FALSE(usableFactor(0.0));
    EXPECT_TRUE(usableFactor(500.0));
    for (std::int32_t kind : {2, 3, 4}) {
        DisplayRange r{10.0f, -30.0f};
        autoCentreRange(r, kind, 1.4e-45f);
        EXPECT_TRUE(std::isfinite(r.max) && std::isfinite(r.min)) << kind;
        EXPECT_EQ(unitDivisor(kind, 1.4e-45f), 1.0);
    }
}

TEST(DisplayParams, CopiesGoBackToTheDisplayedChannelsExceptUnitsOfMhzChannels) {
    ChannelDisplayList groups;
    for (std::int32_t kind : {kUnitCount, kUnitMegahertz, kUnitGal, kUnitMillivolt}) {
        ChannelDisplay& g = groups.emplace_back();
        g.displayName = "CH" + std::to_string(groups.size());
        g.unitKind = kind;
        g.factor = kind == kUnitMegahertz ? 1e7f : 1.0f;
    }
    groups[3].displayed = 0;  // not shown: neither copied nor changed
    std::vector<DisplayParamCopy> copies = displayParamCopies(groups);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[1].displayName, "CH2");
    EXPECT_EQ(copies[1].unitKind, kUnitMegahertz);
    for (DisplayParamCopy& c : copies) {
        c.displayMax = 2.0f;
        c.displayMin = -2.0f;
        c.unitKind = kUnitGal;
        c.factor = 250.0f;
    }
    copies[2].factor = 0.0f;  // a factor no channel may take
    applyDisplayParamCopies(groups, copies);
    EXPECT_EQ(groups[0].unitKind, kUnitGal);
    EXPECT_EQ(groups[0].factor, 250.0f);
    EXPECT_EQ(groups[1].displayMax, 2.0f);  // the MHz channel takes the range only
    EXPECT_EQ(groups[1].unitKind, kUnitMegahertz);
    EXPECT_EQ(groups[1].factor, 1e7f);
    EXPECT_EQ(groups[2].displayMin, -2.0f);
    EXPECT_EQ(groups[2].factor, 1.0f);  // the unusable factor was not taken
    EXPECT_EQ(groups[3].displayMax, kInitialDisplayMax);
    EXPECT_EQ(groups[3].unitKind, kUnitMillivolt);
}

}  // namespace
}  // namespace monitor
