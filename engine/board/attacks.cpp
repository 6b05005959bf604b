// Attack tests and legality. Legality is never computed from scratch: a move is legal when the
// mover's king is not attacked after making it.
#include <cassert>

#include "engine/board/board.h"

namespace tarn {

namespace {

constexpr int32_t sign(int32_t value) { return (value > 0) - (value < 0); }
constexpr int32_t absolute(int32_t value) { return value < 0 ? -value : value; }

// For every offset between two squares (rank and file difference, each -7 to 7), the kinds whose
// movement could cover it on an empty board, one bit per kind: the attack test's cheap first cut,
// taken before any square is looked at.
struct ReachTable {
    uint8_t kinds[15][15] = {};

    constexpr ReachTable() {
        for (int32_t rank = -7; rank <= 7; ++rank) {
            for (int32_t file = -7; file <= 7; ++file) {
                const int32_t r = absolute(rank), f = absolute(file);
                if (r == 0 && f == 0) continue;
                const bool line = r == 0 || f == 0, diagonal = r == f;
                uint8_t bits = 0;
                if ((r <= 1 && f <= 1) || (r == 0 && f == 2)) bits |= 1 << King;
                if (line || diagonal) bits |= 1 << Queen;
                if (diagonal) bits |= 1 << Bishop;
                if (r * f == 2) bits |= 1 << Knight;
                if (line) bits |= 1 << Rook;
                if (r <= 2 && f <= 1) bits |= 1 << Pawn;
                kinds[rank + 7][file + 7] = bits;
            }
        }
    }

    bool mayReach(PieceKind kind, int32_t rankDelta, int32_t fileDelta) const {
        return kinds[rankDelta + 7][fileDelta + 7] >> kind & 1;
    }

    // The offset lies on a line (a queen's) or is a knight's jump: the squares from which a piece
    // could attack, or on which it could block an attack.
    bool onLineOrJump(int32_t rankDelta, int32_t fileDelta) const {
        return kinds[rankDelta + 7][fileDelta + 7] & (1 << Queen | 1 << Knight);
    }
};

constexpr ReachTable Reach;

// Every square strictly between the piece and the target, along a line, is empty.
bool rayIsClear(int32_t rank, int32_t file, int32_t rankDelta, int32_t fileDelta) {
    const int32_t rankStep = sign(rankDelta), fileStep = sign(fileDelta);
    const int32_t distance =
        absolute(rankDelta) > absolute(fileDelta) ? absolute(rankDelta) : absolute(fileDelta);
    for (int32_t i = 1; i < distance; ++i) {
        if (game.board[rank + i * rankStep][file + i * fileStep]) return false;
    }
    return true;
}

// The cheap first cut of the attack test: a live piece whose movement covers the offset on an
// empty board. The square must be on the board.
inline bool mayReach(const Piece& piece, Square square) {
    return piece.colour != NoSide &&
           Reach.mayReach(piece.kind, square.rank - piece.rank, square.file - piece.file);
}

// The rest of the attack test, for a piece that passed the cheap first cut.
bool reachesPastTheCut(Piece& piece, Square square) {
    const int32_t rankDelta = square.rank - piece.rank, fileDelta = square.file - piece.file;
    const Piece* occupant = game.board[square.rank][square.file];
    if (occupant && occupant->colour == piece.colour) return false;

    // The geometry of the offset has been checked; what is left is blocking and the special rules.
    switch (piece.kind) {
        case Pawn: {
            const SideState& side = game.sides[piece.colour];
            if (fileDelta == 0) {
                if (occupant) return false;
                if (rankDelta == side.forward) return true;
                return rankDelta == 2 * side.forward && piece.rank == side.pawnRank &&
                       !game.board[piece.rank + side.forward][piece.file];
            }
            if (rankDelta != side.forward) return false;
            return occupant || square == enPassantSquare();
        }
        case Bishop:
        case Rook:
        case Queen: return rayIsClear(piece.rank, piece.file, rankDelta, fileDelta);
        case Knight: return true;
        case King:
            if (rankDelta != 0 || absolute(fileDelta) != 2) return true;
            return !occupant && castlingAllowed(piece, fileDelta);
        default: return false;
    }
}

// The last move, made by the piece, captured en passant: the only move besides castling that
// empties a square other than the one it left.
bool isEnPassant(const Piece& piece) {
    const Piece* taken = game.history.back().capturedRef;
    return taken && taken->rank != piece.rank;
}

// For every offset between two squares, the step that leads from the first along their common
// line (rank and file steps of -1, 0 or 1), and whether that line is a diagonal; no step where the
// squares share no line.
struct LineTable {
    struct Line {
        int8_t rankStep = 0;
        int8_t fileStep = 0;
        bool exists = false;
        bool diagonal = false;
    };
    Line lines[15][15] = {};

