// Every legal move of a side in the position as it stands, for tests that play random games.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/board/board.h"

namespace tarn::test {

struct LegalMove {
    int32_t slot;  // the moving piece
    Square target;
};

// The side's legal moves in generator order (a promotion once, whatever kind it becomes).
inline std::vector<LegalMove> legalMovesOf(Side side) {
    std::vector<LegalMove> moves;
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
            if (!leavesKingAttacked(piece, piece.target())) moves.push_back({slot, piece.target()});
        }
    }
    return moves;
}

}  // namespace tarn::test
