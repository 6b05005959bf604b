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
#include "fuzz/position_snapshot.h"

using namespace tarn;

namespace {

// What a refused move text must leave unchanged: the position, the book limit and the move texts.
struct Snapshot {
    fuzz::PositionSnapshot position;
    int32_t bookPlyLimit;
    std::vector<std::string> playedMoves;

    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() { return {fuzz::positionSnapshot(), bookPlyLimit, playedMoves}; }

bool sameMove(const HistoryEntry& a, const HistoryEntry& b) {
    return a.before.kind == b.before.kind && a.before.square() == b.before.square() &&
           a.after.kind == b.after.kind && a.after.square() == b.after.square() &&
           a.capturedRef == b.capturedRef && a.savedFifty == b.savedFifty;
}

// Readies the game for the next move text as the front end does: the ply at the number of moves.
void prepareForMove() { game.ply = static_cast<int32_t>(game.history.size()); }

void takeBackLastMove() { takeBack(*pieceAt(game.history.back().after.square())); }

void readOne(const std::string& text) {
    prepareForMove();
    const Snapshot before = snapshot();
    if (!readMove(text, sideToMove(), playedMoves, bookPlyLimit)) {
        fuzz::require(snapshot() == before, "a refused move text changed the game");
        return;
    }
    fuzz::require(game.history.size() == before.position.moves + 1,
                  "an accepted text played no move");
    fuzz::requireNone(findBrokenInvariant(true), "after a move");

    // The engine's own text for the move is read back as the same move.
    const HistoryEntry played = game.history.back();
    const std::string written = playedMoves.at(game.history.size() - 1);
    takeBackLastMove();
    prepareForMove();
    fuzz::require(readMove(written, sideToMove(), playedMoves, bookPlyLimit),
                  "the engine's text of a move is refused");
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
