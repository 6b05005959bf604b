// PLACEHOLDER: replaced by the lone-king mode.
#include "engine/search/search.h"

namespace tarn {

LoneKingMode loneKingMode;

void updateLoneKingMode() {}

void switchLoneKingModeOff() {
    loneKingMode.on = 0;
    loneKingMode.strongSide = -1;
}

}  // namespace tarn
