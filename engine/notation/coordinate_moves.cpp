// Moves in coordinate form, as UCI writes them: the origin and destination squares, and for a
// promotion the new kind's letter in lower case (e2e4, e1g1 for castling, e7e8q). Reading is
// strict: the text must be exactly one legal move of the side to move.
#include <cassert>

#include "engine/notation/notation.h"

namespace tarn {

namespace {

// The promotion letters of coordinate form, indexed by PieceKind.
constexpr char PromotionLetters[] = "?qbnr";

bool isPromotionKind(PieceKind kind) { return kind >= Queen && kind <= Rook; }

Square squareOfText(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return NoSquare;
    return {rank - '1', file - 'a'};
}

PieceKind kindOfLetter(char letter) {
    for (int32_t kind = Queen; kind <= Rook; ++kind) {
        if (PromotionLetters[kind] == letter) return static_cast<PieceKind>(kind);
    }
    return NoPiece;
}

std::string coordinateText(Square from, Square to, PieceKind promotion) {
    std::string text = squareName(from.rank, from.file) + squareName(to.rank, to.file);
    if (isPromotionKind(promotion)) text += PromotionLetters[promotion];
    return text;
}

// The piece's move to the square is one its generator offers.
bool generatesMove(Piece& piece, Square target) {
    for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
        if (piece.target() == target) return true;
    }
    return false;
}

}  // namespace

std::string writeCoordinateMove(const Move& move) {
    return coordinateText(game.pieces[move.pieceIndex].square(), move.target, move.promotion);
}

std::string writeLastCoordinateMove() {
    assert(!game.history.empty());
    const HistoryEntry& entry = game.history.back();
    const bool promoted = entry.before.kind == Pawn && entry.after.kind != Pawn;
    return coordinateText(entry.before.square(), entry.after.square(),
                          promoted ? entry.after.kind : NoPiece);
}

bool readCoordinateMove(const std::string& text, Side side, Move& move) {
    assert(side == sideToMove());
    if (text.size() != 4 && text.size() != 5) return false;
    const Square from = squareOfText(text[0], text[1]);
    const Square to = squareOfText(text[2], text[3]);
    if (!onBoard(from) || !onBoard(to)) return false;
    Piece* piece = pieceAt(from);
    if (!piece || piece->colour != side || !generatesMove(*piece, to)) return false;
    if (leavesKingAttacked(*piece, to)) return false;

    // A pawn reaching its last rank names its new kind; no other move names one.
    const bool promotes = piece->kind == Pawn && to.rank == game.sides[side].promotionRank;
    const PieceKind promotion = text.size() == 5 ? kindOfLetter(text[4]) : NoPiece;
    if (promotes != (promotion != NoPiece)) return false;
    move = {static_cast<int32_t>(piece - game.pieces), to, promotion};
    return true;
}

}  // namespace tarn
