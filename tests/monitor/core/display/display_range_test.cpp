/*
 * Tables of cases pin down the range arithmetic: a unit kind and factor yield a divisor, and the
 * divisor turns raw counts into the unit of the displayed limits. Zooming and centring return a
 * new DisplayRange, while automatic centring edits its argument and reports whether it did.
 * Unknown kinds are handled as counts, and unusable factors must still leave finite limits.
 */
#include "monitor/core/display/display_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace monitor {
namespace {

TEST(DisplayUnits, NamesAndDivisorsWithOutOfRangeKindsAndFactors) {
    struct Case {
        std::int32_t kind;
        float factor;
        std::string_view name;
        // Counts per displayed unit. Count and mV ignore the factor (1 and 8000), the other listed
        // kinds divide by it, and zero, negative or NaN factors fall back to 1.
        double divisor;
    } cases[] = {
        {0, 5.0f, "count", 1.0}, {1, 5.0f, "mV", 8000.0},
        {2, 5.0f, "um/s", 5.0},  {3, 500.0f, "gal", 500.0},
        {4, 1e7f, "MHz", 1e7},   {3, 0.0f, "gal", 1.0},
        {3, -2.0f, "gal", 1.0},  {2, std::numeric_limits<float>::quiet_NaN(), "um/s", 1.0},
        {9, 5.0f, "count", 1.0}, {-1, 5.0f, "count", 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(viewUnitName(c.kind), c.name) << c.kind;
        EXPECT_DOUBLE_EQ(unitDivisor(c.kind, c.factor), c.divisor) << c.kind << " " << c.factor;
    }
}

TEST(DisplayRangeRules, ZoomInOutAndCentre) {
    struct Case {
        const char* what;
        DisplayRange before;
        std::int32_t kind;
        int op;  // 0 in, 1 out, 2 centre on mean 4000
        // Zooming in moves both limits inward by a quarter of the span, zooming out moves them
        // outward by half of it. Counts round up, so 1 and -1 become 0.5 and -0.5, then 1 and 0.
        // The limits 0.2 and 0.1 both round up to 1, and the empty range is opened to 1 + 8 and 1
        // - 8.
        DisplayRange after;
    } cases[] = {
        {"count zoom in rounds up", {1.0f, -1.0f}, 0, 0, {1.0f, 0.0f}},
        {"count zoom in", {1024.0f, -1024.0f}, 0, 0, {512.0f, -512.0f}},
        {"gal zoom in keeps fractions", {1.5f, -0.5f}, 3, 0, {1.0f, 0.0f}},
        {"collapsed count range widens by 8", {0.2f, 0.1f}, 0, 0, {9.0f, -7.0f}},
        {"count zoom out", {1024.0f, -1024.0f}, 0, 1, {2048.0f, -2048.0f}},
        {"count zoom out past 2^31 refused", {1.5e9f, -1.5e9f}, 0, 1, {1.5e9f, -1.5e9f}},
        {"count zoom out to exactly 2^31 allowed",
         {1073741824.0f, -1073741824.0f},
         0,
         1,
         {2147483648.0f, -2147483648.0f}},
        {"gal zoom out beyond float refused", {3e38f, -3e38f}, 3, 1, {3e38f, -3e38f}},
        {"count centre", {100.0f, -100.0f}, 0, 2, {4100.0f, 3900.0f}},
        {"mV centre: 4000 counts are 0.5 mV", {1.0f, -1.0f}, 1, 2, {1.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        DisplayRange r;
        switch (c.op) {
            case 0:
                r = zoomIn(c.before, c.kind);
                break;
            case 1:
                r = zoomOut(c.before, c.kind);
                break;
            default:
                r = centreOnMean(c.before, c.kind, 500.0f, 4000);
                break;
        }
        EXPECT_FLOAT_EQ(r.max, c.after.max) << c.what;
        EXPECT_FLOAT_EQ(r.min, c.after.min) << c.what;
    }
}

TEST(DisplayRangeRules, BadFactorsAndKindsNeverGiveNonFiniteRanges) {
    for (std::int32_t kind : {2, 3, 4, 9, -1}) {
        for (float factor : {0.0f, -1.0f, std::numeric_limits<float>::infinity()}) {
            const DisplayRange r = centreOnMean({10.0f, -10.0f}, kind, factor, 123456);
            EXPECT_TRUE(std::isfinite(r.max) && std::isfinite(r.min)) << kind << " " << factor;
            // The limits differ in magnitude, so centring must act and return true even with a bad
            // factor.
            DisplayRange a{10.0f, -30.0f};
            EXPECT_TRUE(autoCentreRange(a, kind, factor));
            EXPECT_TRUE(std::isfinite(a.max) && std::isfinite(a.min)) << kind << " " << factor;
        }
    }
}

TEST(DisplayRangeRules, AutoCentreOnlyChangesAsymmetricRanges) {
    DisplayRange symmetric{5.0f, -5.0f};
    EXPECT_FALSE(autoCentreRange(symmetric, 3, 500.0f));
    EXPECT_EQ(symmetric, (DisplayRange{5.0f, -5.0f}));
    DisplayRange gal{5.0f, -1.0f};
    EXPECT_TRUE(autoCentreRange(gal, 3, 512.0f));
    // The new limit is 1024 counts in the channel's unit: 1024 / 512 = 2 gal.
    EXPECT_EQ(gal, (DisplayRange{2.0f, -2.0f}));
    DisplayRange counts{100.0f, 0.0f};
    // A factor of 0 does no harm here because counts do not use it.
    EXPECT_TRUE(autoCentreRange(counts, 0, 0.0f));
    EXPECT_EQ(counts, (DisplayRange{1024.0f, -1024.0f}));
}

}  // namespace
}  // namespace monitor
