// Position set-up on arbitrary texts. Every set-up must leave a sound game state; a position the
// set-up calls playable must also be one the rules can work on: each move of the side to move is
// made, checked and taken back, and must leave the position exactly as it was.
#include <cstring>

#include "engine/board/board.h"
#include "engine/board/invariants.h"
#include "engine/front/front.h"
#include "fuzz/fuzz_support.h"

using namespace tarn;

namespace {

// The position as the rules see it: the pieces without their generator fields, the board as
// slots, the countdown, and which castling rights are held now.
struct Position {
    Piece pieces[PieceSlots];
    int32_t board[8][8];
    int32_t fiftyCounter;
    bool rights[2][2];
    std::size_t moves;

    bool operator==(const Position&) const = default;
};

Position position() {
    Position now{};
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

// Makes, checks and takes back every move of the side to move, and answers whether one was legal.
bool tryEveryMove(Side side) {
    const Position before = position();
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
            refreshCastlingLimits();
            fuzz::require(position() == before, "taking a move back changed the position");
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
