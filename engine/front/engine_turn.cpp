// The engine's turn: an only move at once, else a book reply while the game follows the book,
// else a search; the chosen move is played and announced in a "move " line.
#include <cassert>
#include <cstdint>
#include <string>

#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/front/thinking_input.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"

namespace tarn {

namespace {

// Plays the move in bestMove, found by the only-move test or the search, and records its text.
void playChosenMove(Side side) {
    Piece& piece = game.pieces[bestMove.pieceIndex];
    moveTo(piece, bestMove.target);
    setPromotionKind(piece, bestMove.promotion);
    // Texts beyond the current move, left by "undo", belong to a line no longer played.
    if (playedMoves.size() > static_cast<std::size_t>(game.ply)) playedMoves.resize(game.ply);
    playedMoves.push_back(writeMove(side));
}

// The search that tarn.ini chose, listening to the interface while it thinks: the full search for
// "?", "quit" and "analyze", the classic one for "quit" and "analyze". After "quit" or "analyze",
// or at the end of the input, it plays nothing.
bool chooseSearchedMove(Side side) {
    const ThinkingBudget& budget = thinkingBudgets[side];
    startThinking();
    bool chosen = false;
    if (searchChoice.kind == SearchKind::Classic) {
        stopWanted = endWantedNow;
        chosen = chooseMove(side, budget);
        stopWanted = nullptr;
    } else {
        chosen = chooseFullMove(side, budget, ThinkingChannel{loopState.post, moveWantedNow});
    }
    return chosen && !quitWhileThinking() && !analysisWhileThinking();
}

int64_t replyWeight(const BookNode& reply) {
    return reply.text.empty() ? 0 : 1 + static_cast<int64_t>(reply.children.size());
}

}  // namespace

const std::string* chooseBookMove() {
    const BookNode* node = &bookRoot;
    for (int32_t i = 0; i < game.ply; ++i) {
        if (static_cast<std::size_t>(i) >= playedMoves.size()) return nullptr;
        const BookNode* next = nullptr;
        for (const BookNode& child : node->children) {
            if (child.text == playedMoves[i]) {
                next = &child;
                break;
            }
        }
        if (!next) return nullptr;
        node = next;
    }
    // A reply weighs one plus the number of answers the book knows to it. A filler node, left
    // where the book's indentation skips a level, is no move and is never chosen.
    int64_t total = 0;
    for (const BookNode& child : node->children) total += replyWeight(child);
    if (total == 0) return nullptr;
    const int64_t pick = randomNumber() % total;
    int64_t sum = 0;
    for (const BookNode& child : node->children) {
        sum += replyWeight(child);
        if (sum > pick) return &child.text;
    }
    return nullptr;
}

bool findOnlyMove(Side side) {
    assert(side == sideToMove());
    const SideState& range = game.sides[side];
    bool found = false;
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
            if (leavesKingAttacked(piece, piece.target())) continue;
            // Only the search chooses a promotion's new kind.
            if (found || (piece.kind == Pawn && piece.targetRank == range.promotionRank))
                return false;
            bestMove.pieceIndex = slot;
            bestMove.target = piece.target();
            found = true;
        }
    }
    return found;
}

bool takeEngineTurn(Side side) {
    assert(side == sideToMove());
    setMoveDeadline(side, programClock());
    // A finished game has no move to play; the main loop goes back to reading lines.
    if (isDrawn() || hasNoLegalMove(side)) return false;

    bool playedBookMove = false;
    if (!findOnlyMove(side)) {
        if (bookPlyLimit >= game.ply) {
            if (const std::string* text = chooseBookMove()) {
                playedBookMove = readMove(*text, side, playedMoves, bookPlyLimit);
            }
        }
        if (!playedBookMove) {
            updateLoneKingMode();
            if (!chooseSearchedMove(side)) return false;
        }
    }

    if (playedBookMove) {
        bookPlyLimit = game.ply + 1;
    } else {
        playChosenMove(side);
    }
    writeLine("move " + writeMove(side));
    chargeEngineMove(programClock());
    ++game.ply;
    return true;
}

}  // namespace tarn
