// The engine's front end: start-up and main loop, the protocol commands, time control, the
// settings file, game end, the engine's turn and the game commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/front/time_control.h"
#include "engine/text/text.h"

namespace tarn {

// --- Records of the game, alive for the whole run
// -------------------------------------------------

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

// --- Game end -----------------------------------------------------------------------------------

// Writes the result line when the side to move is mated or stalemated or the game is drawn.
void checkGameEnd(Side side);

// --- Engine's turn
// --------------------------------------------------------------------------------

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

// --- Main loop, protocol commands, settings and game commands ------------------------------------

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
    // "post" was given and "nopost" has not followed: the full search writes its thinking.
    bool post = false;
    // "analyze" was given and "exit" has not followed: the engine analyses the position instead
    // of playing, and no game end is reported.
    bool analysing = false;
    // The analysis of the current position ended by itself; the next line starts it again.
    bool analysisFinished = false;
};

extern LoopState loopState;

// The whole run: start-up, then the main loop on the input until "quit" or its end. Answers the
// exit status.
int runEngine(std::istream& in);

// Writes "feature done=0", sets the per-side defaults and the file names, reads tarn.ini, loads
// the data files, initialises the fixed tables and seeds the random generator; then sets up the
// game that "new" starts, the engine on Black. Ignores SIGINT, so that an interface's interrupt
// never ends the engine.
void startUp();

// One pass of the main loop: the engine's turn when it is to move in a game in progress, otherwise
// one line read and dispatched; then, during a game, the game-end check. Answers false when the
// loop ends: after a line whose first word is "quit", or at the end of the input. A first line
// "uci" runs the UCI session (uci.h) instead, and the loop ends with it.
bool runPass(std::istream& in);

// --- Analysis ------------------------------------------------------------------------------------

// Plies beyond which an analysis does not deepen: more than it reaches in a lifetime, so that only
// the interface's next line, or a mate proven, ends it.
extern int32_t analysisDepthLimit;

// "analyze" and "exit": analysis mode on, the engine playing neither side, and off again.
void startAnalysis(const Words& words);
void stopAnalysis(const Words& words);

// Analyses the position with the full search, writing its thinking lines, until a line of the
// interface arrives or the search ends by itself. Answers false when "quit" or the end of the
// input came meanwhile: the run ends.
bool analysePosition();

// Runs passes until one answers false.
void runMainLoop(std::istream& in);

// Runs the first command that the line's first word names, or hands the line on as a move of the
// interface; refuses it when no game is in progress or the engine is to move.
void dispatchCommand(const Words& words);

// Reads key=value settings; "opengamedata" and "midgamedata" replace the book and the piece-value
// file names, "search" and "hash" set searchChoice. Everything else is passed over.
void readSettings(std::istream& in, char* pieceName, char* bookName);
// The same for tarn.ini, from the working directory or else the installed data folder; a missing
// file changes nothing.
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
