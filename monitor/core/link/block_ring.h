// Block rings: the lock-free hand-over of data blocks and reply frames from the link thread to
// the GUI thread's consumers (the session adapter's sweep and reply pumps, the recorder).
//
// A ring holds a fixed number of nodes (60 seconds of blocks) and is written by exactly ONE
// thread, the link thread. Any number of readers follow it, each with its own
// `BlockRingCursor`; a reader never changes the ring, so readers do not disturb each other or
// the writer. Nothing on the data path takes a lock.
//
// Ordering. Every node written gets a 64-bit position (0, 1, 2, ... never wraps in practice:
// 2^64 blocks at 500 blocks per second is longer than the age of the universe). Readers order
// nodes by position, so the instrument's 31-bit sequence numbers, which wrap to 0 after
// 2,147,483,646, never stall a reader. The sequence number a node carries is derived from its
// position: (sequence base + position) mod 2,147,483,647.
//
// Publication. Each node is a seqlock: the writer marks the node busy before it overwrites it,
// stores the contents as atomics (release), and publishes the node's new stamp with release
// ordering, then the ring's count of published nodes, also with release. A reader loads the
// stamp (acquire), copies the contents (acquire loads) and checks the stamp again; a node
// overwritten while it was being copied fails that check and is never returned. A reader thus
// gets either a whole node or nothing: never a mix of two blocks.
//
// Values. The nodes' samples (or frame bytes) live in one circular value buffer per ring, each
// node holding where its values start and how many there are, so a ring takes about as much
// memory as its 60 s of data: a node of one sample costs one value, not the largest block's
// 500. The writer reserves a node's values before it writes them; a reader that copied values
// the writer has since reserved again discards the copy, as it does for a node overwritten.
// The buffer holds 60 s of values at the rate the ring was sized for; blocks at a higher rate (a
// channel whose format the instrument just changed) only shorten the time it covers.
//
// Lapping. A reader that falls a full ring behind (60 s) resumes at the oldest node still
// intact; the nodes it lost are counted in its cursor's `skipped`.
//
// Lifetime. `RingAlloc` and `RingFree` run only while no writer and no reader uses the ring (the
// document stops the link thread before it frees or rebuilds the channel groups).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace monitor {

inline constexpr int kRingSeconds = 60;          // a ring holds 60 s of blocks
inline constexpr int kMaxValuesPerNode = 500;    // int32 values in one node's area, at most
inline constexpr int kMaxBlocksPerSecond = 500;  // blocks per second a ring can be sized for
inline constexpr int kSampleNodeValues = 500;    // sample rings: 500 samples per node
inline constexpr int kReplyNodeValues = 500;     // reply rings: 2000 bytes per node...
inline constexpr int kReplyBlocksPerSecond = 2;  // ...and 2 per second: 120 nodes
inline constexpr int kReplyNodeBytes = kReplyNodeValues * 4;
// Sequence numbers run from 0 to 2,147,483,646; after that comes 0 again.
inline constexpr std::int64_t kSequenceModulus = 2147483647;

// Fields of a node other than its samples, as the writer gives them.
struct BlockHeader {
    std::int32_t time = -1;        // second of the node's first sample (seconds since 1970)
    std::int16_t offset = 0;       // index of the first sample within that second
    std::int16_t status = 0;       // block status code (calibration states and others)
    std::uint16_t packetCode = 0;  // data packet code (0x55DF, 0x55EF, 0x55FF, 0x55AF)
    std::int16_t rate = 0;         // samples per second
    std::int16_t phase = 0;        // 1 linear, 2 minimum phase
};

// A reader's copy of one node, taken whole under the node's seqlock.
struct BlockRingNode {
    std::uint64_t position = 0;  // order of the node in the ring's stream (never wraps)
    std::int32_t sequence = -1;  // the node's sequence number, 0..2,147,483,646
    std::int32_t time = -1;
    std::int16_t offset = 0;
    std::int16_t status = 0;
    std::uint16_t packetCode = 0;
    std::int16_t count = 0;  // samples (sample ring) or bytes (reply ring) in the node
    std::int16_t rate = 0;
    std::int16_t phase = 0;
    std::array<std::int32_t, kMaxValuesPerNode> area{};

    // Sample ring: the node's samples.
    std::span<const std::int32_t> samples() const;
    // Reply ring: the stored frame (code, length, payload, CRC), `count` bytes.
    std::span<const std::uint8_t> bytes() const;
};

// A reader's position in one ring. Owned by the reader (the session adapter keeps one per
// sample ring and one for the reply ring, the recorder one per stream) and touched only by its
// thread.
// A cursor that last followed another allocation of the ring (after `RingAlloc`) starts again
// at the ring's beginning.
struct BlockRingCursor {
    std::uint64_t next = 0;     // position of the next node to take
    std::uint64_t skipped = 0;  // nodes lost because the writer lapped this reader
    std::uint64_t ringId = 0;   // allocation this cursor follows
};

