// Making and taking back moves. A move is made by the moving piece to its own target; taking it
// back copies the records saved in the history entry back into the piece array.
#include "engine/board/board.h"

namespace tarn {

namespace {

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
    const int32_t ply = game.ply;
    const int32_t rank = piece.rank, file = piece.file;
    const int32_t targetRank = piece.targetRank, targetFile = piece.targetFile;
    // Read before the new entry is pushed: it depends on the last move made.
    const bool enPassant = piece.kind == Pawn && targetFile != file &&
                           game.board[targetRank][targetFile] == nullptr &&
                           Square{targetRank, targetFile} == enPassantSquare();

    HistoryEntry& entry = game.history.emplace_back(piece, game.fiftyCounter);
    game.board[rank][file] = nullptr;

    if (Piece* taken = game.board[targetRank][targetFile]) {
        game.fiftyCounter = 100;
        entry.capturedRef = taken;
        entry.captured = removeCaptured(*taken);
    } else if (piece.kind == Pawn) {
        game.fiftyCounter = 100;
        if (enPassant) {
            Piece* taken = game.board[rank][targetFile];
            entry.capturedRef = taken;
            entry.captured = removeCaptured(*taken);
        }
    } else {
        --game.fiftyCounter;
    }

    SideState& side = game.sides[piece.colour];
    switch (piece.kind) {
        case King:
            if (side.kingSideLimit > ply) side.kingSideLimit = ply;
            if (side.queenSideLimit > ply) side.queenSideLimit = ply;
            if (targetFile == file + 2) shiftRook(rank, 7, 5);
            if (targetFile == file - 2) shiftRook(rank, 0, 3);
            break;
        case Rook: lowerRookLimit(piece, ply); break;
        case Pawn:
            if (targetRank == side.promotionRank) piece.kind = PromotedPawn;
            break;
        default: break;
    }

    piece.rank = targetRank;
    piece.file = targetFile;
    game.board[targetRank][targetFile] = &piece;
    entry.after = piece;
}

void moveTo(Piece& piece, Square square) {
    piece.targetRank = square.rank;
    piece.targetFile = square.file;
    makeMove(piece);
}

void takeBack(Piece& piece) {
    const HistoryEntry& entry = game.history.back();
    if (piece.kind == King) {
        if (piece.file == entry.before.file + 2) shiftRook(piece.rank, 5, 7);
        if (piece.file == entry.before.file - 2) shiftRook(piece.rank, 3, 0);
    }
    game.fiftyCounter = entry.savedFifty;
    game.board[piece.rank][piece.file] = nullptr;
    piece = entry.before;
    game.board[piece.rank][piece.file] = &piece;
    if (Piece* taken = entry.capturedRef) {
        *taken = entry.captured;
        game.board[taken->rank][taken->file] = taken;
    }
    game.history.pop_back();
}

void refreshCastlingLimits() {
    for (SideState& side : game.sides) {
        if (side.kingSideLimit == game.ply) side.kingSideLimit += CastlingRightHeld;
        if (side.queenSideLimit == game.ply) side.queenSideLimit += CastlingRightHeld;
    }
}

}  // namespace tarn
