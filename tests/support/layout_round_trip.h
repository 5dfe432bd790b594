// Byte round trips of the fixed payload layouts (protocol/wire_layout.h): reading a random
// payload and writing it back reproduces it, and one byte less is refused. Layouts with text
// fields keep a text only up to its terminator, so for them (`exact` false) only the second
// round trip, from what was written, must reproduce the bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "platform/bytes/le_writer.h"
#include "protocol/reply_payloads.h"

namespace testsupport {

template <typename T>
void expectRoundTrip(std::mt19937& random, bool exact) {
    for (int round = 0; round < 20; ++round) {
        std::vector<std::uint8_t> payload(T::kPayloadBytes);
        for (auto& b : payload) b = static_cast<std::uint8_t>(random());
        const auto first = monitor::parseReply<T>(payload);
        ASSERT_TRUE(first.has_value());
        bytes::LeWriter w1;
        monitor::writeReply(*first, w1);
        ASSERT_EQ(w1.size(), T::kPayloadBytes);
        if (exact) {
            EXPECT_TRUE(std::equal(payload.begin(), payload.end(), w1.data().begin())) << T::kCode;
        }
        const auto second = monitor::parseReply<T>(w1.data());
        ASSERT_TRUE(second.has_value());
        bytes::LeWriter w2;
        monitor::writeReply(*second, w2);
        EXPECT_TRUE(std::equal(w1.data().begin(), w1.data().end(), w2.data().begin())) << T::kCode;
        EXPECT_FALSE(
            monitor::parseReply<T>(std::span<const std::uint8_t>(payload).first(T::kPayloadBytes - 1)));
    }
}

}  // namespace testsupport
