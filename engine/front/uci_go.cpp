// "go": the limits it gives turned into the engine's own thinking budget and clock, then the
// engine's choice as in its turn (an only move at once, else a book reply while the game follows
// the book, else a search), answered with "bestmove" and not played: the interface sends the next
// position itself.
#include <algorithm>
#include <limits>
#include <string>

#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/front/uci.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"
#include "engine/text/protocol_texts.h"

namespace tarn {

namespace {

constexpr int32_t UnlimitedMoveTime = std::numeric_limits<int32_t>::max();

bool isNumberWord(const std::string& word) {
    return !word.empty() && ((word[0] >= '0' && word[0] <= '9') || word[0] == '-');
}

// Milliseconds or a count; a negative figure (a clock already run out) is 0.
int64_t readCount(const std::string& word) { return word[0] == '-' ? 0 : parseDigits(word); }

// The budget of the side to move and the engine's clock for this one search. A fixed time for the
// move comes first, then the clock; a depth limits either, and with no time given it alone ends
// the search, as a node count or "stop" after "infinite" do. "go" with none of these thinks for
// the engine's default time. The search is always the timed one, so that it listens.
void setBudget(const GoLimits& limits, Side side) {
    // Each "go" starts afresh: nothing of an earlier search's clock or listening holds.
    resetTimeControl();
    ThinkingBudget& budget = thinkingBudgets[side];
    budget.depthLimit = std::max(limits.depth, 0);
    if (limits.moveTime >= 0) {
        budget.moveTime =
            static_cast<int32_t>(std::min<int64_t>(limits.moveTime, UnlimitedMoveTime));
    } else if (limits.time[side] >= 0) {
        // The engine's own time logic, on the clock the interface gives: a share of what is left
        // over the moves to the next control, or over the moves a game is expected to last.
        budget.moveTime = UnlimitedMoveTime;
        engineClock.running = true;
        engineClock.remaining = limits.time[side];
        engineClock.increment = limits.increment[side];
        engineClock.movesPerControl = limits.movesToGo;
        engineClock.movesMade =
            limits.movesToGo > 0 ? 0 : static_cast<int32_t>(game.history.size() / 2);
    } else if (limits.depth > 0 || limits.infinite || limits.nodes > 0) {
        budget.moveTime = UnlimitedMoveTime;
    }
    turnStart = programClock();
    setMoveDeadline(side, turnStart);
}

// The first legal move of the side in the generator's order, a promotion to a queen: what the
// engine answers when its search chose nothing (the position is drawn, or it was stopped at once).
bool findFirstLegalMove(Side side, Move& move) {
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
            if (leavesKingAttacked(piece, piece.target())) continue;
            const bool promotes = piece.kind == Pawn && piece.targetRank == range.promotionRank;
            move = {slot, piece.target(), promotes ? Queen : NoPiece};
            return true;
        }
    }
    return false;
}

// The move in bestMove, its promotion kind only where its pawn reaches the last rank.
Move chosenMove(Side side) {
    const Piece& piece = game.pieces[bestMove.pieceIndex];
    const bool promotes =
        piece.kind == Pawn && bestMove.target.rank == game.sides[side].promotionRank;
    return {bestMove.pieceIndex, bestMove.target, promotes ? bestMove.promotion : NoPiece};
}

// The book's reply to the game, in coordinate form; empty when the book has none.
std::string bookReply(Side side) {
    if (!uciSettings.ownBook || bookPlyLimit < game.ply) return "";
    const std::string* text = chooseBookMove();
    Move move;
    if (!text || findMoveOfText(*text, side, move)) return "";
    return writeCoordinateMove(move);
}

// The classic search tells its depth; the full search has written its lines as it went. Both
// listen while they think, the classic search from its second iteration on.
bool searchMove(Side side) {
    const ThinkingBudget& budget = thinkingBudgets[side];
    if (searchChoice.kind == SearchKind::Classic) {
        stopWanted = uciStopWanted;
        const bool chosen = chooseMove(side, budget);
        stopWanted = nullptr;
        writeLine("info depth " + std::to_string(completedDepth));
        return chosen;
    }
    const ThinkingChannel channel{true, uciStopWanted, ThinkingStyle::Uci};
    return chooseFullMove(side, budget, channel);
}

// The answer to "go" in coordinate form: the null move where the position has no move.
std::string chooseUciMove(const GoLimits& limits) {
    const Side side = sideToMove();
    game.ply = static_cast<int32_t>(game.history.size());
    Move move;
    if (!loopState.positionPlayable || !findFirstLegalMove(side, move)) return UciNullMove;
    setBudget(limits, side);
    if (findOnlyMove(side)) return writeCoordinateMove(chosenMove(side));
    const std::string book = bookReply(side);
    if (!book.empty()) return book;
    updateLoneKingMode();
    if (searchMove(side)) move = chosenMove(side);
    return writeCoordinateMove(move);
}

}  // namespace

GoLimits readGoLimits(const Words& words) {
    GoLimits limits;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "infinite" || word == "ponder") {
            limits.infinite = true;
            continue;
        }
        if (i + 1 >= words.size() || !isNumberWord(words[i + 1])) continue;
        const int64_t count = readCount(words[i + 1]);
        if (word == "wtime")
            limits.time[White] = count;
        else if (word == "btime")
            limits.time[Black] = count;
        else if (word == "winc")
            limits.increment[White] = count;
        else if (word == "binc")
            limits.increment[Black] = count;
        else if (word == "movestogo")
            limits.movesToGo = static_cast<int32_t>(count);
        else if (word == "movetime")
            limits.moveTime = count;
        else if (word == "depth")
            limits.depth = static_cast<int32_t>(count);
        else if (word == "nodes")
            limits.nodes = static_cast<uint64_t>(count);
        else
            continue;
        ++i;
    }
    return limits;
}

bool thinkAndAnswer(const GoLimits& limits) {
    startUciListening(limits.nodes);
    const std::string move = chooseUciMove(limits);
    if (limits.infinite) waitForUciStop();
    writeLine(BestMovePrefix + move);
    return !uciQuitWanted();
}

}  // namespace tarn
