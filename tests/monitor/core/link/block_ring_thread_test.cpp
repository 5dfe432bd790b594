// One writer at full speed and three readers, one of them slow enough to be lapped many times.
// Every node a reader accepts must be whole (its header and every sample match the pattern of
// its position) and the positions a reader takes must increase. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "monitor/core/link/block_ring.h"

namespace monitor {
namespace {

using Clock = std::chrono::steady_clock;
// The writer runs for kRunTime and until it has lapped the ring kLaps times, but never longer
// than kMaxRunTime (sanitizer builds are many times slower).
constexpr auto kRunTime = std::chrono::milliseconds(250);
constexpr auto kMaxRunTime = std::chrono::seconds(2);
constexpr std::uint64_t kLaps = 20;
constexpr std::uint64_t kMaxNodes = 3'000'000;

// The contents of the node at position p: large and varying, so that a copy mixed from two
// nodes shows in the samples.
std::int32_t sampleOf(std::uint64_t p, std::size_t i) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p) * 2654435761u +
                                     static_cast<std::uint32_t>(i) * 40503u);
}
std::size_t countOf(std::uint64_t p) {
    return 250 + static_cast<std::size_t>(p % 251);
}
std::size_t frameLengthOf(std::uint64_t p) {
    return 1 + static_cast<std::size_t>((p * 37) % kReplyNodeBytes);
}
std::uint8_t byteOf(std::uint64_t p, std::size_t i) {
    return static_cast<std::uint8_t>(p * 131 + i * 7);
}

enum class Pace { Fast, Yielding, Slow };

struct ReaderResult {
    std::uint64_t taken = 0;
    std::uint64_t skipped = 0;
    std::uint64_t last = 0;
    bool any = false;
    std::uint64_t faults = 0;
    std::string firstFault;
};

void fault(ReaderResult& r, const std::string& what) {
    if (r.faults++ == 0) r.firstFault = what;
}

// Checks one accepted sample node against the pattern of its position.
void checkSampleNode(const BlockRing& ring, const BlockRingNode& node, ReaderResult& r) {
    const std::uint64_t p = node.position;
    if (node.sequence != ring.sequenceAt(p)) fault(r, "sequence of " + std::to_string(p));
    if (node.time != static_cast<std::int32_t>(p)) fault(r, "time of " + std::to_string(p));
    if (node.offset != static_cast<std::int16_t>(p % 500) || node.status != static_cast<std::int16_t>(p % 7))
        fault(r, "header of " + std::to_string(p));
    if (node.count < 0 || static_cast<std::size_t>(node.count) != countOf(p)) {
        fault(r, "count of " + std::to_string(p));
        return;
    }
    const auto samples = node.samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != sampleOf(p, i)) {
            fault(r, "torn samples in " + std::to_string(p));
            return;
        }
    }
}

void checkFrameNode(const BlockRing&, const BlockRingNode& node, ReaderResult& r) {
    const std::uint64_t p = node.position;
    const auto bytes = node.bytes();
    if (bytes.size() != frameLengthOf(p)) {
        fault(r, "length of frame " + std::to_string(p));
        return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != byteOf(p, i)) {
            fault(r, "torn frame " + std::to_string(p));
            return;
        }
    }
}

template <typename Check>
void readUntilDone(const BlockRing& ring, const std::atomic<bool>& done, Pace pace, Check check,
                   ReaderResult& r) {
    BlockRingCursor cursor;
    BlockRingNode node;
    for (;;) {
        const bool finished = done.load(std::memory_order_acquire);
        if (!ring.read(cursor, node)) {
            if (finished) break;  // drained everything written before the writer stopped
            std::this_thread::yield();
            continue;
        }
        if (r.any && node.position <= r.last) fault(r, "order at " + std::to_string(node.position));
        r.any = true;
        r.last = node.position;
        ++r.taken;
        check(ring, node, r);
        if (finished) continue;  // catch up quickly once the writer has stopped
        if (pace == Pace::Slow) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } else if (pace == Pace::Yielding && r.taken % 16 == 0) {
            std::this_thread::yield();
        }
    }
    r.skipped = cursor.skipped;
}

template <typename Write, typename Check>
void runOneWriterThreeReaders(BlockRing& ring, Write write, Check check) {
    std::atomic<bool> done{false};
    ReaderResult results[3];
    const Pace paces[3] = {Pace::Fast, Pace::Yielding, Pace::Slow};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&, i] { readUntilDone(ring, done, paces[i], check, results[i]); });
    }
    const auto start = Clock::now();
    std::uint64_t written = 0;
    bool refused = false;
    const std::uint64_t enough = kLaps * ring.nodeCount();
    while (written < kMaxNodes) {
        if (written % 64 == 0) {
            const auto elapsed = Clock::now() - start;
            if (elapsed >= kMaxRunTime || (elapsed >= kRunTime && written >= enough)) break;
        }
        if (!write(written)) {
            refused = true;
            break;
        }
        ++written;
    }
    done.store(true, std::memory_order_release);
    for (auto& t : readers) t.join();

    ASSERT_FALSE(refused) << "the ring refused node " << written;

    ASSERT_EQ(ring.published(), written);
    // The writer must have lapped the ring many times for the test to mean anything.
    ::testing::Test::RecordProperty("written", std::to_string(written));
    ASSERT_GE(written, enough);
    for (int i = 0; i < 3; ++i) {
        const ReaderResult& r = results[i];
        SCOPED_TRACE("reader " + std::to_string(i));
        EXPECT_EQ(r.faults, 0u) << r.firstFault;
        ASSERT_TRUE(r.any);
        EXPECT_EQ(r.last, written - 1);  // every reader caught up at the end
        // Each node was either taken or counted as lost exactly once.
        EXPECT_EQ(r.taken + r.skipped, written);
    }
    EXPECT_GT(results[2].skipped, 0u) << "the slow reader was never lapped";
}

TEST(BlockRingThreads, SampleNodesAreNeverTorn) {
    BlockRing ring;
    ASSERT_EQ(RingAlloc(ring, kSampleNodeValues, 1), 1);  // 60 nodes: lapped often
    std::vector<std::int32_t> samples(kSampleNodeValues);
    runOneWriterThreeReaders(
        ring,
        [&](std::uint64_t p) {
            const std::size_t n = countOf(p);
            for (std::size_t i = 0; i < n; ++i) samples[i] = sampleOf(p, i);
            BlockHeader h;
            h.time = static_cast<std::int32_t>(p);
            h.offset = static_cast<std::int16_t>(p % 500);
            h.status = static_cast<std::int16_t>(p % 7);
            h.packetCode = 0x55DF;
            h.rate = 500;
            h.phase = 2;
            return ring.pushSamples(h, std::span<const std::int32_t>(samples.data(), n));
        },
        checkSampleNode);
}

TEST(BlockRingThreads, ReplyFramesAreNeverTorn) {
    BlockRing ring;
    ASSERT_EQ(RingAlloc(ring, kReplyNodeValues, 1), 1);  // reply-sized nodes, 60 of them
    std::vector<std::uint8_t> frame(kReplyNodeBytes);
    runOneWriterThreeReaders(
        ring,
        [&](std::uint64_t p) {
            const std::size_t n = frameLengthOf(p);
            for (std::size_t i = 0; i < n; ++i) frame[i] = byteOf(p, i);
            return ring.pushBytes(std::span<const std::uint8_t>(frame.data(), n));
        },
        checkFrameNode);
}

}  // namespace
}  // namespace monitor
