// The lone-king switch: on once one side has nothing left but its king, off at each new game.
#include "engine/front/front.h"
#include "engine/search/search.h"

namespace tarn {

LoneKingMode loneKingMode;

namespace {

bool hasOnlyKing(Side side) {
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        const Piece& piece = game.pieces[slot];
        if (piece.colour == side && piece.kind != King) return false;
    }
    return true;
}

}  // namespace

void updateLoneKingMode() {
    if (loneKingMode.on) return;
    // Material only falls away by a capture, so the test runs right after one, or in a set-up
    // position before its first move.
    const bool afterCapture = !game.history.empty() && game.history.back().capturedRef != nullptr;
    const bool freshSetup = game.history.empty() && setupText != NormalPosition;
    if (!afterCapture && !freshSetup) return;
    for (Side side : {White, Black}) {
        if (hasOnlyKing(side)) {
            loneKingMode.on = 1;
            loneKingMode.strongSide = opponent(side);
            return;
        }
    }
}

void switchLoneKingModeOff() {
    loneKingMode.on = 0;
    loneKingMode.strongSide = -1;
}

}  // namespace tarn
