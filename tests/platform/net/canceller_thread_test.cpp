// The canceller's pause and its count of waits: a pause runs out or ends at once on cancel, and
// every pause and socket wait is counted while it waits.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/net/canceller.h"
#include "platform/net/tcp_link.h"
#include "support/socket_pair.h"
#include "support/wait_for.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::SocketPair;
using testsupport::waitFor;

TEST(Canceller, APauseRunsOutUncountedAfterwardsAndACancelledOneEndsAtOnce) {
    net::Canceller canceller;
    const auto start = Clock::now();
    EXPECT_TRUE(net::pauseUnlessCancelled(&canceller, 20ms));
    EXPECT_GE(Clock::now() - start, 20ms);
    EXPECT_TRUE(net::pauseUnlessCancelled(nullptr, 1ms));  // no canceller: a plain sleep
    EXPECT_EQ(canceller.waiting(), 0);

    canceller.cancel();
    const auto cancelledAt = Clock::now();
    EXPECT_FALSE(net::pauseUnlessCancelled(&canceller, 300s));
    EXPECT_LT(Clock::now() - cancelledAt, 1s);
    EXPECT_EQ(canceller.waiting(), 0);
}

TEST(Canceller, WaitsAreCountedWhileTheyWaitAndACancelEndsThem) {
    struct Case {
        const char* name;
        std::function<bool(net::Canceller&)> wait;  // true when the wait ended by the cancel
    };
    SocketPair pair;
    const Case cases[] = {
        {"pause", [](net::Canceller& c) { return !net::pauseUnlessCancelled(&c, 300s); }},
        {"socket wait",
         [&pair](net::Canceller& c) {
             const net::CTcpLink link(&c);
             return link.WaitReadable(pair.a, net::kNoTimeLimit) == net::kTcpCancelled;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::Canceller canceller;
        bool cancelled = false;
        std::thread waiter([&] { cancelled = c.wait(canceller); });
        EXPECT_TRUE(waitFor([&] { return canceller.waiting() == 1; }));
        canceller.cancel();
        waiter.join();
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(canceller.waiting(), 0);
    }
}

}  // namespace
