// The move reader on arbitrary texts in arbitrary positions. The first line of the input is a
// position for "setboard"; every further line is a move text for the side to move, read as the
// front end reads the interface's moves. A refused text must change nothing; an accepted one
// must leave a sound state, and the text the engine writes for the move must read back as the
// same move.
#include "engine/board/board.h"
#include "engine/board/invariants.h"
#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "fuzz/fuzz_support.h"

using namespace tarn;

namespace {

// What a refused move text must leave unchanged: the position without the generator fields,
// the history, the castling rights held now, the book limit and the move texts.
struct Snapshot {
    Piece pieces[PieceSlots];
    const Piece* board[8][8];
    std::size_t moves;
    int32_t fiftyCounter;
    bool rights[2][2];
    int32_t bookPlyLimit;
    std::vector<std::string> playedMoves;

    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
    Snapshot now{};
    for (int32_t slot = 0; slot < PieceSlots; ++slot) {
        now.pieces[slot] = game.pieces[slot];
        now.pieces[slot].targetRank = now.pieces[slot].targetFile = now.pieces[slot].step = 0;
    }
    for (int32_t rank = 0; rank < 8; ++rank) {
        for (int32_t file = 0; file < 8; ++file) now.board[rank][file] = game.board[rank][file];
    }
    now.moves = game.history.size();
    now.fiftyCounter = game.fiftyCounter;
    for (int side = 0; side < 2; ++side) {
        now.rights[side][0] = game.ply <= game.sides[side].kingSideLimit;
        now.rights[side][1] = game.ply <= game.sides[side].queenSideLimit;
    }
    now.bookPlyLimit = bookPlyLimit;
    now.playedMoves = playedMoves;
    return now;
}

bool sameMove(const HistoryEntry& a, const HistoryEntry& b) {
    return a.before.kind == b.before.kind && a.before.square() == b.before.square() &&
           a.after.kind == b.after.kind && a.after.square() == b.after.square() &&
           a.capturedRef == b.capturedRef && a.savedFifty == b.savedFifty;
}

// Readies the game for the next move text as the front end does: the ply at the number of moves,
// the castling limits refreshed.
void prepareForMove() {
    game.ply = static_cast<int32_t>(game.history.size());
    refreshCastlingLimits();
}

void takeBackLastMove() { takeBack(*pieceAt(game.history.back().after.square())); }

void readOne(const std::string& text) {
    prepareForMove();
    const Snapshot before = snapshot();
    if (!readMove(text, sideToMove(), playedMoves, bookPlyLimit)) {
        fuzz::require(snapshot() == before, "a refused move text changed the game");
        return;
    }
    fuzz::require(game.history.size() == before.moves + 1, "an accepted text played no move");
    fuzz::requireNone(findBrokenInvariant(true), "after a move");

    // The engine's own text for the move is read back as the same move.
    const HistoryEntry played = game.history.back();
    const std::string written = playedMoves.at(game.history.size() - 1);
    takeBackLastMove();
    prepareForMove();
    fuzz::require(readMove(written, sideToMove(), playedMoves, bookPlyLimit), "the engine's text of a move is refused");
    fuzz::require(sameMove(game.history.back(), played), "the engine's text reads as another move");
    fuzz::require(playedMoves.at(game.history.size() - 1) == written, "the move's text changed");
    fuzz::requireNone(findBrokenInvariant(true), "after the move read back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineOutput();
    initFixedTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = fuzz::splitLines(fuzz::asText(data, size));
    if (lines.empty() || !setUpPosition(lines[0])) return 0;
    game.history.clear();
    playedMoves.clear();
    bookPlyLimit = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) readOne(lines[i]);
    fuzz::engineOutput().str("");
    return 0;
}
