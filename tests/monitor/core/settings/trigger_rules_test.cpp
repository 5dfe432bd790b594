// The automatic trigger rules: scaling to the wire, the entry of each method, loading a cached
// entry, and which controls and labels each method has.
#include "monitor/core/settings/trigger_rules.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/text/number_format.h"
#include "platform/text/printf_format.h"

namespace {

using monitor::TriggerEntry;
using monitor::TriggerValues;

// What a float edit shows ("%.6g") and reads back, as the dialog's exchange does.
float shownAndRead(float value) {
    // Six significant digits hide the float's error: 0.53F is really 0.52999997 but prints as
    // 0.53, which reads back as the same float.
    const std::optional<std::string> shown = text::formatPrintf("%.6g", {value});
    const std::optional<double> read = text::parseDouble(shown.value_or(""));
    // A failed format or parse becomes -1, which no window or threshold accepts, so a failure
    // shows up as a mismatch and not as a plausible value.
    return static_cast<float>(read.value_or(-1.0));
}

TEST(TriggerRules, ScaledValuesAreTheValuesAsShownAndMustFitTheField) {
    struct Row {
        float value;
        int method;  // -1: a window
        std::optional<std::int16_t> wire;
    };
    // 0.7F and 2.3F lie just below their decimals and must still give 7 and 23, so the scaling
    // works on the shown digits. A half step is not rounded up: 0.25 gives 2. Windows are sent in
    // tenths, ratios (methods 1 and 2) in hundredths and method 3 in whole gal, cut, so 45.7 gives
    // 45. An empty result means the value is negative or passes 32767 once scaled, or that the
    // method has no such field.
    const Row rows[] = {
        {0.7F, -1, 7},  {2.3F, -1, 23},    {3276.7F, -1, 32767}, {0.25F, -1, 2},       {2.25F, -1, 22},
        {0.0F, -1, 0},  {3276.8F, -1, {}}, {-0.1F, -1, {}},      {1.15F, 1, 115},      {0.53F, 1, 53},
        {0.29F, 2, 29}, {4.0F, 1, 400},    {327.67F, 1, 32767},  {327.68F, 1, {}},     {400.0F, 2, {}},
        {-0.5F, 1, {}}, {45.7F, 3, 45},    {327.68F, 3, 327},    {32767.0F, 3, 32767}, {32768.0F, 3, {}},
        {1.5F, 0, {}},  // the level method sends no ratio thresholds
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " method " << r.method);
        if (r.method < 0) {
            EXPECT_EQ(monitor::windowTenths(r.value), r.wire);
        } else {
            EXPECT_EQ(monitor::thresholdWire(r.value, r.method), r.wire);
        }
    }
}

TEST(TriggerRules, EveryCachedWindowAndThresholdGoesBackUnchangedThroughTheEdit) {
    // The cached value is shown, read back and scaled again, as "修改" without an edit does.
    int changedWindows = 0;
    int changedRatios = 0;
    int changedGal = 0;
    // The counter is an int because a 16-bit one could never pass 32767 to end the loop.
    for (int v = 0; v <= 32767; ++v) {
        const auto wire = static_cast<std::int16_t>(v);
        // Each comparison adds 1 when the value came back different or was refused, so one check
        // per kind replaces some 98,000 separate ones. Six digits suffice here, as the longest
        // shown values, 3276.7, 327.67 and 32767, have five.
        changedWindows += monitor::windowTenths(shownAndRead(monitor::windowSeconds(wire))) != wire;
        changedRatios += monitor::thresholdWire(shownAndRead(monitor::thresholdShown(wire, 1)), 1) != wire;
        changedGal += monitor::thresholdWire(shownAndRead(monitor::thresholdShown(wire, 3)), 3) != wire;
    }
    EXPECT_EQ(changedWindows, 0);
    EXPECT_EQ(changedRatios, 0);
    EXPECT_EQ(changedGal, 0);
}

// Valid for each method from 0 to 3. Fields that could be mixed up differ on purpose: the end
// window is 5.0 but the level end window 2.5, and the four vote counts are 1 to 4. Keep them
// distinct when changing a value, or a swapped field would go unnoticed.
TriggerValues typedValues(int method) {
    TriggerValues v;
    v.method = method;
    v.filter = 2;
    v.longWindow = 60.0F;
    v.shortWindow = 0.5F;
    v.verifyWindow = 1.5F;
    v.endWindow = 5.0F;
    v.triggerThreshold = 4.0F;
    v.verifyThreshold = 2.0F;
    v.endThreshold = 1.5F;
    v.levelTriggerGal = 10;
    v.levelEndGal = 6;
    v.levelEndWindow = 2.5F;
    v.verticalVotes = 1;
    v.eastWestVotes = 2;
    v.northSouthVotes = 3;
    v.totalVotes = 4;
    v.maxEventSeconds = 300;
    return v;
}

