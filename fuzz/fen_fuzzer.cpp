// Position set-up on arbitrary texts. Every set-up must leave a sound game state; a position the
// set-up calls playable must also be one the rules can work on: each move of the side to move is
// made, checked and taken back, and must leave the position exactly as it was.
#include <cstring>

#include "engine/board/board.h"
#include "engine/board/invariants.h"
#include "engine/front/front.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/position_snapshot.h"

using namespace tarn;

namespace {

// Makes, checks and takes back every move of the side to move, and answers whether one was legal.
bool tryEveryMove(Side side) {
    const fuzz::PositionSnapshot before = fuzz::positionSnapshot();
    bool anyLegal = false;
    for (int32_t slot = game.sides[side].firstPiece; slot <= game.sides[side].lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
            fuzz::require(onBoard(piece.target()), "a move leaves the board");
            makeMove(piece);
            setPromotionKind(piece, Knight);
            ++game.ply;
            if (!isInCheck(side)) {
                anyLegal = true;
                fuzz::requireNone(findBrokenInvariant(true), "after a move");
                isDrawn();
                hasNoLegalMove(opponent(side));
            }
            --game.ply;
            takeBack(piece);
            fuzz::require(fuzz::positionSnapshot() == before,
                          "taking a move back changed the position");
        }
    }
    return anyLegal;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineOutput();
    initFixedTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const bool playable = setUpPosition(fuzz::asText(data, size));
    game.history.clear();
    fuzz::requireNone(findBrokenInvariant(playable), "after the set-up");
    fuzz::require(game.ply == 0 && game.fiftyCounter <= 100, "the set-up's counters");
    if (!playable) return 0;
    const Side side = game.setupSide;
    fuzz::require(!isInCheck(opponent(side)), "the side not to move stands in check");
    const bool anyLegal = tryEveryMove(side);
    fuzz::require(anyLegal == !hasNoLegalMove(side), "the legal-move tests disagree");
    checkGameEnd(side);
    fuzz::engineOutput().str("");
    return 0;
}
