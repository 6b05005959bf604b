// Making and taking back moves. A move is made by the moving piece to its own target; taking it
// back copies the records saved in the history entry back into the piece array.
#include <cassert>

#include "engine/board/board.h"
#include "engine/data/data.h"

namespace tarn {

namespace {

// The piece-square value of a piece of the kind and colour on the square: Black's is read
// mirrored, and rank ^ 7 is 7 - rank.
int32_t valueOn(PieceKind kind, Side colour, int32_t rank, int32_t file) {
    return pieceValues.values[kind][rank ^ (colour == White ? 0 : 7)][file];
}

// A rook leaving or lost from its corner ends that wing's castling right at this ply.
void lowerRookLimit(const Piece& rook, int32_t ply) {
    if (rook.rank != 7 * rook.colour) return;
    SideState& side = game.sides[rook.colour];
    if (rook.file == 7) {
        if (ply < side.kingSideLimit) side.kingSideLimit = ply;
    } else if (rook.file == 0) {
        if (ply < side.queenSideLimit) side.queenSideLimit = ply;
    }
}

// Takes the piece off the board and marks it captured; answers the piece as it was.
Piece removeCaptured(Piece& piece) {
    if (piece.kind == Rook) lowerRookLimit(piece, game.ply);
    const Piece copy = piece;
    game.board[piece.rank][piece.file] = nullptr;
    game.worth[piece.colour] -= valueOn(piece.kind, piece.colour, piece.rank, piece.file);
    game.key ^= pieceKey(piece.kind, piece.colour, piece.rank, piece.file);
    piece.colour = NoSide;
    return copy;
}

// Moves the rook of a castling move along the king's rank.
void shiftRook(int32_t rank, int32_t fromFile, int32_t toFile) {
    Piece* rook = game.board[rank][fromFile];
    rook->file = toFile;
    game.board[rank][toFile] = rook;
    game.board[rank][fromFile] = nullptr;
}

// Castling: the rook's move, with the change of its worth.
void castleRook(int32_t rank, int32_t fromFile, int32_t toFile) {
    const Piece& rook = *game.board[rank][fromFile];
    game.worth[rook.colour] += valueOn(rook.kind, rook.colour, rank, toFile) -
                               valueOn(rook.kind, rook.colour, rank, fromFile);
    game.key ^=
        pieceKey(Rook, rook.colour, rank, toFile) ^ pieceKey(Rook, rook.colour, rank, fromFile);
    shiftRook(rank, fromFile, toFile);
}

// The squares share a rank, a file or a diagonal.
bool onOneLine(Square a, Square b) {
    const int32_t ranks = a.rank - b.rank, files = a.file - b.file;
    return ranks == 0 || files == 0 || ranks == files || ranks == -files;
}

CastlingLimits castlingLimits() {
    return {game.sides[White].kingSideLimit, game.sides[White].queenSideLimit,
            game.sides[Black].kingSideLimit, game.sides[Black].queenSideLimit};
}

void restoreCastlingLimits(const CastlingLimits& limits) {
    game.sides[White].kingSideLimit = limits[0];
    game.sides[White].queenSideLimit = limits[1];
    game.sides[Black].kingSideLimit = limits[2];
    game.sides[Black].queenSideLimit = limits[3];
}

}  // namespace

Square enPassantSquare() {
    if (game.history.empty()) return game.setupEnPassant;
    const HistoryEntry& last = game.history.back();
    if (last.after.kind != Pawn) return NoSquare;
    const int32_t forward = game.sides[last.before.colour].forward;
    if (last.after.rank != last.before.rank + 2 * forward) return NoSquare;
    return {last.before.rank + forward, last.before.file};
}

void makeMove(Piece& piece) {
    assert(isSide(piece.colour) && onBoard(piece.square()) && onBoard(piece.target()));
    assert(game.board[piece.rank][piece.file] == &piece);
    const int32_t ply = game.ply;
    const PieceKind kind = piece.kind;
    const Side colour = piece.colour;
    const int32_t rank = piece.rank, file = piece.file;
    const int32_t toRank = piece.targetRank, toFile = piece.targetFile;
    SideState& side = game.sides[colour];

    Piece* taken = game.board[toRank][toFile];
    int32_t fifty = game.fiftyCounter - 1;
    PieceKind movedKind = kind;
    if (kind == Pawn) {
        fifty = 100;
        // Read before the new entry is pushed: the en-passant square depends on the last move.
        if (!taken && toFile != file && Square{toRank, toFile} == enPassantSquare()) {
            taken = game.board[rank][toFile];
        }
        if (toRank == side.promotionRank) movedKind = PromotedPawn;
    }

    // Both copies of the entry are taken from the piece as it stands; then the piece and the after
    // copy get their new square field by field, so no record is read back right after a store.
    HistoryEntry& entry = game.history.emplace_back(piece, game.fiftyCounter, game.worth, game.key);
    // Only a king's move, a rook's and the capture of a rook can end a castling right; the entry
    // keeps the limits of those alone, which most moves then need not copy.
    if (kind == King || kind == Rook || (taken && taken->kind == Rook)) {
        entry.limitsSaved = true;
        entry.savedLimits = castlingLimits();
        if (kind == King) {
            if (side.kingSideLimit > ply) side.kingSideLimit = ply;
            if (side.queenSideLimit > ply) side.queenSideLimit = ply;
        } else if (kind == Rook) {
            lowerRookLimit(piece, ply);
        }
    }
    entry.after.kind = movedKind;
    entry.after.rank = toRank;
    entry.after.file = toFile;
    piece.kind = movedKind;
    piece.rank = toRank;
    piece.file = toFile;
    if (taken) {
        fifty = 100;
        entry.capturedRef = taken;
        entry.captured = removeCaptured(*taken);
    }
    if (kind == King) {
        if (toFile == file + 2) castleRook(rank, 7, 5);
        if (toFile == file - 2) castleRook(rank, 0, 3);
    }
    // A pawn awaiting its promotion kind is worth nothing until setPromotionKind gives it one.
    game.worth[colour] +=
        (movedKind == PromotedPawn ? 0 : valueOn(movedKind, colour, toRank, toFile)) -
        valueOn(kind, colour, rank, file);
    // The awaiting pawn's key is zero, like its worth.
    game.key ^= pieceKey(movedKind, colour, toRank, toFile) ^ pieceKey(kind, colour, rank, file);
    game.fiftyCounter = fifty;
    game.board[rank][file] = nullptr;
    game.board[toRank][toFile] = &piece;
    // After a double step the position's key holds the en-passant file only where the capture
    // can be made, as the rules of chess tell positions apart.
    if (kind == Pawn && toRank == rank + 2 * side.forward && canTakeEnPassant()) {
        game.history.back().enPassantPossible = true;
    }
}

bool canTakeEnPassant() {
    const Square square = enPassantSquare();
    if (square == NoSquare) return false;
    const Side side = sideToMove();
    // The capturing pawn stands beside the pawn that double-stepped, one rank behind the square.
    const int32_t rank = square.rank - game.sides[side].forward;
    const Square king = kingSquare(side);
    bool checked = false, inCheck = false;
    for (const int32_t file : {square.file - 1, square.file + 1}) {
        if (!onBoard(rank, file)) continue;
        Piece* pawn = game.board[rank][file];
        if (!pawn || pawn->kind != Pawn || pawn->colour != side) continue;
        // The capture empties the two pawns' squares and fills the en-passant square. A king not
        // in check and on no line through either emptied square cannot be attacked after it, so
        // the capture is legal without the trial; every other capture is tried.
        if (!checked) {
            inCheck = isInCheck(side);
            checked = true;
        }
        if (!inCheck && !onOneLine(king, {rank, file}) && !onOneLine(king, {rank, square.file})) {
            return true;
        }
        const Piece before = *pawn;
        moveTo(*pawn, square);
        const bool attacked = isInCheck(side);
        takeBack(*pawn);
        // The trial leaves the pawn's generator as it found it.
        pawn->targetRank = before.targetRank;
        pawn->targetFile = before.targetFile;
        if (!attacked) return true;
    }
    return false;
}

void setPromotionKind(Piece& piece, PieceKind kind) {
    if (piece.kind != PromotedPawn) return;
    assert(madeLastMove(piece) && kind != King && kind < Pawn);
    piece.kind = kind;
    game.history.back().after.kind = kind;
    game.worth[piece.colour] += valueOn(kind, piece.colour, piece.rank, piece.file);
    game.key ^= pieceKey(kind, piece.colour, piece.rank, piece.file);
}

void moveTo(Piece& piece, Square square) {
    piece.targetRank = square.rank;
    piece.targetFile = square.file;
    makeMove(piece);
}

void takeBack(Piece& piece) {
    assert(madeLastMove(piece));
    const HistoryEntry& entry = game.history.back();
    if (piece.kind == King) {
        if (piece.file == entry.before.file + 2) shiftRook(piece.rank, 5, 7);
        if (piece.file == entry.before.file - 2) shiftRook(piece.rank, 3, 0);
    }
    game.fiftyCounter = entry.savedFifty;
    game.worth = entry.savedWorth;
    game.key = entry.savedKey;
    if (entry.limitsSaved) restoreCastlingLimits(entry.savedLimits);
    game.board[piece.rank][piece.file] = nullptr;
    piece = entry.before;
    game.board[piece.rank][piece.file] = &piece;
    if (Piece* taken = entry.capturedRef) {
        *taken = entry.captured;
        game.board[taken->rank][taken->file] = taken;
    }
    game.history.pop_back();
}

bool makeMoveIfLegal(const Move& move, bool inCheck) {
    Piece& piece = game.pieces[move.pieceIndex];
    moveTo(piece, move.target);
    if (kingAttackedAfterMove(piece, inCheck)) {
        takeBack(piece);
        return false;
    }
    setPromotionKind(piece, move.promotion);
    return true;
}

void makeNullMove() {
    HistoryEntry& entry = game.history.emplace_back();
    entry.savedFifty = game.fiftyCounter;
    entry.savedWorth = game.worth;
    entry.savedKey = game.key;
    game.fiftyCounter = 100;
}

void takeBackNullMove() {
    assert(!game.history.empty() && isNullMove(game.history.back()));
    game.fiftyCounter = game.history.back().savedFifty;
    game.history.pop_back();
}

}  // namespace tarn
