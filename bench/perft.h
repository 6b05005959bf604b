// Perft: the number of leaf nodes of the full legal move tree, counted with the engine's own
// generator, make, check test and take-back, as the search walks the tree.
#pragma once

#include <cstdint>

#include "engine/board/board.h"

namespace tarn {

// Leaves of the legal move tree of the given depth for the side to move in the current position.
// A promotion counts once per kind (queen, bishop, knight, rook), as the search tries them.
uint64_t perft(Side side, int32_t depth);

}  // namespace tarn
