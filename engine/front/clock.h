// The program clock and the thinking deadline: the one question the search asks of time control,
// "stop now?", kept apart from the rest of the front end so that the search can include it.
#pragma once

#include <cstdint>

namespace tarn {

// Program-clock time, in milliseconds, at which thinking on the current move must stop.
extern int32_t moveDeadline;
// Whether timeIsUp may answer true; the search driver switches it.
extern uint8_t deadlineActive;

// Milliseconds since the program started.
int32_t programClock();

// True when the deadline is active and the program clock has reached it. Reads no clock while the
// deadline is inactive, and otherwise only on the first call for a deadline and on every 256th
// call, so the answer may come a few microseconds late.
bool timeIsUp();

}  // namespace tarn
