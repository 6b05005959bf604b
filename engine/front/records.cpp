// The front end's records of the game, alive for the whole run.
#include "engine/front/front.h"

namespace tarn {

int32_t bookPlyLimit = 0;
std::vector<std::string> playedMoves;
std::string setupText = "normal";
char pieceFileName[NameBufferSize] = "points01.dat";
char bookFileName[NameBufferSize] = "open01.dat";

}  // namespace tarn
