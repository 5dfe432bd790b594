// Wiping the transient copies of a password, and keeping the process out of core dumps.
#include "platform/protect/secret_memory.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <algorithm>
#include <string>

namespace {

// Every byte of the buffer behind `s` (its capacity) is zero. Reads through the buffer the
// string still owns after it was emptied.
bool bufferIsZero(const std::string& s, std::size_t capacity) {
    const char* p = s.data();
    return std::all_of(p, p + capacity, [](char c) { return c == '\0'; });
}

TEST(SecretMemory, WipeZerosTheWholeBufferAndEmptiesTheText) {
    for (const std::size_t length : {std::size_t{5}, std::size_t{15}, std::size_t{16}, std::size_t{200}}) {
        SCOPED_TRACE(length);
        std::string secret(length, 'p');
        // A shorter value over a longer one leaves the longer one's tail in the buffer.
        secret.assign(length / 2, 'q');
        const std::size_t capacity = secret.capacity();
        const char* buffer = secret.data();
        protect::wipe(secret);
        EXPECT_TRUE(secret.empty());
        EXPECT_EQ(secret.data(), buffer);  // the same buffer, not a new one
        EXPECT_TRUE(bufferIsZero(secret, capacity));
    }
    std::optional<std::string> absent;
    protect::wipe(absent);
    EXPECT_FALSE(absent.has_value());
    std::optional<std::string> present = std::string(40, 'x');
    const std::size_t capacity = present->capacity();
    protect::wipe(present);
    ASSERT_TRUE(present.has_value());
    EXPECT_TRUE(present->empty());
    EXPECT_TRUE(bufferIsZero(*present, capacity));
}

TEST(SecretMemory, WipeOnExitWipesEachTextWhenTheScopeEnds) {
    std::string a(30, 'a');
    std::string b = "short";
    {
        protect::WipeOnExit wiper{&a, &b};
        EXPECT_EQ(a, std::string(30, 'a'));  // still there while the scope runs
    }
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(bufferIsZero(a, a.capacity()));
}

TEST(SecretMemory, TheProcessIsNoLongerDumpable) {
    ASSERT_TRUE(protect::keepOutOfCoreDumps());
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

}  // namespace
