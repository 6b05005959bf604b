// The engine's front end: start-up and main loop, the protocol commands, time control, the
// settings file, game end, the engine's turn and the game commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/front/clock.h"
#include "engine/front/game_end.h"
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

// --- Time control: the engine's own clock ---------------------------------------------------------

// The engine's own game clock, kept while a "level" control is in force. The engine announces
// "feature time=0", so the interface does not tell it its clock: it counts its own time, from
// the moment its turn begins until its move is written.
struct EngineClock {
    // A "level" control is in force; "st" and "sd" stop the clock.
    bool running = false;
    // Milliseconds left; below 0 when the count says the time is over.
    int64_t remaining = 0;
    // Milliseconds at the start, and again after every movesPerControl own moves.
    int64_t base = 0;
    // Milliseconds gained after each own move.
    int64_t increment = 0;
    // Moves per period; 0: one period for the whole game.
    int32_t movesPerControl = 0;
    // Own moves since the clock was set.
    int32_t movesMade = 0;
};

extern EngineClock engineClock;

// Program-clock time at which the engine's turn begins: when the line that made it the engine's
// turn was read, or when its previous move was written. The main loop sets it after each line.
extern int32_t turnStart;

// Milliseconds the engine may spend on one move by its clock: a share of what is left over the
// moves still to play, never more than a fraction of it, always leaving a reserve for writing the
// move and the interface's lag.
int64_t clockAllowance(const EngineClock& clock);

// Sets moveDeadline for the side's turn, which began at turnStart: `now` plus the side's moveTime,
// and under a running clock no later than turnStart plus the clock's allowance.
void setMoveDeadline(Side side, int32_t now);

// Books the engine's move, written at `now`: the time since turnStart (and the interface's lag)
// comes off the clock, the increment goes on, and the base again at the end of a period. The
// next own turn, if it follows at once, begins at `now`.
void chargeEngineMove(int32_t now);

// Sets the clock back to the start of its control: the base left, no moves made. "new",
// "setboard" and "level" do this; taking moves back does not.
void resetEngineClock();

// --- Engine's turn --------------------------------------------------------------------------------

// Plays the engine's move for the side and writes its "move " line. Answers false, having played
// and written nothing, when there is no move to play in the current position.
bool takeEngineTurn(Side side);

// True when the side has exactly one legal move and it is no promotion; the move is then in
// bestMove.
bool findOnlyMove(Side side);

// The book's reply to the moves played so far, chosen at random with each reply weighing one plus
// the number of answers the book knows to it; none when the book knows no reply. Filler nodes
// (empty texts) are never chosen.
const std::string* chooseBookMove();

// --- Main loop, protocol commands, time control, settings and game commands ----------------------

// State of the main loop, alive for the whole run.
struct LoopState {
    // A game is in progress: the engine takes its turns and the game end is tested.
    bool playing = false;
    // The side to move, recomputed at the end of every pass while a game is in progress.
    Side sideToMove = White;
    // The words of the last line read.
    Words words;
    // The last set-up gave a playable position; without one there is no game to resume.
    bool positionPlayable = false;
    // Set when the engine had no move to play in the current position (its side is mated or
    // stalemated, or the game is drawn): the loop reads a line before it offers the turn again.
    bool turnDeclined = false;
};

extern LoopState loopState;

// The whole run: start-up, then the main loop on the input until "quit" or its end. Answers the
// exit status.
int runEngine(std::istream& in);

// Writes "feature done=0", sets the per-side defaults and the file names, reads tarn.ini, loads
// the data files, initialises the fixed tables and seeds the random generator. Ignores SIGINT, so
// that an interface's interrupt never ends the engine.
void startUp();

// One pass of the main loop: the engine's turn when it is to move in a game in progress, otherwise
// one line read and dispatched; then, during a game, the game-end check. Answers false when the
// loop ends: after a line whose first word is "quit", or at the end of the input.
bool runPass(std::istream& in);

// Runs passes until one answers false.
void runMainLoop(std::istream& in);

// Runs the first command that the line's first word names, or hands the line on as a move of the
// interface; refuses it when no game is in progress or the engine is to move.
void dispatchCommand(const Words& words);

// "level MPS BASE INC": a fixed time per move for both sides, derived from the time control, and
// the engine's clock set to the control.
void setTimeControl(const Words& words);
// "time N": the interface's figure for the engine's clock, in centiseconds, replaces the engine's
// own count. Without N nothing changes.
void setClockFromInterface(const Words& words);
// "st N": N seconds per move for both sides, with no clock. Without N nothing changes.
void setMoveTime(const Words& words);
// "sd N": a fixed depth of N plies for both sides, with no clock. Without N nothing changes.
void setSearchDepth(const Words& words);

// Reads key=value settings; "opengamedata" and "midgamedata" replace the book and the piece-value
// file names. Everything else is passed over.
void readSettings(std::istream& in, char* pieceName, char* bookName);
// The same for tarn.ini in the working directory; a missing file changes nothing.
void readSettingsFile(char* pieceName, char* bookName);

// Starts a game from the position text ("normal" for the start position): the one set-up of a
// game, shared by "new", "setboard", the benchmarks and the tests. Answers whether the position
// can be played; one that cannot leaves no game in progress, and "new" and "setboard" answer it
// with "tellusererror Illegal position".
bool setUpGame(const std::string& positionText);
// "new", "setboard", "undo", "remove" and a move of the interface.
void newGame(const Words& words);
void setBoard(const Words& words);
void undoMove(const Words& words);
void removeMoves(const Words& words);
void playInterfaceMove(const Words& words);

}  // namespace tarn
