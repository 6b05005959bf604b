// Attack tests and legality. Legality is never computed from scratch: a move is legal when the
// mover's king is not attacked after making it.
#include "engine/board/board.h"

#include <cstdlib>

namespace tarn {

namespace {

constexpr int32_t sign(int32_t value) { return (value > 0) - (value < 0); }

// Every square strictly between the piece and the target, along a line, is empty.
bool rayIsClear(int32_t rank, int32_t file, int32_t rankDelta, int32_t fileDelta) {
    const int32_t rankStep = sign(rankDelta), fileStep = sign(fileDelta);
    const int32_t distance = std::abs(rankDelta) > std::abs(fileDelta) ? std::abs(rankDelta)
                                                                       : std::abs(fileDelta);
    for (int32_t i = 1; i < distance; ++i) {
        if (game.board[rank + i * rankStep][file + i * fileStep]) return false;
    }
    return true;
}

// Castling as the king's move two files sideways: the squares between are empty and the king
// neither stands in check nor passes an attacked square. Tested in this order; the trial move
// only runs when the cheap tests pass.
bool canCastleTo(Piece& king, int32_t fileDelta) {
    const SideState& side = game.sides[king.colour];
    const int32_t rank = king.rank, file = king.file;
    if (fileDelta == 2) {
        if (game.ply > side.kingSideLimit || game.board[rank][file + 1]) return false;
        return !leavesKingAttacked(king, {rank, file + 1}) && !isInCheck(king.colour);
    }
    if (game.ply > side.queenSideLimit || game.board[rank][file - 1] ||
        game.board[rank][file - 3]) {
        return false;
    }
    return !leavesKingAttacked(king, {rank, file - 1}) && !isInCheck(king.colour);
}

}  // namespace

bool canReach(Piece& piece, Square square) {
    if (!onBoard(square) || piece.colour == NoSide) return false;
    const Piece* occupant = game.board[square.rank][square.file];
    if (occupant && occupant->colour == piece.colour) return false;

    const int32_t rankDelta = square.rank - piece.rank, fileDelta = square.file - piece.file;
    const int32_t forward = game.sides[piece.colour].forward;
    switch (piece.kind) {
        case Pawn:
            if (fileDelta == 0) {
                if (occupant) return false;
                if (rankDelta == forward) return true;
                return rankDelta == 2 * forward && piece.rank == game.sides[piece.colour].pawnRank &&
                       !game.board[piece.rank + forward][piece.file];
            }
            if (rankDelta != forward || std::abs(fileDelta) != 1) return false;
            return occupant || square == enPassantSquare();
        case Bishop:
            return std::abs(rankDelta) == std::abs(fileDelta) &&
                   rayIsClear(piece.rank, piece.file, rankDelta, fileDelta);
        case Rook:
            return (rankDelta == 0 || fileDelta == 0) &&
                   rayIsClear(piece.rank, piece.file, rankDelta, fileDelta);
        case Queen:
            return (rankDelta == 0 || fileDelta == 0 || std::abs(rankDelta) == std::abs(fileDelta)) &&
                   rayIsClear(piece.rank, piece.file, rankDelta, fileDelta);
        case Knight: return std::abs(rankDelta * fileDelta) == 2;
        case King:
            if (std::abs(rankDelta) <= 1 && std::abs(fileDelta) <= 1) return true;
            if (occupant || rankDelta != 0 || std::abs(fileDelta) != 2) return false;
            return canCastleTo(piece, fileDelta);
        default: return false;
    }
}

bool isInCheck(Side side) {
    const Square king = kingSquare(side);
    const SideState& attackers = game.sides[opponent(side)];
    for (int32_t slot = attackers.firstPiece; slot <= attackers.lastPiece; ++slot) {
        if (canReach(game.pieces[slot], king)) return true;
    }
    return false;
}

bool leavesKingAttacked(Piece& piece, Square square) {
    ++game.ply;
    moveTo(piece, square);
    const bool attacked = isInCheck(piece.colour);
    takeBack(piece);
    --game.ply;
    return attacked;
}

}  // namespace tarn
