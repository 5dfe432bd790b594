#include "monitor/core/link/block_ring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace monitor {

namespace {

// Stamp of a node the writer is overwriting. Larger than every real stamp, so a reader that
// waits for stamp p + 1 sees "overwritten" whether it catches the mark or the new stamp.
constexpr std::uint64_t kBusy = std::numeric_limits<std::uint64_t>::max();

std::atomic<std::uint64_t> nextRingId{1};

bool validSizes(int valuesPerNode, int blocksPerSecond) {
    return valuesPerNode >= 1 && valuesPerNode <= kMaxValuesPerNode && blocksPerSecond >= 1 &&
           blocksPerSecond <= kMaxBlocksPerSecond;
}

std::size_t nodesFor(int blocksPerSecond) {
    return static_cast<std::size_t>(kRingSeconds) * static_cast<std::size_t>(blocksPerSecond);
}

// Values the buffer holds: 60 s at `valuesPerSecond`, never less than one whole node and never
// more than every node full. All factors are bounded (at most 30,000 nodes of 500 values), so
// nothing overflows.
std::size_t valueCapacityFor(int valuesPerNode, int blocksPerSecond, int valuesPerSecond) {
    const std::size_t full = nodesFor(blocksPerSecond) * static_cast<std::size_t>(valuesPerNode);
    if (valuesPerSecond <= 0) return full;
    const std::size_t wanted =
        static_cast<std::size_t>(kRingSeconds) *
        static_cast<std::size_t>(std::min(valuesPerSecond, kMaxBlocksPerSecond * kMaxValuesPerNode));
    return std::clamp(wanted, static_cast<std::size_t>(valuesPerNode), full);
}

std::int32_t loadValue(const std::int32_t& value) {
    return std::atomic_ref<const std::int32_t>(value).load(std::memory_order_acquire);
}

void storeValue(std::int32_t& value, std::int32_t v) {
    std::atomic_ref<std::int32_t>(value).store(v, std::memory_order_release);
}

}  // namespace

// One node in the ring. Every field is an atomic, so a reader that copies a node while the
// writer rewrites it reads stale or new values but never races: the stamp check then discards
// the copy. Contents are stored with release and loaded with acquire ordering (plain moves on
// x86-64); that pairing, rather than stand-alone fences, orders the busy mark before the
// contents for the reader, and ThreadSanitizer understands it.
struct BlockRing::Slot {
    std::atomic<std::uint64_t> stamp{0};  // 0 never written, kBusy being written, else position + 1
    std::atomic<std::int32_t> time{-1};
    std::atomic<std::int16_t> offset{0};
    std::atomic<std::int16_t> status{0};
    std::atomic<std::uint16_t> packetCode{0};
    std::atomic<std::int16_t> count{0};
    std::atomic<std::int16_t> rate{0};
    std::atomic<std::int16_t> phase{0};
    std::atomic<std::uint16_t> words{0};       // values of the node in the value buffer
    std::atomic<std::uint64_t> valueStart{0};  // position of its first value in the value stream
};

void BlockRing::FreeValues::operator()(std::int32_t* values) const {
    std::free(values);
}

BlockRing::BlockRing() = default;
BlockRing::~BlockRing() = default;

std::span<const std::int32_t> BlockRingNode::samples() const {
    const auto n = std::clamp<std::size_t>(count < 0 ? 0 : static_cast<std::size_t>(count), 0, area.size());
    return {area.data(), n};
}

std::span<const std::uint8_t> BlockRingNode::bytes() const {
    const std::size_t capacity = area.size() * sizeof(std::int32_t);
    const auto n = std::min<std::size_t>(count < 0 ? 0 : static_cast<std::size_t>(count), capacity);
    // Any object may be read through unsigned char; the writer packed the bytes in memory order.
    return {reinterpret_cast<const std::uint8_t*>(area.data()), n};
}