    constexpr LineTable() {
        for (int32_t rank = -7; rank <= 7; ++rank) {
            for (int32_t file = -7; file <= 7; ++file) {
                const bool diagonal = absolute(rank) == absolute(file);
                if ((rank == 0 && file == 0) || (!diagonal && rank != 0 && file != 0)) continue;
                lines[rank + 7][file + 7] = {static_cast<int8_t>(sign(rank)),
                                             static_cast<int8_t>(sign(file)), true, diagonal};
            }
        }
    }

    const Line& between(Square from, Square to) const {
        return lines[to.rank - from.rank + 7][to.file - from.file + 7];
    }
};

constexpr LineTable Lines;

// The first piece met going from the king's square along the line through the other square is a
// slider of the side that moves along that line. False when the squares share no line. Inline:
// both move tests run it for nearly every move, most of them stopping at the first check.
inline bool isSliderOnLine(Square king, Square through, Side side) {
    const LineTable::Line& line = Lines.between(king, through);
    if (!line.exists) return false;
    const PieceKind slider = line.diagonal ? Bishop : Rook;
    for (int32_t rank = king.rank + line.rankStep, file = king.file + line.fileStep;
         onBoard(rank, file); rank += line.rankStep, file += line.fileStep) {
        if (const Piece* occupant = game.board[rank][file]) {
            return occupant->colour == side &&
                   (occupant->kind == slider || occupant->kind == Queen);
        }
    }
    return false;
}

}  // namespace

bool canReach(Piece& piece, Square square) {
    return onBoard(square) && mayReach(piece, square) && reachesPastTheCut(piece, square);
}

bool isInCheck(Side side) {
    const Square king = kingSquare(side);
    const SideState& attackers = game.sides[opponent(side)];
    for (int32_t slot = attackers.firstPiece; slot <= attackers.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (mayReach(piece, king) && reachesPastTheCut(piece, king)) return true;
    }
    return false;
}

bool kingAttackedAfterMove(const Piece& piece, bool wasInCheck) {
    assert(madeLastMove(piece));
    const Side side = piece.colour;
    // A king move, castling included, and en passant (which empties a second square) take the
    // full test.
    if (piece.kind == King || isEnPassant(piece)) return isInCheck(side);
    const Square king = kingSquare(side);
    if (wasInCheck) {
        // A check is only ended by taking the checker or stepping between it and the king: the
        // piece must now stand on a line from the king or a knight's jump from it. Otherwise the
        // check stands; else the full test decides.
        if (!Reach.onLineOrJump(piece.rank - king.rank, piece.file - king.file)) return true;
        return isInCheck(side);
    }
    // Otherwise only the square the piece left has been emptied, so only a slider on the line from
    // the king through that square can attack the king now.
    return isSliderOnLine(king, game.history.back().before.square(), opponent(side));
}

bool givesCheck(Piece& piece) {
    assert(madeLastMove(piece) && piece.kind != PromotedPawn);
    const Side other = opponent(piece.colour);
    if (piece.kind == King || isEnPassant(piece)) return isInCheck(other);
    // The other king was not attacked before the move: now it can be attacked by the piece from
    // its new square, or by a slider behind the square the piece left.
    const Square king = kingSquare(other);
    if (mayReach(piece, king) && reachesPastTheCut(piece, king)) return true;
    return isSliderOnLine(king, game.history.back().before.square(), piece.colour);
}

bool leavesKingAttacked(Piece& piece, Square square) {
    assert(onBoard(square));
    ++game.ply;
    moveTo(piece, square);
    const bool attacked = isInCheck(piece.colour);
    takeBack(piece);
    --game.ply;
    return attacked;
}

}  // namespace tarn
