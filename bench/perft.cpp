/*
 * Counts the leaves of the legal move tree by recursion: perftNode makes each generated move,
 * drops it if the mover's king is attacked, and otherwise countBelow descends for the other side.
 */
#include "bench/perft.h"

namespace tarn {

namespace {

constexpr PieceKind PromotionKinds[] = {Queen, Bishop, Knight, Rook};

uint64_t perftNode(Side side, int32_t depth, bool inCheck);

// The nodes below the move just made by the piece; whether it gives check is read from the move.
uint64_t countBelow(Piece& piece, int32_t depth) {
    // A leaf counts as one without the check test, whose answer only a deeper node would use.
    if (depth <= 1) return 1;
    const bool check = givesCheck(piece);
    ++game.ply;
    const uint64_t nodes = perftNode(opponent(piece.colour), depth - 1, check);
    --game.ply;
    return nodes;
}

uint64_t perftNode(Side side, int32_t depth, bool inCheck) {
    uint64_t nodes = 0;
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        // A captured piece's record stays within the slot range but no longer has the side's
        // colour.
        if (piece.colour != side) continue;
        // Deeper nodes reuse the piece's target fields, so nextMove relies on takeBack having
        // restored them.
        for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
            makeMove(piece);
            if (kingAttackedAfterMove(piece, inCheck)) {
                takeBack(piece);
            } else if (piece.kind == PromotedPawn) {
                for (int i = 0; i < 4; ++i) {
                    // The first kind uses the move already made for the king test; the other three
                    // make it again, so a promotion at depth 1 adds 4.
                    if (i > 0) makeMove(piece);
                    setPromotionKind(piece, PromotionKinds[i]);
                    nodes += countBelow(piece, depth);
                    takeBack(piece);
                }
            } else {
                nodes += countBelow(piece, depth);
                takeBack(piece);
            }
        }
    }
    return nodes;
}

}  // namespace

uint64_t perft(Side side, int32_t depth, PerftWalk walk) {
    if (depth <= 0) return 1;
    if (walk == PerftWalk::Picker) return pickerPerft(side, depth);
    return perftNode(side, depth, isInCheck(side));
}

}  // namespace tarn