std::size_t RingMemoryBytes(int valuesPerNode, int blocksPerSecond, int valuesPerSecond) {
    if (!validSizes(valuesPerNode, blocksPerSecond)) return 0;
    return nodesFor(blocksPerSecond) * sizeof(BlockRing::Slot) +
           valueCapacityFor(valuesPerNode, blocksPerSecond, valuesPerSecond) * sizeof(std::int32_t);
}

int RingAlloc(BlockRing& ring, int valuesPerNode, int blocksPerSecond, int valuesPerSecond) {
    RingFree(ring);
    if (!validSizes(valuesPerNode, blocksPerSecond)) return 0;
    const std::size_t nodes = nodesFor(blocksPerSecond);
    const std::size_t capacity = valueCapacityFor(valuesPerNode, blocksPerSecond, valuesPerSecond);
    std::unique_ptr<BlockRing::Slot[]> slots(new (std::nothrow) BlockRing::Slot[nodes]);
    std::unique_ptr<std::int32_t[], BlockRing::FreeValues> values(
        static_cast<std::int32_t*>(std::calloc(capacity, sizeof(std::int32_t))));
    if (!slots || !values) return 0;  // whatever was allocated is freed here
    ring.slots_ = std::move(slots);
    ring.values_ = std::move(values);
    ring.nodeCount_ = nodes;
    ring.valuesPerNode_ = valuesPerNode;
    ring.valueCapacity_ = capacity;
    ring.valueHead_ = 0;
    ring.valuesReserved_.store(0, std::memory_order_relaxed);
    ring.sequenceBase_ = 0;
    ring.published_.store(0, std::memory_order_relaxed);
    ring.id_ = nextRingId.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

void RingFree(BlockRing& ring) {
    ring.slots_.reset();
    ring.values_.reset();
    ring.nodeCount_ = 0;
    ring.valuesPerNode_ = 0;
    ring.valueCapacity_ = 0;
    ring.valueHead_ = 0;
    ring.valuesReserved_.store(0, std::memory_order_relaxed);
    ring.sequenceBase_ = 0;
    ring.published_.store(0, std::memory_order_relaxed);
    ring.id_ = 0;
}

std::size_t BlockRing::memoryBytes() const {
    return allocated() ? nodeCount_ * sizeof(Slot) + valueCapacity_ * sizeof(std::int32_t) : 0;
}

std::int32_t BlockRing::sequenceAt(std::uint64_t position) const {
    const auto base = static_cast<std::uint64_t>(sequenceBase_);
    return static_cast<std::int32_t>((base + position % kSequenceModulus) % kSequenceModulus);
}

std::int32_t BlockRing::counter() const {
    return sequenceAt(published());
}

void BlockRing::setSequenceBase(std::int32_t first) {
    if (first >= 0 && first < kSequenceModulus) sequenceBase_ = first;
}

// ---- writer ----

template <typename Fill>
void BlockRing::pushNode(const BlockHeader& header, std::int16_t count, std::size_t words, Fill fill) {
    // Only this thread writes published_, so a relaxed load reads its own last store.
    const std::uint64_t position = published_.load(std::memory_order_relaxed);
    Slot& slot = slots_[static_cast<std::size_t>(position % nodeCount_)];
    const std::uint64_t start = valueHead_;
    valueHead_ += words;
    // Mark the node busy and reserve its values before anything changes. Every content and value
    // store below is a release store, so a reader whose (acquire) load sees one of them also sees
    // the mark (or a later stamp) and the reservation when it checks them again.
    slot.stamp.store(kBusy, std::memory_order_relaxed);
    valuesReserved_.store(valueHead_, std::memory_order_relaxed);
    slot.time.store(header.time, std::memory_order_release);
    slot.offset.store(header.offset, std::memory_order_release);
    slot.status.store(header.status, std::memory_order_release);
    slot.packetCode.store(header.packetCode, std::memory_order_release);
    slot.count.store(count, std::memory_order_release);
    slot.rate.store(header.rate, std::memory_order_release);
    slot.phase.store(header.phase, std::memory_order_release);
    slot.words.store(static_cast<std::uint16_t>(words), std::memory_order_release);
    slot.valueStart.store(start, std::memory_order_release);
    // One division for the node, then a wrap test per value.
    std::size_t at = static_cast<std::size_t>(start % valueCapacity_);
    if constexpr (std::is_invocable_v<Fill, std::int32_t*, std::size_t, std::size_t>) {
        // A fill that copies a run of words at once: at most two runs, split where the buffer
        // wraps. Its plain stores must not move above the busy mark and the reservation.
        std::atomic_thread_fence(std::memory_order_release);
        const std::size_t first = std::min(words, valueCapacity_ - at);
        fill(values_.get() + at, 0, first);
        if (first < words) fill(values_.get(), first, words - first);
    } else {
        for (std::size_t i = 0; i < words; ++i) {
            storeValue(values_[at], fill(i));
            if (++at == valueCapacity_) at = 0;
        }
    }
    slot.stamp.store(position + 1, std::memory_order_release);
    published_.store(position + 1, std::memory_order_release);
}

bool BlockRing::pushSamples(const BlockHeader& header, std::span<const std::int32_t> samples) {
    if (!allocated() || samples.size() > static_cast<std::size_t>(valuesPerNode_)) return false;
    pushNode(header, static_cast<std::int16_t>(samples.size()), samples.size(),
             [samples](std::size_t i) { return samples[i]; });
    return true;
}

bool BlockRing::pushBytes(std::span<const std::uint8_t> bytes) {
    const std::size_t capacity = static_cast<std::size_t>(valuesPerNode_) * sizeof(std::int32_t);
    if (!allocated() || bytes.size() > capacity) return false;
    BlockHeader header;
    header.time = 0;
    // Packed in memory order so that the reader's byte view gives the frame back unchanged; the
    // last word is padded with zeros.
    const std::size_t words = (bytes.size() + 3) / 4;
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot tell a copy that a reader discards from a real race, so its build
    // stores word by word through atomics, as pushSamples does.
    pushNode(header, static_cast<std::int16_t>(bytes.size()), words, [bytes](std::size_t w) {
        std::uint8_t chunk[4] = {0, 0, 0, 0};
        std::memcpy(chunk, bytes.data() + w * 4, std::min<std::size_t>(4, bytes.size() - w * 4));
        std::int32_t value;
        std::memcpy(&value, chunk, sizeof value);
        return value;
    });
#else
    // The frame is copied in one move (two where the value buffer wraps) between the busy mark
    // and the stamp. A reader that copies these words at the same moment reads a mix, but its
    // check of the stamp and of the reservation after the copy sees the mark and discards it.
    pushNode(header, static_cast<std::int16_t>(bytes.size()), words,
             [bytes](std::int32_t* to, std::size_t firstWord, std::size_t count) {
                 const std::size_t from = firstWord * 4;
                 const std::size_t whole = std::min(count * 4, bytes.size() - from);
                 std::memcpy(to, bytes.data() + from, whole);
                 // The padding of the last word.
                 std::memset(reinterpret_cast<std::uint8_t*>(to) + whole, 0, count * 4 - whole);
             });
#endif
    return true;
}

// ---- readers ----

void BlockRing::adopt(BlockRingCursor& cursor) const {
    if (cursor.ringId != id_) cursor = BlockRingCursor{0, 0, id_};
}

std::uint64_t BlockRing::oldestIntact() const {
    const std::uint64_t written = published();
    // While node `written` is being filled, its slot's previous node (written - nodeCount) is
    // already gone; the nodeCount - 1 before it are intact.
    return written >= nodeCount_ ? written - (nodeCount_ - 1) : 0;
}

void BlockRing::seek(BlockRingCursor& cursor, std::uint64_t position) const {
    cursor = BlockRingCursor{position, 0, id_};
}

BlockRing::Copy BlockRing::copyNode(std::uint64_t position, BlockRingNode& out, bool withArea) const {
    const Slot& slot = slots_[static_cast<std::size_t>(position % nodeCount_)];
    const std::uint64_t wanted = position + 1;
    const std::uint64_t before = slot.stamp.load(std::memory_order_acquire);
    if (before < wanted) return Copy::NotYet;
    if (before != wanted) return Copy::Overwritten;  // busy, or a later node
    BlockHeader header;
    header.time = slot.time.load(std::memory_order_acquire);
    header.offset = slot.offset.load(std::memory_order_acquire);
    header.status = slot.status.load(std::memory_order_acquire);
    header.packetCode = slot.packetCode.load(std::memory_order_acquire);
    header.rate = slot.rate.load(std::memory_order_acquire);
    header.phase = slot.phase.load(std::memory_order_acquire);
    const std::int16_t count = slot.count.load(std::memory_order_acquire);
    const std::size_t words = std::min<std::size_t>(slot.words.load(std::memory_order_acquire),
                                                    static_cast<std::size_t>(valuesPerNode_));
    const std::uint64_t start = slot.valueStart.load(std::memory_order_acquire);
    if (withArea) {
        std::size_t at = static_cast<std::size_t>(start % valueCapacity_);
        for (std::size_t i = 0; i < words; ++i) {
            out.area[i] = loadValue(values_[at]);
            if (++at == valueCapacity_) at = 0;
        }
    }
    // If any load above saw a store the writer made after marking the node busy (or after
    // reserving the values again), that store (release) synchronised with the load (acquire),
    // so the mark, a later stamp or the new reservation is visible here and the copy is
    // discarded.
    if (slot.stamp.load(std::memory_order_relaxed) != wanted) return Copy::Overwritten;
    if (withArea && valuesReserved_.load(std::memory_order_relaxed) - start > valueCapacity_) {
        return Copy::ValuesLost;
    }
    out.position = position;
    out.sequence = sequenceAt(position);
    out.time = header.time;
    out.offset = header.offset;
    out.status = header.status;
    out.packetCode = header.packetCode;
    out.count = count;
    out.rate = header.rate;
    out.phase = header.phase;
    return Copy::Ok;
}

bool BlockRing::peek(std::uint64_t position, BlockRingNode& out, bool withArea) const {
    if (!allocated() || position >= published()) return false;
    return copyNode(position, out, withArea) == Copy::Ok;
}

std::uint64_t BlockRing::pending(const BlockRingCursor& cursor) const {
    if (!allocated()) return 0;
    const std::uint64_t written = published();
    const std::uint64_t next = cursor.ringId == id_ ? cursor.next : 0;
    const std::uint64_t from = std::max(next, written >= nodeCount_ ? written - (nodeCount_ - 1) : 0);
    return written > from ? written - from : 0;
}

bool BlockRing::read(BlockRingCursor& cursor, BlockRingNode& out) const {
    if (!allocated()) return false;
    adopt(cursor);
    for (;;) {
        const std::uint64_t written = published();
        if (cursor.next >= written) return false;
        const std::uint64_t oldest = written >= nodeCount_ ? written - (nodeCount_ - 1) : 0;
        if (cursor.next < oldest) {
            cursor.skipped += oldest - cursor.next;
            cursor.next = oldest;
        }
        switch (copyNode(cursor.next, out, true)) {
            case Copy::Ok:
                ++cursor.next;
                return true;
            case Copy::NotYet:
                // Cannot happen for a published position; never spin on it.
                return false;
            case Copy::Overwritten:
                // The writer lapped us while we copied: it has moved on, so the next pass
                // starts from a later oldest node.
                break;
            case Copy::ValuesLost:
                // The node is still there but its values were written over (blocks came at a
                // higher rate than the ring was sized for): this node is lost, the next may not be.
                ++cursor.skipped;
                ++cursor.next;
                break;
        }
    }
}

}  // namespace monitor
