// PLACEHOLDER: replaced by the game-end check.
#include "engine/front/front.h"

namespace tarn {

bool isDrawn() { return false; }

void checkGameEnd(Side) {}

}  // namespace tarn