class BlockRing;
// Sizes `ring` for nodes of at most `valuesPerNode` values (1..500), `blocksPerSecond` (1..500):
// 60 * blocksPerSecond nodes, and a value buffer of 60 * `valuesPerSecond` values (at least one
// whole node; 0 or less: every node full, 60 * blocksPerSecond * valuesPerNode). Frees what the
// ring held before. Every cursor starts again at the beginning, the counter is 0 and no node is
// published. Returns 1, or 0 (ring left empty) when a size is out of range or an allocation
// fails. The value buffer's pages are touched only as values are written.
int RingAlloc(BlockRing& ring, int valuesPerNode, int blocksPerSecond, int valuesPerSecond = 0);
// Frees the ring's nodes and values; the ring is then unallocated.
void RingFree(BlockRing& ring);
// Bytes a ring of these sizes holds (nodes and values); 0 for sizes RingAlloc refuses.
std::size_t RingMemoryBytes(int valuesPerNode, int blocksPerSecond, int valuesPerSecond = 0);

class BlockRing {
  public:
    BlockRing();
    ~BlockRing();
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    // ---- writer (the link thread only) ----

    // Fills the next node with `samples` (at most valuesPerNode()) and publishes it.
    // False, and nothing written, when the ring is unallocated or the block does not fit.
    bool pushSamples(const BlockHeader& header, std::span<const std::int32_t> samples);
    // Fills the next node with a frame of bytes (at most valuesPerNode() * 4) and publishes it;
    // the node's count is the number of bytes, its other fields 0. False as for pushSamples.
    bool pushBytes(std::span<const std::uint8_t> bytes);

    // ---- readers (any thread, each with its own cursor) ----

    // Takes the next new node into `out` and advances the cursor. False when there is no new
    // node (or the ring is unallocated); `out` may then hold part of a discarded copy. A
    // reader that was lapped moves to the oldest intact node first and adds the lost nodes to
    // `cursor.skipped`.
    bool read(BlockRingCursor& cursor, BlockRingNode& out) const;
    // Number of new nodes `cursor` would take now (after a lap, from the oldest intact node).
    std::uint64_t pending(const BlockRingCursor& cursor) const;
    // Copies the node at `position` (its header only unless `withArea`). False when that node
    // is not published yet, or was overwritten before or while it was copied (`out` may then
    // hold part of a discarded copy).
    bool peek(std::uint64_t position, BlockRingNode& out, bool withArea = true) const;
    // Number of nodes published so far: the position the writer fills next.
    std::uint64_t published() const { return published_.load(std::memory_order_acquire); }
    // Position of the oldest node that is certainly not being overwritten now.
    std::uint64_t oldestIntact() const;
    // Points `cursor` at `position` of this ring's current allocation.
    void seek(BlockRingCursor& cursor, std::uint64_t position) const;

    // ---- sizes and state (stable between RingAlloc and RingFree) ----

    bool allocated() const { return nodeCount_ != 0; }
    std::size_t nodeCount() const { return nodeCount_; }
    int valuesPerNode() const { return valuesPerNode_; }
    std::size_t valueCapacity() const { return valueCapacity_; }
    std::size_t memoryBytes() const;
    // The sequence number the next node will carry (the ring's counter).
    std::int32_t counter() const;
    // Sequence number of the node at `position`.
    std::int32_t sequenceAt(std::uint64_t position) const;
    // Makes the first node carry sequence number `first` (0..2,147,483,646) instead of 0.
    // Only before anything is written: used to resume numbering and to test the wrap.
    void setSequenceBase(std::int32_t first);

  private:
    friend int RingAlloc(BlockRing&, int, int, int);
    friend void RingFree(BlockRing&);
    friend std::size_t RingMemoryBytes(int, int, int);
    struct FreeValues {
        void operator()(std::int32_t* values) const;
    };

    struct Slot;
    enum class Copy { Ok, NotYet, Overwritten, ValuesLost };

    Copy copyNode(std::uint64_t position, BlockRingNode& out, bool withArea) const;
    void adopt(BlockRingCursor& cursor) const;
    // Fills the next node: its header, and `words` values from `fill(values, index)` written at
    // the value buffer's next positions. The writer's thread only.
    template <typename Fill>
    void pushNode(const BlockHeader& header, std::int16_t count, std::size_t words, Fill fill);

    std::unique_ptr<Slot[]> slots_;
    // The value buffer: plain int32 words (calloc'd, so untouched pages cost nothing), each read
    // and written through std::atomic_ref.
    std::unique_ptr<std::int32_t[], FreeValues> values_;
    std::size_t nodeCount_ = 0;
    int valuesPerNode_ = 0;
    std::size_t valueCapacity_ = 0;
    // The writer's next value position (its thread only), and how far it has reserved values:
    // published before the values are overwritten, so that readers detect an overwrite.
    std::uint64_t valueHead_ = 0;
    std::atomic<std::uint64_t> valuesReserved_{0};
    std::uint64_t id_ = 0;
    std::int64_t sequenceBase_ = 0;
    std::atomic<std::uint64_t> published_{0};
};

}  // namespace monitor
