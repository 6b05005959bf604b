// PLACEHOLDER: replaced by the move reader.
#include "engine/notation/notation.h"

namespace tarn {

bool readMove(const std::string&, Side) { return false; }

}  // namespace tarn
