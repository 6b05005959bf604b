// The full search: a principal-variation search over whole-number scores with quiescence, a
// transposition table, move ordering and pruning, chosen by tarn.ini's search key.
#pragma once

#include <cstdint>

#include "engine/board/board.h"
#include "engine/front/time_control.h"
#include "engine/search/search_result.h"
#include "engine/search/transposition_table.h"

namespace tarn {

// Which search the engine's turn calls, and the size of the full search's table; tarn.ini's
// "search" and "hash" keys set them.
enum class SearchKind : uint8_t { Classic, Full };

struct SearchChoice {
    SearchKind kind = SearchKind::Classic;
    int32_t tableMegabytes = DefaultTableMegabytes;
    // After its first iteration the full search stops, as if its time were up, once it has
    // visited this many nodes (checked every few thousand); 0: no bound. tarn.ini does not set
    // it: the fuzz target keeps its searches short with it.
    uint64_t nodeLimit = 0;
};

extern SearchChoice searchChoice;

// The form of the full search's thinking lines: xboard's "depth score time nodes pv" with the
// time in centiseconds and the line in algebraic notation, or UCI's "info depth ... pv ..." with
// the line in coordinate form.
enum class ThinkingStyle : uint8_t { Xboard, Uci };

// What the full search may say and hear while it thinks: whether it writes a thinking line for
// each finished iteration and each new best move, and in which form, and the question that tells
// it the interface wants its move now (none: it hears nothing).
struct ThinkingChannel {
    bool post = false;
    bool (*moveWanted)() = nullptr;
    ThinkingStyle style = ThinkingStyle::Xboard;
};

// Chooses the engine's move with the full search, within the same thinking budget as chooseMove,
// and leaves it in bestMove. Answers whether a move of the current position was recorded. Scores
// are whole numbers for the side to move, about 100 for a pawn up; the evaluation is the ratio
// score, transformed.
bool chooseFullMove(Side side, const ThinkingBudget& budget, const ThinkingChannel& channel);

// Gives the full search its memory, unless it has it already: the table of the size searchChoice
// asks for, and the record of its pickers, killers, history and lines. Only the full search needs
// them, so the classic search's engine never holds them. The search does this itself; start-up
// does it first, so that the first move does not pay for it.
void sizeFullSearchTable();

// Forgets what earlier full searches learned (the table, killers and history), as the bench does
// before each position so that its node counts do not depend on what ran before.
void clearFullSearch();

// The full search's score of the ratio evaluation: monotone in the ratio, 0 at balance, the
// negation for the other side.
int32_t scoreOfRatio(float ratio);

// Run after every move the full search takes back, and after every move it tries and finds
// illegal, in builds with assertions (the sanitizer build); none by default. The full search's
// tests set it to the engine's invariant check.
extern void (*checkAfterTakeBack)();

}  // namespace tarn
