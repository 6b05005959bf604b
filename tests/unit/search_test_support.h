// Helpers for tests of the evaluation, the search and the engine's turn: a position set up as a new
// game does, with the flat built-in piece values unless a test loads others.
#pragma once

#include <string>

#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/search/search.h"
#include "test_position.h"

namespace tarn::test {

inline void useDefaultPieceValues() {
    char name[NameBufferSize] = "missing.dat";
    loadPieceValueFile(name);
}

// A new game from the position as "setboard" starts one, with the default values, the deadline
// inactive and no deepening.
inline void newGame(const std::string& fen) {
    useDefaultPieceValues();
    setPosition(fen);
    deadlineActive = 0;
    deepening = false;
}

// Fixed-depth thinking for both sides.
inline void searchToDepth(int32_t depth) {
    for (ThinkingBudget& budget : thinkingBudgets) {
        budget.timedSearch = 0;
        budget.searchDepth = depth;
    }
}

// Timed thinking with the deadline a minute ahead: long enough never to be reached by a search
// that stops for its own reasons.
inline void searchTimed() {
    for (ThinkingBudget& budget : thinkingBudgets) {
        budget.timedSearch = 1;
        budget.moveTime = 60000;
    }
    moveDeadline = programClock() + 60000;
}

inline bool bestMoveIs(const char* from, const char* to) {
    return bestMove.pieceIndex == slotOf(pieceOn(from)) && bestMove.target == square(to);
}

// A move that no position has, to tell whether the search recorded anything.
inline void markBestMoveStale() {
    bestMove.pieceIndex = PieceSlots - 1;
    bestMove.target = NoSquare;
    bestMove.promotion = Knight;
}

inline bool bestMoveIsStale() {
    return bestMove.pieceIndex == PieceSlots - 1 && bestMove.target == NoSquare;
}

}  // namespace tarn::test
