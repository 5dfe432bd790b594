#include "formats/status_code.h"

#include <gtest/gtest.h>

namespace {

// The calibration states have their own words whatever the reader; any other code takes the
// reader's own word (the link keeps the code, conversion writes 0).
TEST(StatusCode, CalibrationStatesMapAndOtherCodesTakeTheCallersWord) {
    struct Row {
        int code;
        int kept;       // other = the code itself
        int converted;  // other = 0
    };
    const Row rows[] = {{0, 0, 0}, {1, 4, 4}, {2, 6, 6}, {3, 2, 2}, {4, 4, 0}, {5, 5, 0}, {15, 15, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(formats::statusWord(r.code, r.code), r.kept);
        EXPECT_EQ(formats::statusWord(r.code, 0), r.converted);
    }
}

}  // namespace
