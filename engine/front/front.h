// The engine's front end: start-up and main loop, the protocol commands, time control, the
// settings file, game end, the engine's turn and the game commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/text/text.h"

namespace tarn {

// --- Records of the game, alive for the whole run -------------------------------------------------

// -1: the opening book is off for this game; otherwise the book is consulted while the limit is at
// least the number of moves played.
extern int32_t bookPlyLimit;
// The algebraic text of every move of the game, oldest first; may hold texts beyond the current
// move after "undo".
extern std::vector<std::string> playedMoves;
// "normal" when the game began at the standard start position, else the text given to "setboard".
extern std::string setupText;
// Names of the data files; a loader writes "Corrupt" into its buffer when the file is unusable.
extern char pieceFileName[NameBufferSize];
extern char bookFileName[NameBufferSize];

// --- Time control ---------------------------------------------------------------------------------

// Program-clock time, in milliseconds, at which thinking on the current move must stop.
extern int32_t moveDeadline;
// Whether timeIsUp may answer true; the search driver switches it.
extern uint8_t deadlineActive;

// Milliseconds since the program started.
int32_t programClock();

// True when the deadline is active and the program clock has reached it. Reads no clock while the
// deadline is inactive.
bool timeIsUp();

// --- Game end -------------------------------------------------------------------------------------

// The current position counts as drawn: fifty-move rule, repetition or lack of mating material.
bool isDrawn();

// Writes the result line when the side to move is mated or stalemated or the game is drawn.
void checkGameEnd(Side side);

// --- Engine's turn --------------------------------------------------------------------------------

// Plays the engine's move for the side and writes its "move " line. Answers false, having played
// and written nothing, when there is no move to play in the current position.
bool takeEngineTurn(Side side);

// True when the side has exactly one legal move and it is no promotion; the move is then in
// bestMove.
bool findOnlyMove(Side side);

}  // namespace tarn
