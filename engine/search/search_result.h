// What a search leaves for the engine's turn and the benchmarks: the move to play, the nodes
// visited and the depth finished. Both searches fill it, and the only-move test fills the move.
#pragma once

#include <cstdint>

#include "engine/board/board.h"

namespace tarn {

// The move the engine will play, filled by the root search and by the only-move test.
struct BestMove {
    int32_t pieceIndex = 0;
    PieceKind promotion = Queen;
    int32_t ties = 0;
    Square target = NoSquare;
};

extern BestMove bestMove;

// Nodes visited by both searches since the program started; read by the benchmarks only.
extern uint64_t searchNodes;
// The depth of the deepest search that the last search finished: its fixed depth, or the last
// iteration that ended before the deadline; read by the benchmarks only.
extern int32_t completedDepth;

}  // namespace tarn
