// The move writer: the last move of the history in standard algebraic notation. To see the
// position before the move it takes the move back, builds the text, and plays the move again.
#include <cassert>

#include "engine/notation/notation.h"

namespace tarn {

namespace {

char fileLetter(int32_t file) { return static_cast<char>('a' + file); }
char rankDigit(int32_t rank) { return static_cast<char>('1' + rank); }

// Piece letters are White's, upper case, for both sides.
char pieceLetter(PieceKind kind) { return kind < NoPiece ? game.pieceLetters[White][kind] : '?'; }

// The origin hints that tell the mover from the other pieces of its kind that could legally go to
// the same square: the file letter first, the rank digit when a rival shares the file, and both
// when rivals share the file and the rank.
std::string originHints(Side side, const Piece& mover, Square destination) {
    bool sameFile = false, sameRank = false, elsewhere = false;
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& rival = game.pieces[slot];
        if (&rival == &mover || rival.colour != side || rival.kind != mover.kind) continue;
        if (!canReach(rival, destination) || leavesKingAttacked(rival, destination)) continue;
        if (rival.file == mover.file) {
            sameFile = true;
        } else if (rival.rank == mover.rank) {
            sameRank = true;
        } else {
            elsewhere = true;
        }
    }
    std::string hints;
    if (sameRank || (elsewhere && !sameFile)) hints += fileLetter(mover.file);
    if (sameFile) hints += rankDigit(mover.rank);
    return hints;
}

}  // namespace

std::string squareName(int32_t rank, int32_t file) { return {fileLetter(file), rankDigit(rank)}; }

std::string writeMove(Side side) {
    if (game.history.empty()) return {};
    assert(game.history.back().after.colour == side);
    const HistoryEntry last = game.history.back();
    const Piece& origin = last.before;
    const Piece& destination = last.after;
    const Square to = destination.square();
    const bool captures = last.capturedRef != nullptr;

    Piece& mover = *pieceAt(to);
    takeBack(mover);

    std::string text;
    if (origin.kind == King && destination.file == origin.file + 2) {
        text = "O-O";
    } else if (origin.kind == King && destination.file == origin.file - 2) {
        text = "O-O-O";
    } else {
        if (origin.kind == Pawn) {
            // A pawn capture always names the pawn's file; en passant is written the same way.
            if (captures) text += {fileLetter(origin.file), 'x'};
        } else {
            text += pieceLetter(origin.kind);
        }
        if (origin.kind != Pawn || !captures) {
            text += originHints(side, mover, to);
            if (captures) text += 'x';
        }
        text += squareName(to.rank, to.file);
        if (origin.kind == Pawn && destination.kind != Pawn) {
            text += {'=', pieceLetter(destination.kind)};
        }
    }

    moveTo(mover, to);
    setPromotionKind(mover, destination.kind);

    const Side other = opponent(side);
    if (isInCheck(other)) text += hasNoLegalMove(other) ? '#' : '+';
    return text;
}

}  // namespace tarn
