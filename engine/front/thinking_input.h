// The lines that the interface sends while the full search thinks. "?" asks for the move at once
// and "quit" for the end; every other line is kept and handled after the move, as if it had come
// then. The classic search hears nothing: it reads only between moves.
#pragma once

#include <istream>

#include "engine/text/text.h"

namespace tarn {

// The input the main loop reads, which the search listens to while it thinks.
void listenTo(std::istream& in);

// Reads the lines that are waiting, without waiting for more; answers true when one of them was
// "?" or "quit". The full search asks this where it checks the clock.
bool moveWantedNow();

// Takes the oldest line kept while thinking into the words; false when none is kept. The end of
// the input, met while thinking, is kept as an empty line.
bool takeKeptLine(Words& words);

// "quit" came while thinking: the engine plays no move, and the main loop ends on the kept line.
bool quitWhileThinking();

// Input is waiting: in the stream's buffer or, for standard input, in its pipe (poll on POSIX,
// PeekNamedPipe on Windows). A console is never polled.
bool inputWaiting(std::istream& in);

}  // namespace tarn
