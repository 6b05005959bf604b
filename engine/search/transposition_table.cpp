// The transposition table: buckets of two entries, a power-of-two count of them, indexed by the
// key's low bits and checked by its upper 48.
#include "engine/search/transposition_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tarn {

namespace {

static_assert(sizeof(TableEntry) == 16);

struct Bucket {
    TableEntry deepest;  // replaced only by a result at least as deep, or of a newer search
    TableEntry latest;   // replaced by every result the first entry does not take
};

// An entry of all zero bytes is empty (NoBound), so the table is allocated zeroed: the system
// hands out pages of zeros and backs each with memory only when the search first touches it, so
// that sizing even the largest table costs the start-up nothing. Before the first sizing the
// table is one bucket of its own.
Bucket firstBucket[1];
Bucket* buckets = firstBucket;
uint64_t bucketCount = 1;
uint64_t bucketMask = 0;
uint8_t generation = 0;

// Zeroed buckets of the count, or nullptr when the system has not that much memory.
Bucket* allocateBuckets(uint64_t count) {
    return static_cast<Bucket*>(std::calloc(count, sizeof(Bucket)));
}

Bucket& bucketOf(uint64_t key) { return buckets[key & bucketMask]; }

bool holds(const TableEntry& entry, uint64_t key) {
    return entry.keyHigh == static_cast<uint32_t>(key >> 32) &&
           entry.keyLow == static_cast<uint16_t>(key >> 16);
}

void fill(TableEntry& entry, uint64_t key, int32_t depth, int32_t score, Bound bound,
          const Move* move, int32_t staticScore) {
    // A result without a move keeps the move stored earlier for the same position.
    const bool keepMove = !move && holds(entry, key) && entry.bound != NoBound;
    entry.keyHigh = static_cast<uint32_t>(key >> 32);
    entry.keyLow = static_cast<uint16_t>(key >> 16);
    entry.score = static_cast<int16_t>(score);
    const bool fits = staticScore > NoStaticScore && staticScore <= INT16_MAX;
    entry.staticScore = fits ? static_cast<int16_t>(staticScore) : NoStaticScore;
    entry.depth = static_cast<int8_t>(std::clamp(depth, 0, 127));
    entry.bound = bound;
    entry.generation = generation;
    if (keepMove) return;
    entry.pieceIndex = static_cast<int8_t>(move ? move->pieceIndex : -1);
    if (!move) return;
    entry.target = static_cast<int8_t>(move->target.rank * 8 + move->target.file);
    entry.promotion = static_cast<int8_t>(move->promotion);
}

}  // namespace

void resizeTable(int32_t megabytes) {
    const int64_t bytes =
        int64_t{std::clamp(megabytes, SmallestTableMegabytes, LargestTableMegabytes)} << 20;
    uint64_t count = 1;
    while (static_cast<int64_t>(count * 2 * sizeof(Bucket)) <= bytes) count *= 2;
    if (count == bucketCount) {
        clearTable();
        return;
    }
    if (buckets != firstBucket) std::free(buckets);
    buckets = firstBucket;
    bucketCount = 1;
    clearTable();
    // Where the system cannot give the size asked for, the largest it can give.
    for (; count > 1; count /= 2) {
        if (Bucket* allocated = allocateBuckets(count)) {
            buckets = allocated;
            bucketCount = count;
            break;
        }
    }
    bucketMask = bucketCount - 1;
}

void clearTable() {
    std::memset(static_cast<void*>(buckets), 0, bucketCount * sizeof(Bucket));
    generation = 0;
}

void startTableGeneration() { ++generation; }

const TableEntry* probeTable(uint64_t key) {
    const Bucket& bucket = bucketOf(key);
    if (holds(bucket.deepest, key) && bucket.deepest.bound != NoBound) return &bucket.deepest;
    if (holds(bucket.latest, key) && bucket.latest.bound != NoBound) return &bucket.latest;
    return nullptr;
}

void storeInTable(uint64_t key, int32_t depth, int32_t score, Bound bound, const Move* move,
                  int32_t staticScore) {
    Bucket& bucket = bucketOf(key);
    TableEntry& deepest = bucket.deepest;
    const bool deepestHolds = holds(deepest, key);
    if (deepestHolds || deepest.bound == NoBound || deepest.generation != generation ||
        depth >= deepest.depth) {
        // The position's older result in the other entry would only shadow this one.
        if (!deepestHolds && holds(bucket.latest, key)) bucket.latest = TableEntry{};
        fill(deepest, key, depth, score, bound, move, staticScore);
        return;
    }
    fill(bucket.latest, key, depth, score, bound, move, staticScore);
}

bool tableMove(const TableEntry& entry, Move& move) {
    if (entry.pieceIndex < 0) return false;
    move.pieceIndex = entry.pieceIndex;
    move.target = {entry.target / 8, entry.target % 8};
    move.promotion = static_cast<PieceKind>(entry.promotion);
    return true;
}

int32_t scoreToTable(int32_t score, int32_t height) {
    if (score > MateBound) return score + height;
    if (score < -MateBound) return score - height;
    return score;
}

int32_t scoreFromTable(int32_t score, int32_t height) {
    if (score > MateBound) return score - height;
    if (score < -MateBound) return score + height;
    return score;
}

}  // namespace tarn
