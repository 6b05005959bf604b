// The full search's transposition table: what an earlier search learned of a position, found by
// the position's key. Buckets of two entries: the first keeps the deepest result, the second the
// latest of the others. Each entry also keeps the position's static score, which a later visit
// need not work out again.
#pragma once

#include <cstdint>

#include "engine/board/board.h"

namespace tarn {

// How a stored score bounds the position's true score.
enum Bound : uint8_t { NoBound, UpperBound, LowerBound, ExactBound };

// An entry's static score when it has none: its side to move was in check, lone-king mode scored
// the position, or the score does not fit in 16 bits.
constexpr int16_t NoStaticScore = INT16_MIN;

struct TableEntry {
    // The key's upper 48 bits; its lower bits chose the bucket, so that from 2 MiB on the whole key
    // is checked.
    uint32_t keyHigh = 0;
    uint16_t keyLow = 0;
    int16_t score = 0;
    int16_t staticScore = NoStaticScore;
    int8_t depth = 0;
    Bound bound = NoBound;
    // The best move found, or pieceIndex -1 for none.
    int8_t pieceIndex = -1;
    int8_t target = 0;  // rank * 8 + file
    int8_t promotion = NoPiece;
    // The search that stored the entry: an entry of an earlier search gives way to any newer one.
    uint8_t generation = 0;
};

// The default size and the range that the settings may choose, in MiB.
constexpr int32_t DefaultTableMegabytes = 16;
constexpr int32_t SmallestTableMegabytes = 1;
constexpr int32_t LargestTableMegabytes = 1024;

// Gives the table the size in MiB (clamped to the range above, and halved until the system can
// give it) and empties it. Allocates it zeroed, which costs no time whatever the size: the system
// backs its pages with memory as the search first touches them. Called before a search, never
// during one.
void resizeTable(int32_t megabytes);

// Forgets every entry; the table keeps its size.
void clearTable();

// Marks the start of a new search, so that its entries replace those of earlier ones.
void startTableGeneration();

// The entry stored for the key, or nullptr.
const TableEntry* probeTable(uint64_t key);

// Stores a search result for the key, with the position's static score (or NoStaticScore). A mate
// score must already be made relative to the node (scoreToTable).
void storeInTable(uint64_t key, int32_t depth, int32_t score, Bound bound, const Move* move,
                  int32_t staticScore);

// The move of an entry, or false when it holds none.
bool tableMove(const TableEntry& entry, Move& move);

// Mate scores count plies from the root; the table keeps them counted from the node that stores
// them, so that they stay true where the position recurs at another height.
int32_t scoreToTable(int32_t score, int32_t height);
int32_t scoreFromTable(int32_t score, int32_t height);

// Scores beyond this bound are mates: MateScore less the plies to the mate.
constexpr int32_t MateScore = 30000;
constexpr int32_t MateBound = MateScore - 1000;

}  // namespace tarn
