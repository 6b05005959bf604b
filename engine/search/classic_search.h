// The classic search: a fixed-order alpha-beta search over ratio scores, without quiescence,
// table or move ordering, and its root driver.
#pragma once

#include <cstdint>

#include "engine/board/board.h"
#include "engine/front/time_control.h"
#include "engine/search/search_result.h"

namespace tarn {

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

}  // namespace tarn
