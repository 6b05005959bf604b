// Perft: the number of leaf nodes of the full legal move tree, counted with the engine's own
// generator, make, check test and take-back, walked as one of the two searches walks the tree.
#pragma once

#include <cstdint>

#include "engine/board/board.h"

namespace tarn {

// How perft walks a node's moves: as the classic search does (each piece's own generator, slot by
// slot, each move made and its king looked at), or as the full search does (its move picker, given
// a table move and killers at every node, and make-if-legal).
enum class PerftWalk : uint8_t { Generator, Picker };

// Leaves of the legal move tree of the given depth for the side to move in the current position.
// A promotion counts once per kind (queen, bishop, knight, rook), as the searches try them.
uint64_t perft(Side side, int32_t depth, PerftWalk walk = PerftWalk::Generator);

// The picker's walk of perft.
uint64_t pickerPerft(Side side, int32_t depth);

}  // namespace tarn
