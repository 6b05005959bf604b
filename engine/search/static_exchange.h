// Static exchange evaluation: what a capture wins or loses in material when both sides go on
// taking on its target square, each with its least valuable attacker and each free to stop. The
// full search orders its captures by it and skips the losing ones in quiescence.
#pragma once

#include <cstdint>

#include "engine/board/board.h"

namespace tarn {

// The material worth of a kind in the exchange, in centipawns; the king's is beyond any exchange.
int32_t exchangeValue(PieceKind kind);

// The material the mover gains by the move and the exchange it starts on the target square: the
// victim's value (and a promotion's gain) less what the opponent wins back. Pins and checks are
// not seen. The move is one of the current position, not yet made.
int32_t staticExchange(const Move& move);

// Whether the move's exchange gains at least the threshold; quicker than staticExchange where the
// answer is plain, such as a capture of a piece worth at least its attacker.
bool exchangeAtLeast(const Move& move, int32_t threshold);

}  // namespace tarn
