// Time control, the whole of it: each side's thinking budget, which "level", "st" and "sd" set;
// under "level" the engine's own game clock and the share of it one move may take; and the
// deadline of the current move with the one question the search asks while it runs, timeIsUp.
// The search includes this header and no other of the front end.
#pragma once

#include <cstdint>

#include "engine/board/board.h"
#include "engine/text/text.h"

namespace tarn {

// --- The thinking budget ------------------------------------------------------------------------

// The budget a side starts with: 7 seconds a move, or 4 plies when told to use a depth.
constexpr int32_t DefaultMoveTime = 7000;  // milliseconds
constexpr int32_t DefaultSearchDepth = 4;  // plies

// One side's budget for a move. Every command sets the same budget for both sides.
struct ThinkingBudget {
    // 1: think for moveTime, deepening until the deadline; 0: search to searchDepth (the bench
    // and the tests; no protocol command asks for it).
    uint8_t timedSearch = 1;
    int32_t searchDepth = DefaultSearchDepth;
    int32_t moveTime = DefaultMoveTime;
    // Plies beyond which a timed search does not deepen, as "sd" sets it; 0: no limit.
    int32_t depthLimit = 0;
};

// Indexed by Side.
extern ThinkingBudget thinkingBudgets[2];

// --- The engine's own clock ---------------------------------------------------------------------

// The engine's own game clock, kept while a "level" control is in force. The engine announces
// "feature time=0", so the interface does not tell it its clock: it counts its own time, from
// the moment its turn begins until its move is written.
struct EngineClock {
    // A "level" control is in force; "st" stops the clock.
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

// Books the engine's move, written at `now`: the time since turnStart (and the interface's lag)
// comes off the clock, the increment goes on, and the base again at the end of a period. The
// next own turn, if it follows at once, begins at `now`.
void chargeEngineMove(int32_t now);

// Sets the clock back to the start of its control: the base left, no moves made. "new",
// "setboard" and "level" do this; taking moves back does not.
void resetEngineClock();

// --- The deadline of the current move -----------------------------------------------------------

// Program-clock time, in milliseconds, at which thinking on the current move must stop.
extern int32_t moveDeadline;
// Whether timeIsUp may answer true; the search driver switches it.
extern uint8_t deadlineActive;

// Milliseconds since the program started.
int32_t programClock();

// Sets moveDeadline for the side's turn, which began at turnStart: `now` plus the side's moveTime,
// and under a running clock no later than turnStart plus the clock's allowance.
void setMoveDeadline(Side side, int32_t now);

// Asked while the deadline is active, when timeIsUp reads the clock and at most every 10 ms: true
// ends the search as if its time were up. None by default; the engine's turn sets it while the
// classic search thinks, so that "quit" and the end of the input reach it.
extern bool (*stopWanted)();

// The full search's soft limit under a running clock: the time by which it means to have finished.
// It starts no iteration that it cannot expect to finish by then, and at the soft limit it stops
// unless its best move has just changed; moveDeadline stays the hard limit. Without a clock ("st",
// "sd") it is inactive, and the search has the one deadline.
struct SoftLimit {
    bool active = false;
    int32_t deadline = 0;  // program-clock time
};

// Sets the limits of the full search that starts `now` under a running clock, from the clock
// alone: the move's share of the time left over the moves to the next period, with the increment
// (the clock's allowance). The soft limit lies a little beyond that share, and moveDeadline becomes
// the hard limit, a few shares but at most a quarter of the usable time, so that no later move
// is starved. The settings' time per move plays no part. Without a clock nothing changes and the
// soft limit is inactive.
SoftLimit splitMoveDeadline(int32_t now);

// True when the soft limit is active and the program clock has reached it. Reads the clock.
bool softLimitPassed(const SoftLimit& limit);

// True when the deadline is active and the program clock has reached it. Reads no clock while the
// deadline is inactive, and otherwise only on the first call for a deadline and on every 256th
// call, so the answer may come a few microseconds late.
bool timeIsUp();

// --- Start-up and the protocol's time commands --------------------------------------------------

// Time control as start-up leaves it: both sides at the default budget, no clock running, no
// deadline.
void resetTimeControl();

// "level MPS BASE INC": a fixed time per move for both sides, derived from the time control, and
// the engine's clock set to the control.
void setTimeControl(const Words& words);
// "time N": the interface's figure for the engine's clock, in centiseconds, replaces the engine's
// own count. Without N nothing changes.
void setClockFromInterface(const Words& words);
// "st N": N seconds per move for both sides, with no clock. Without N nothing changes.
void setMoveTime(const Words& words);
// "sd N": both sides think no deeper than N plies (at least 1), within the time they have: the
// move time and the clock stay as they are. Without N nothing changes.
void setSearchDepth(const Words& words);

}  // namespace tarn
