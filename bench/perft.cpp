#include "bench/perft.h"

namespace tarn {

namespace {

constexpr PieceKind PromotionKinds[] = {Queen, Bishop, Knight, Rook};

uint64_t countBelow(Side side, int32_t depth) {
    if (depth <= 1) return 1;
    ++game.ply;
    const uint64_t nodes = perft(opponent(side), depth - 1);
    --game.ply;
    return nodes;
}

}  // namespace

uint64_t perft(Side side, int32_t depth) {
    if (depth <= 0) return 1;
    uint64_t nodes = 0;
    refreshCastlingLimits();
    const bool inCheck = isInCheck(side);
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
            makeMove(piece);
            if (kingAttackedAfterMove(piece, inCheck)) {
                takeBack(piece);
            } else if (piece.kind == PromotedPawn) {
                for (int i = 0; i < 4; ++i) {
                    if (i > 0) makeMove(piece);
                    setPromotionKind(piece, PromotionKinds[i]);
                    nodes += countBelow(side, depth);
                    takeBack(piece);
                }
            } else {
                nodes += countBelow(side, depth);
                takeBack(piece);
            }
            refreshCastlingLimits();
        }
    }
    return nodes;
}

}  // namespace tarn
