// Placeholder until the engine plays: the engine never moves, so games are driven in force mode.
#include "engine/front/front.h"

namespace tarn {

bool takeEngineTurn(Side) { return false; }

}  // namespace tarn
