// The engine's UCI mode. An interface whose first line is "uci" speaks the Universal Chess
// Interface for the rest of the run: the engine names itself and its options, sets the position up
// from "position", thinks on "go" and answers "bestmove" in coordinate form. Any other first line
// starts the xboard protocol as always.
#pragma once

#include <cstdint>
#include <istream>

#include "engine/board/board.h"
#include "engine/text/text.h"

namespace tarn {

// --- The session --------------------------------------------------------------------------------

// The words of a first line that opens a UCI session.
bool opensUciSession(const Words& words);

// The UCI session on the input, whose first line "uci" has been read: answers it, then every line
// until "quit" or the end of the input.
void runUciSession(std::istream& in);

// Runs the first command that a word of the line names, from that word on; a line without one is
// ignored, as the protocol asks. Answers false when the session ends: after "quit", or when
// "quit" or the end of the input came while the engine thought.
bool runUciCommand(const Words& words);

// A line split at every run of blanks and tabs, without empty words.
Words uciWords(const std::string& line);

// --- Options ------------------------------------------------------------------------------------

// The settings that only the UCI mode has.
struct UciSettings {
    // OwnBook: the engine plays from its own opening book while the game follows it.
    bool ownBook = true;
};

extern UciSettings uciSettings;

// The "option" lines of the answer to "uci": Hash, Search and OwnBook, their defaults as tarn.ini
// set them.
void writeUciOptions();

// "setoption name NAME [value VALUE]": names and values in any letter case; an unknown name or
// a value out of place changes nothing.
void setUciOption(const Words& words);

// --- The position -------------------------------------------------------------------------------

// "position startpos|fen FEN [moves MOVE ...]": sets the game up and plays the moves. A move that
// is not legal ends the list: the position stands after the moves before it, and one "info
// string" line says so. A line with neither startpos nor fen changes nothing.
void setUciPosition(const Words& words);

// --- Thinking -----------------------------------------------------------------------------------

// What "go" asks for. Times and counts are those given; -1 or 0 where a token was absent.
struct GoLimits {
    int64_t time[2] = {-1, -1};  // milliseconds on each side's clock, by Side
    int64_t increment[2] = {0, 0};
    int32_t movesToGo = 0;  // moves to the next time control; 0: none given
    int64_t moveTime = -1;  // milliseconds for this move
    int32_t depth = 0;      // plies
    uint64_t nodes = 0;
    // "infinite" or "ponder": think until "stop" (or "ponderhit"), and answer only then.
    bool infinite = false;
};

// The limits of a "go" line; unknown tokens and a keyword without its number are passed over.
GoLimits readGoLimits(const Words& words);

// Thinks on the current position within the limits and writes "bestmove" (the classic search
// "info depth" before it, the full search its "info" lines as it goes). Listens to the interface
// meanwhile. Answers false when "quit" or the end of the input came while it thought.
bool thinkAndAnswer(const GoLimits& limits);

// --- Listening while thinking -------------------------------------------------------------------

// The input of the session, which the engine listens to while it thinks.
void listenToUciInput(std::istream& in);

// Starts listening for one search: the node budget counts from here, no stop is asked yet.
void startUciListening(uint64_t nodeLimit);

// The search's question: reads the lines that are waiting, without waiting for more; answers
// "isready" at once and true once "stop", "ponderhit" or "quit" came, the input ended or the node
// budget is spent. Every other line is kept for after the answer.
bool uciStopWanted();

// Waits, reading lines, until "stop", "ponderhit" or "quit" comes or the input ends, answering
// "isready" meanwhile: an infinite search answers only when told.
void waitForUciStop();

// "quit" came, or the input ended, while the engine thought: the session ends after the answer.
bool uciQuitWanted();

// Takes the oldest line kept while thinking into the words; false when none is kept.
bool takeKeptUciLine(Words& words);

}  // namespace tarn
