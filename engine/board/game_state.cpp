// The global game state, its fixed tables and the ordering of the piece array.
#include "engine/board/board.h"
#include "engine/data/data.h"

namespace tarn {

GameState game;

void initFixedTables() {
    static constexpr char Letters[2][7] = {{'K', 'Q', 'B', 'N', 'R', 'P', '?'},
                                           {'k', 'q', 'b', 'n', 'r', 'p', '?'}};
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < 7; ++kind) game.pieceLetters[side][kind] = Letters[side][kind];
    }
    game.sides[White].pawnRank = 1;
    game.sides[White].promotionRank = 7;
    game.sides[White].forward = 1;
    game.sides[Black].pawnRank = 6;
    game.sides[Black].promotionRank = 0;
    game.sides[Black].forward = -1;
    // Deep enough for any game and search line, so making a move never allocates.
    game.history.reserve(4096);
}

int32_t orderKey(const Piece& piece) {
    if (piece.colour == NoSide) return 200;
    const int32_t base = piece.colour * 100;
    const int32_t file = piece.file;
    switch (piece.kind) {
        case King: return base + 50;
        case Queen: return base + 30;
        case Bishop: return base + 29 - file;
        case Knight: return base + 19 - file;
        case Rook: return base + 40 + file;
        case Pawn: return base + (file <= 3 ? 8 - 2 * file : 2 * file - 7);
        default: return base;
    }
}

void arrangePieces() {
    Piece* pieces = game.pieces;
    // Exchange passes keep records with equal keys in their order (pawns of one file stay as read).
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int i = 0; i + 1 < PieceSlots && pieces[i + 1].kind != NoPiece; ++i) {
            if (orderKey(pieces[i]) > orderKey(pieces[i + 1])) {
                std::swap(pieces[i], pieces[i + 1]);
                exchanged = true;
            }
        }
    }

    int slot = 0;
    game.sides[White].firstPiece = 0;
    while (slot < PieceSlots && pieces[slot].colour == White) ++slot;
    game.sides[White].lastPiece = slot - 1;
    game.sides[Black].firstPiece = slot;
    while (slot < PieceSlots && pieces[slot].colour == Black && pieces[slot].kind != NoPiece)
        ++slot;
    game.sides[Black].lastPiece = slot - 1;

    for (auto& rank : game.board) {
        for (auto& square : rank) square = nullptr;
    }
    for (SideState& side : game.sides) {
        // A side without pieces points at the last slot, which is always an empty record.
        side.kingSquare = side.lastPiece >= side.firstPiece ? side.lastPiece : PieceSlots - 1;
        for (int i = side.firstPiece; i <= side.lastPiece; ++i) {
            game.board[pieces[i].rank][pieces[i].file] = &pieces[i];
        }
    }
    countWorth();
    countKey();
}

int64_t sumWorth(Side side) {
    int64_t worth = 0;
    for (int32_t slot = game.sides[side].firstPiece; slot <= game.sides[side].lastPiece; ++slot) {
        const Piece& piece = game.pieces[slot];
        if (piece.colour == side && piece.kind < PromotedPawn) worth += pieceSquareValue(piece);
    }
    return worth;
}

void countWorth() {
    for (Side side : {White, Black}) game.worth[side] = sumWorth(side);
}

bool hasOnlyKing(Side side) {
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        const Piece& piece = game.pieces[slot];
        if (piece.colour == side && piece.kind != King) return false;
    }
    return true;
}

}  // namespace tarn
