// The lone-king switch: on once one side has nothing left but its king, off at each new game.
#include "engine/search/ratio_evaluation.h"

namespace tarn {

LoneKingMode loneKingMode;

void updateLoneKingMode() {
    if (loneKingMode.on) return;
    // Tested at every turn, not only after a capture: when the engine itself takes the last
    // piece, the bare king's reply captures nothing.
    for (Side side : {White, Black}) {
        if (hasOnlyKing(side)) {
            loneKingMode.on = 1;
            loneKingMode.strongSide = opponent(side);
            return;
        }
    }
}

void switchLoneKingModeOff() {
    loneKingMode.on = 0;
    loneKingMode.strongSide = -1;
}

}  // namespace tarn