TEST(TriggerRules, EachMethodSendsOnlyItsOwnFields) {
    struct Row {
        int method;
        std::array<std::int16_t, 4> windows;     // long, short, verify, end
        std::array<std::int16_t, 3> thresholds;  // trigger, verify, end
        std::array<std::int16_t, 2> level;
    };
    // The same typed values give a different entry for each method, and what a method doesn't use
    // is sent as 0. Method 0 takes its end window from the level field, so 2.5 becomes 25, where
    // the others send 5.0 as 50. Method 2 is the one that sends both ratios and level values. The
    // threshold 1.5 is 150 as a ratio but 1 in gal.
    const Row rows[] = {
        {0, {0, 0, 0, 25}, {0, 0, 0}, {10, 6}},  // the end window is the level end window
        {1, {600, 5, 15, 50}, {400, 200, 150}, {0, 0}},
        {2, {600, 5, 15, 50}, {400, 200, 150}, {10, 6}},
        {3, {600, 5, 15, 50}, {4, 2, 1}, {0, 0}},  // whole gal, cut
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.method);
        const std::optional<TriggerEntry> e = monitor::triggerActionEntry(typedValues(r.method), 1, 7);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->entryWord, 1);
        EXPECT_EQ(e->triggerNumber, 7);
        EXPECT_EQ(e->kind, r.method);
        EXPECT_EQ(e->filterBand, 2);
        EXPECT_EQ((std::array<std::int16_t, 4>{e->longWindowTenths, e->shortWindowTenths,
                                               e->verifyWindowTenths, e->endWindowTenths}),
                  r.windows);
        EXPECT_EQ((std::array<std::int16_t, 3>{e->triggerThreshold, e->verifyThreshold, e->endThreshold}),
                  r.thresholds);
        EXPECT_EQ((std::array<std::int16_t, 2>{e->levelTriggerGal, e->levelEndGal}), r.level);
        // The wire order is vertical, east-west, north-south; the total is a field of its own.
        EXPECT_EQ(e->votes, (std::array<std::int16_t, 3>{1, 2, 3}));
        EXPECT_EQ(e->triggerVotes, 4);
        EXPECT_EQ(e->maxTriggerSeconds, 300);
    }
}

