// The front end's records of the game, alive for the whole run.
#include "engine/front/front.h"

namespace tarn {

int32_t bookPlyLimit = 0;
std::vector<std::string> playedMoves;
std::string setupText = NormalPosition;
// Filled at start-up with the default names, before tarn.ini is read.
char pieceFileName[NameBufferSize] = {};
char bookFileName[NameBufferSize] = {};

}  // namespace tarn
