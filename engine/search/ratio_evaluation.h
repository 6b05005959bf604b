// The ratio evaluation, which both searches use: the worth of the side to move divided by its
// opponent's, so 1.0 is balance and the score for one side is the reciprocal of the other's.
#pragma once

#include <cstdint>

#include "engine/board/board.h"

namespace tarn {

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

}  // namespace tarn
