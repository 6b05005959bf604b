// A debugging aid for the tests and fuzz targets; the engine itself never calls it.
#pragma once

#include <string>

namespace tarn {

// Checks the invariants of the game state between moves and answers a description of the first
// one broken, or an empty text when all hold:
// - the piece array holds White's range from slot 0, Black's range directly after it and empty
//   records after that; every record in a range is a piece of that side or a captured one;
// - every live piece is referenced by the board square it stands on and by no other, and no
//   square references anything else;
// - each side's king reference is its last record; in a playable position that record is the
//   side's one king, and it is live;
// - every history entry is a move of the side whose turn it was, its captured piece is an
//   opponent's that is still off the board, and the last move's piece stands on its destination;
// - the fifty-move countdown follows from the history and never exceeds 100;
// - a castling right held for the next move has the king and that wing's rook on their home
//   squares;
// - each side's kept worth is the sum of its pieces' values;
// - the kept key is the key of the pieces on their squares;
// - before the first move, the set-up's en-passant square lies behind a pawn just double-stepped.
// The ply counter is the caller's to check: between the passes of the main loop it may lag
// behind the history.
std::string findBrokenInvariant(bool playable);

}  // namespace tarn
