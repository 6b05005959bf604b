// The invariants of the whole engine between two passes of its main loop: the game state's (see
// engine/board/invariants.h) and those of the front end's records. Shared by the soak test and
// the fuzz targets.
#pragma once

#include <string>

#include "engine/board/invariants.h"
#include "engine/front/front.h"
#include "engine/search/search.h"

namespace tarn::test {

// A description of the first broken invariant, or an empty text when all hold. The ply counter
// is not checked here: it is set at the top of each pass and may lag behind the history until
// the next one.
inline std::string findBrokenEngineInvariant() {
    const LoopState& loop = loopState;
    if (loop.playing && !loop.positionPlayable) return "a game is in progress without a position";
    std::string broken = findBrokenInvariant(loop.positionPlayable);
    if (!broken.empty()) return broken;
    if (loop.playing && loop.sideToMove != sideToMove()) return "the side to move is out of step";
    if (playedMoves.size() < game.history.size()) return "a move has no text";
    if (bookPlyLimit < -1) return "the book limit is below -1";
    if (loneKingMode.on ? loneKingMode.strongSide != White && loneKingMode.strongSide != Black
                        : loneKingMode.on != 0 || loneKingMode.strongSide != -1) {
        return "the lone-king mode has no strong side";
    }
    if (bestMove.pieceIndex < 0 || bestMove.pieceIndex >= PieceSlots) {
        return "the best move names no slot";
    }
    return {};
}

}  // namespace tarn::test
