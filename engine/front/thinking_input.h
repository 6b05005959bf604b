// The lines that the interface sends while the engine thinks. "quit" and the end of the input end
// either search at once; "?" asks the full search for its move at once; "analyze" ends either
// search without a move, so that the engine analyses the position the interface shows (an
// interface may start its analysis with "setboard" while the engine plays the side to move). Every
// other line is kept and handled after the move, as if it had come then. The classic search hears
// only the end and "analyze": its tree and its moves are those of a search that hears nothing.
#pragma once

#include <istream>

#include "engine/text/text.h"

namespace tarn {

// The input the main loop reads, which the search listens to while it thinks.
void listenTo(std::istream& in);

// A search begins: "?" from an earlier search no longer counts.
void startThinking();

// Reads the lines that are waiting, without waiting for more; answers true when one of them was
// "?", "quit" or "analyze", or the input has ended. The full search asks this where it checks the
// clock.
bool moveWantedNow();

// The same for the classic search, which "?" does not hurry: answers true only after "quit" or
// "analyze" or at the end of the input, and keeps "?" with the other lines.
bool endWantedNow();

// Takes the oldest line kept while thinking into the words; false when none is kept. The end of
// the input, met while thinking, is kept as an empty line.
bool takeKeptLine(Words& words);

// The same for an analysis, which any line ends so that it can start again on the position the
// line leaves: answers true once a line is kept or the input has ended. Xboard's status request
// "." is dropped, leaving the analysis to run on.
bool lineWaitingNow();

// Lines kept while thinking wait to be handled.
bool linesKept();

// "quit" or the end of the input came while thinking, and no "?" before it: the engine plays no
// move, and the run ends. After a "?" the move is played and the kept lines end the run in turn.
bool quitWhileThinking();

// "analyze" came while thinking on a move, and no "?" before it: the engine plays no move, and
// the kept "analyze" starts the analysis of the position as it stands.
bool analysisWhileThinking();

// Input is waiting: in the stream's buffer or, for standard input, in its pipe (poll on POSIX,
// PeekNamedPipe on Windows). A console is never polled.
bool inputWaiting(std::istream& in);

}  // namespace tarn
