// Game end: the draw test, which the search also asks at every node, and the result lines. Kept
// apart from the rest of the front end so that the search can include it.
#pragma once

#include "engine/board/board.h"

namespace tarn {

// The current position counts as drawn: fifty-move rule, repetition or lack of mating material.
bool isDrawn();

// Writes the result line when the side to move is mated or stalemated or the game is drawn.
void checkGameEnd(Side side);

}  // namespace tarn