TEST(TriggerRules, NothingOutsideTheWireIsBuilt) {
    struct Row {
        const char* what;
        int method;
        void (*change)(TriggerValues&);
        bool built;
    };
    // Range checks cover only what the chosen method sends. A level of 40000 gal blocks method 0
    // but not method 1, and a trigger threshold of 400 blocks method 1, where it would be 40000
    // hundredths, but neither method 3, which sends 400, nor method 0, which ignores it.
    const Row rows[] = {
        {"no method", -1, [](TriggerValues&) {}, false},
        {"method 4", 4, [](TriggerValues&) {}, false},
        {"no filter", 1, [](TriggerValues& v) { v.filter = -1; }, false},
        {"filter 8", 1, [](TriggerValues& v) { v.filter = 8; }, false},
        {"votes 32768", 1, [](TriggerValues& v) { v.totalVotes = 32768; }, false},
        {"votes 32767", 1, [](TriggerValues& v) { v.eastWestVotes = 32767; }, true},
        {"max length 0", 1, [](TriggerValues& v) { v.maxEventSeconds = 0; }, false},
        {"max length 32768", 1, [](TriggerValues& v) { v.maxEventSeconds = 32768; }, false},
        {"ratio 400", 1, [](TriggerValues& v) { v.triggerThreshold = 400.0F; }, false},
        {"gal 400", 3, [](TriggerValues& v) { v.triggerThreshold = 400.0F; }, true},
        {"window 3276.8", 3, [](TriggerValues& v) { v.shortWindow = 3276.8F; }, false},
        {"level gal 40000", 0, [](TriggerValues& v) { v.levelTriggerGal = 40000; }, false},
        {"unused level gal", 1, [](TriggerValues& v) { v.levelTriggerGal = 40000; }, true},
        {"level end window 3276.8", 0, [](TriggerValues& v) { v.levelEndWindow = 3276.8F; }, false},
        {"unused ratio", 0, [](TriggerValues& v) { v.triggerThreshold = 400.0F; }, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Apart from the method and the one change, the values are valid, so a refusal can come
        // only from what the row names.
        TriggerValues v = typedValues(r.method);
        r.change(v);
        const std::optional<TriggerEntry> e = monitor::triggerActionEntry(v, 99, 0);
        EXPECT_EQ(e.has_value(), r.built);
        // An unused value that is out of range must be replaced by 0, not cut down to 16 bits and
        // sent along.
        if (e && r.method == 1) {
            EXPECT_EQ(e->levelTriggerGal, 0);
        }
        if (e && r.method == 0) {
            EXPECT_EQ(e->triggerThreshold, 0);
        }
    }
}

TEST(TriggerRules, ACachedEntryLoadsAndGoesBackAsItCame) {
    // One entry for each method. The thresholds 53 and 115 are ones a careless scaling would lower
    // by one, and fields a method doesn't use are 0, since the way back writes 0 there.
    TriggerEntry staLta{5, 2, 1, 3, 600, 5, 15, 50, 53, 200, 115, 0, 0, {1, 0, 2}, 2, 300};
    TriggerEntry gal{5, 3, 3, 7, 100, 10, 20, 30, 45, 20, 10, 0, 0, {1, 1, 1}, 3, 60};
    TriggerEntry both{5, 4, 2, 0, 600, 5, 15, 50, 400, 200, 150, 12, 8, {1, 0, 0}, 1, 120};
    TriggerEntry level{5, 5, 0, 1, 0, 0, 0, 35, 0, 0, 0, 20, 10, {2, 2, 0}, 2, 90};
    for (const TriggerEntry& cached : {staLta, gal, both, level}) {
        SCOPED_TRACE(cached.kind);
        TriggerValues v;
        ASSERT_TRUE(monitor::loadTrigger(cached, v));
        EXPECT_EQ(v.method, cached.kind);
        // The values as the edits show and read them.
        for (float* f : {&v.longWindow, &v.shortWindow, &v.verifyWindow, &v.endWindow, &v.levelEndWindow,
                         &v.triggerThreshold, &v.verifyThreshold, &v.endThreshold}) {
            *f = shownAndRead(*f);
        }
        // The first word is not kept from the cache: on the way out it carries the action, here 1,
        // in place of the cached 5. The remaining fields must come back as they were.
        TriggerEntry expected = cached;
        expected.entryWord = 1;
        EXPECT_EQ(monitor::triggerActionEntry(v, 1, cached.triggerNumber), expected);
    }
    EXPECT_EQ(monitor::windowSeconds(600), 60.0F);
    TriggerValues loaded;
    monitor::loadTrigger(gal, loaded);
    EXPECT_EQ(loaded.triggerThreshold, 45.0F);  // gal, not hundredths

    // An entry of an unknown kind loads nothing.
    TriggerEntry unknown = staLta;
    // Kinds run from 0 to 3. A refused entry must leave the values as they were, hence the
    // comparison with fresh defaults.
    unknown.kind = 7;
    TriggerValues untouched;
    EXPECT_FALSE(monitor::loadTrigger(unknown, untouched));
    EXPECT_EQ(untouched, TriggerValues{});
}

TEST(TriggerRules, ControlsAndLabelsFollowTheMethodAndTheLevel) {
    using E = monitor::TriggerEnabling;
    // The arguments are the method and the level. For methods 1 and 2 the first flag is set at
    // level 4 and cleared at levels 0 and 2, while method 3 sets it even at level 0. The third
    // flag is set for methods 1 and 2 alone.
    EXPECT_EQ(monitor::triggerEnabling(0, 1), (E{false, true, false, true, true}));
    EXPECT_EQ(monitor::triggerEnabling(1, 4), (E{true, true, true, false, false}));
    EXPECT_EQ(monitor::triggerEnabling(1, 2), (E{false, false, true, false, false}));
    EXPECT_EQ(monitor::triggerEnabling(2, 4), (E{true, true, true, true, false}));
    EXPECT_EQ(monitor::triggerEnabling(2, 0), (E{false, true, true, true, false}));
    EXPECT_EQ(monitor::triggerEnabling(3, 0), (E{true, true, false, false, false}));
    // No chosen method gives no answer at all, which differs from an answer with each flag off.
    EXPECT_EQ(monitor::triggerEnabling(-1, 4), std::nullopt);
    EXPECT_EQ(monitor::thresholdLabels(1)->trigger, 260);
    EXPECT_EQ(monitor::thresholdLabels(2)->verify, 469);
    EXPECT_EQ(monitor::thresholdLabels(3)->end, 267);
    // Method 0 sends none of the three thresholds, so it has no labels for them.
    EXPECT_FALSE(monitor::thresholdLabels(0));
}

}  // namespace
