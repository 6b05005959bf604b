// PLACEHOLDER: replaced by the piece-value loader.
#include "engine/data/data.h"

namespace tarn {

PieceValueTable pieceValues;

void loadPieceValueFile(char*) {}

}  // namespace tarn
