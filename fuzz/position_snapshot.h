// The position as the rules see it, for fuzz targets that check a step left it
// unchanged: the pieces without their generator fields, the board as slots, the
// countdown, the castling rights held now and the number of moves played.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/board/board.h"

namespace tarn::fuzz {

struct PositionSnapshot {
    Piece pieces[PieceSlots];
    int32_t board[8][8];
    int32_t fiftyCounter;
    bool rights[2][2];
    std::size_t moves;

    bool operator==(const PositionSnapshot&) const = default;
};

inline PositionSnapshot positionSnapshot() {
    PositionSnapshot now{};
    for (int32_t slot = 0; slot < PieceSlots; ++slot) {
        now.pieces[slot] = game.pieces[slot];
        now.pieces[slot].targetRank = now.pieces[slot].targetFile = now.pieces[slot].step = 0;
    }
    for (int32_t rank = 0; rank < 8; ++rank) {
        for (int32_t file = 0; file < 8; ++file) {
            const Piece* piece = game.board[rank][file];
            now.board[rank][file] = piece ? static_cast<int32_t>(piece - game.pieces) : -1;
        }
    }
    now.fiftyCounter = game.fiftyCounter;
    for (int side = 0; side < 2; ++side) {
        now.rights[side][0] = game.ply <= game.sides[side].kingSideLimit;
        now.rights[side][1] = game.ply <= game.sides[side].queenSideLimit;
    }
    now.moves = game.history.size();
    return now;
}

}  // namespace tarn::fuzz
