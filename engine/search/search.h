// Search and evaluation. Scores are ratios: the worth of the side to move divided by its
// opponent's, so 1.0 is balance and the score for one side is the reciprocal of the other's.
#pragma once

#include <cstdint>

#include "engine/board/board.h"
#include "engine/front/time_control.h"
#include "engine/search/transposition_table.h"

namespace tarn {

// The move the engine will play, filled by the root search and by the only-move test.
struct BestMove {
    int32_t pieceIndex = 0;
    PieceKind promotion = Queen;
    int32_t ties = 0;
    Square target = NoSquare;
};

extern BestMove bestMove;

// Lone-king mode, for the endgame in which one side has nothing left but its king.
struct LoneKingMode {
    uint8_t on = 0;
    int32_t strongSide = -1;
};

extern LoneKingMode loneKingMode;

// The ratio score of the current position for the side.
float evaluate(Side side);

// The side's worth as sumWorth counts it, held to the 32-bit range.
int32_t sideValue(Side side);

// Switches lone-king mode on when one side has nothing but its king. It stays on until switched
// off.
void updateLoneKingMode();

// Switches lone-king mode off, as a new game begins.
void switchLoneKingModeOff();

// Alpha-beta search over ratio scores; the root call records its best move in bestMove.
float search(Side side, int32_t depth, float alpha, float beta, bool isRoot);

// Chooses the side's move within the thinking budget and leaves it in bestMove: a fixed-depth
// search, or a timed one that deepens until the deadline or the budget's depth limit. Answers
// whether a move of the current position was recorded; when not (no legal move, or the position
// is drawn), bestMove still holds an older move that must not be played.
bool chooseMove(Side side, const ThinkingBudget& budget);

// Set while chooseMove deepens a timed search, from depth 2 on: the root then skips the previous
// iteration's best move, which the driver has just searched on its own. Clear otherwise.
extern bool deepening;

// Nodes visited by search since the program started; read by the benchmarks only.
extern uint64_t searchNodes;
// The depth of the deepest search that the last chooseMove finished: its fixed depth, or the last
// iteration that ended before the deadline; read by the benchmarks only.
extern int32_t completedDepth;

// --- The full search: quiescence, transposition table, move ordering, pruning
// ---------------------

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

// What the full search may say and hear while it thinks: whether it writes a thinking line for
// each finished iteration and each new best move, and the question that tells it the interface
// wants its move now (none: it hears nothing).
struct ThinkingChannel {
    bool post = false;
    bool (*moveWanted)() = nullptr;
};

// Chooses the engine's move with the full search, within the same thinking budget as chooseMove,
// and leaves it in bestMove. Answers whether a move of the current position was recorded. Scores
// are whole numbers for the side to move, about 100 for a pawn up; the evaluation is the ratio
// score, transformed.
bool chooseFullMove(Side side, const ThinkingBudget& budget, const ThinkingChannel& channel);

// Gives the full search's table the size searchChoice asks for, unless it has it already. The
// search does this itself; start-up does it first, so that the first move does not pay for it.
void sizeFullSearchTable();

// Forgets what earlier full searches learned (the table, killers and history), as the bench does
// before each position so that its node counts do not depend on what ran before.
void clearFullSearch();

// The full search's score of the ratio evaluation: monotone in the ratio, 0 at balance, the
// negation for the other side.
int32_t scoreOfRatio(float ratio);

// The pseudo-random generator shared by the book choice and the search's tie-break.
void seedRandom(uint32_t seed);
int32_t randomNumber();

}  // namespace tarn
