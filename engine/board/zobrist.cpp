// Zobrist keys: one fixed random number per piece on a square, per castling right, per en-passant
// file and for Black to move; a position's key is the exclusive or of the numbers that describe it.
#include "engine/board/board.h"

namespace tarn {

namespace {

// A fixed 64-bit generator (splitmix64): the keys are the same in every run and on every platform.
struct SplitMix {
    uint64_t state;
    constexpr uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

constexpr ZobristNumbers makeNumbers() {
    ZobristNumbers numbers{};
    SplitMix random{0x7A72AC5EEDULL};
    for (auto& colour : numbers.pieces) {
        for (int32_t kind = 0; kind < PromotedPawn; ++kind) {
            for (auto& rank : colour[kind]) {
                for (uint64_t& square : rank) square = random.next();
            }
        }
    }
    numbers.blackToMove = random.next();
    for (auto& side : numbers.castling) {
        for (uint64_t& wing : side) wing = random.next();
    }
    for (uint64_t& file : numbers.enPassantFile) file = random.next();
    return numbers;
}

// The file of the en-passant square of the position before history entry i, where a pawn can
// take en passant there; otherwise -1.
int32_t enPassantFileAt(std::size_t entry) {
    if (entry == 0) return game.setupEnPassantPossible ? game.setupEnPassant.file : -1;
    const HistoryEntry& last = game.history[entry - 1];
    return last.enPassantPossible ? last.before.file : -1;
}

}  // namespace

constexpr ZobristNumbers zobrist = makeNumbers();

void countKey() {
    uint64_t key = 0;
    for (Side side : {White, Black}) {
        for (int32_t slot = game.sides[side].firstPiece; slot <= game.sides[side].lastPiece;
             ++slot) {
            const Piece& piece = game.pieces[slot];
            if (piece.colour == side) key ^= pieceKey(piece.kind, side, piece.rank, piece.file);
        }
    }
    game.key = key;
}

uint64_t positionKeyAt(std::size_t entry) {
    uint64_t key = entry == game.history.size() ? game.key : game.history[entry].savedKey;
    if ((game.setupSide + entry) % 2 == Black) key ^= zobrist.blackToMove;
    // A castling limit is the last ply at which its right is held.
    const int64_t ply = static_cast<int64_t>(entry);
    for (Side side : {White, Black}) {
        if (ply <= game.sides[side].kingSideLimit) key ^= zobrist.castling[side][0];
        if (ply <= game.sides[side].queenSideLimit) key ^= zobrist.castling[side][1];
    }
    const int32_t file = enPassantFileAt(entry);
    if (file >= 0) key ^= zobrist.enPassantFile[file];
    return key;
}

}  // namespace tarn
