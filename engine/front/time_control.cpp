// Time control: the per-move budget that "level", "st" and "sd" set; under "level" the engine's
// own game clock, which caps each move's deadline so that the clock never runs out; and the
// program clock with the time-up test that the search asks.
#include "engine/front/time_control.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <limits>

namespace tarn {

ThinkingBudget thinkingBudgets[2];
EngineClock engineClock;
int32_t turnStart = 0;
int32_t moveDeadline = 0;
uint8_t deadlineActive = 0;
bool (*stopWanted)() = nullptr;

namespace {

const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

// The search asks for the time before every move it tries, far more often than the clock moves:
// the clock is read on the first question about a deadline and then on every 256th, which leaves
// the answer late by a few microseconds at most.
constexpr int32_t ClockReadInterval = 256;
int32_t clockSeen = 0;
int32_t deadlineSeen = 0;
int32_t questionsUntilClockRead = 0;
// stopWanted is asked this often, in milliseconds of the program clock; its yes holds until the
// next deadline is set.
constexpr int32_t StopQuestionInterval = 10;
int32_t nextStopQuestion = 0;
bool stopSeen = false;

constexpr int32_t LargestMoveTime = std::numeric_limits<int32_t>::max();

// Planning: a game without periods is assumed to last this many more own moves, and half as many
// again as it has run (a long game is one that goes on); no move takes more than this share of
// what is left over the reserve.
constexpr int64_t SuddenDeathHorizon = 30;
constexpr int64_t LargestShareDivisor = 2;
// Milliseconds always left on the clock, for what the count cannot foresee: the move written and
// read after the count has stopped, a process not scheduled at once.
constexpr int64_t ClockReserve = 200;
// Milliseconds the interface's clock runs per move beyond the engine's count, booked with every
// move so that the count does not fall behind the interface's. Measured under xboard: about 1 ms
// on a quiet machine, but 21 ms on average over a 150-move game on a loaded one (the engine not
// scheduled at once when the move arrives, the interface drawing the board), and more when the
// moves are quick.
constexpr int64_t InterfaceLag = 25;

// The full search under a running clock budgets from the clock itself: the move's share is the
// clock's allowance (the usable time over the moves to go, and the increment). Its soft limit is
// the share stretched by this percentage, since it stops early whenever the next iteration would
// not end in time (its last iteration ends some 0.7 of the soft limit in on average); its hard
// limit is a few shares, but never more than a quarter of the usable time, so that a move that
// thinks to it leaves the moves after it three quarters. The last move of a period keeps its
// share whole.
constexpr int64_t SoftLimitPercent = 140;
constexpr int64_t HardLimitFactor = 3;
constexpr int64_t HardLimitShareDivisor = 4;

// Seconds, at least 0, as whole milliseconds truncated toward zero; a time too long for the
// 32-bit field is clamped to its largest value.
int32_t toMilliseconds(double seconds) {
    const double milliseconds = seconds * 1000.0;
    if (milliseconds >= static_cast<double>(LargestMoveTime)) return LargestMoveTime;
    return static_cast<int32_t>(milliseconds);
}

void setTimedBudget(int32_t moveTime) {
    for (ThinkingBudget& budget : thinkingBudgets) {
        budget.timedSearch = 1;
        budget.moveTime = moveTime;
    }
}

int32_t clampToProgramClock(int64_t time) {
    return static_cast<int32_t>(std::clamp<int64_t>(time, 0, std::numeric_limits<int32_t>::max()));
}

// Own moves until the base comes again, this one included.
int64_t movesToGo(const EngineClock& clock) {
    return clock.movesPerControl > 0
               ? clock.movesPerControl - clock.movesMade % clock.movesPerControl
               : SuddenDeathHorizon + clock.movesMade / 2;
}

// What the clock holds beyond the reserve and the lag to come: however quick, each move still to
// play costs the interface's lag, less what the increment gives back.
int64_t usableTime(const EngineClock& clock) {
    const int64_t lagToCome =
        movesToGo(clock) * std::max<int64_t>(InterfaceLag - clock.increment, 0);
    return clock.remaining - ClockReserve - lagToCome;
}

}  // namespace

int64_t clockAllowance(const EngineClock& clock) {
    const int64_t usable = usableTime(clock);
    if (usable <= 0) return 0;
    return std::min(usable / movesToGo(clock) + clock.increment, usable / LargestShareDivisor);
}

int32_t programClock() {
    const auto elapsed = std::chrono::steady_clock::now() - programStart;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return ms < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(ms)
                                                    : std::numeric_limits<int32_t>::max();
}

void setMoveDeadline(Side side, int32_t now) {
    assert(isSide(side));
    int64_t deadline = int64_t{now} + thinkingBudgets[side].moveTime;
    if (engineClock.running) deadline = std::min(deadline, turnStart + clockAllowance(engineClock));
    moveDeadline = clampToProgramClock(deadline);
    stopSeen = false;
}

void chargeEngineMove(int32_t now) {
    EngineClock& clock = engineClock;
    if (clock.running) {
        clock.remaining -= int64_t{now} - turnStart + InterfaceLag;
        clock.remaining += clock.increment;
        ++clock.movesMade;
        if (clock.movesPerControl > 0 && clock.movesMade % clock.movesPerControl == 0)
            clock.remaining += clock.base;
    }
    turnStart = now;
}

SoftLimit splitMoveDeadline(int32_t now) {
    if (!engineClock.running) return {};
    const int64_t share = clockAllowance(engineClock);
    const int64_t usable = std::max<int64_t>(usableTime(engineClock), 0);
    const bool stretchable =
        engineClock.movesPerControl > 0 || engineClock.increment >= InterfaceLag;
    const int64_t hardTime = stretchable ? std::min(share * HardLimitFactor,
                                                    std::max(share, usable / HardLimitShareDivisor))
                                         : share;
    const int64_t softTime = std::min(share * SoftLimitPercent / 100, hardTime);
    moveDeadline = clampToProgramClock(std::max<int64_t>(turnStart + hardTime, now));
    return {true, clampToProgramClock(std::max<int64_t>(turnStart + softTime, now))};
}

bool softLimitPassed(const SoftLimit& limit) {
    return limit.active && programClock() >= limit.deadline;
}

bool timeIsUp() {
    if (!deadlineActive) return false;
    if (--questionsUntilClockRead <= 0 || moveDeadline != deadlineSeen) {
        questionsUntilClockRead = ClockReadInterval;
        deadlineSeen = moveDeadline;
        clockSeen = programClock();
        if (stopWanted && clockSeen >= nextStopQuestion) {
            nextStopQuestion = clockSeen + StopQuestionInterval;
            stopSeen = stopSeen || stopWanted();
        }
    }
    return stopSeen || clockSeen >= moveDeadline;
}

void resetEngineClock() {
    engineClock.remaining = engineClock.base;
    engineClock.movesMade = 0;
}

void resetTimeControl() {
    // A fixed time per move, as after "st": no clock runs until "level".
    for (ThinkingBudget& budget : thinkingBudgets) budget = ThinkingBudget{};
    engineClock = EngineClock{};
    turnStart = 0;
    moveDeadline = 0;
    deadlineActive = 0;
    stopWanted = nullptr;
    nextStopQuestion = 0;
    stopSeen = false;
}

void setTimeControl(const Words& words) {
    const int32_t movesPerControl = words.size() > 1 ? parseDigits(words[1]) : 0;
    const int32_t baseSeconds = words.size() > 2 ? parseMinutesSeconds(words[2]) : 0;
    // xboard writes a fractional increment as a decimal ("0.1"): it is read to the millisecond.
    const int64_t incrementMilliseconds =
        words.size() > 3 ? parseSecondsAsMilliseconds(words[3]) : 0;
    const double incrementSeconds = static_cast<double>(incrementMilliseconds) / 1000.0;
    // A conventional control spreads its base time over its moves; an incremental one assumes 80
    // moves for the base time and adds the whole increment. 0.1 s stays in reserve on every move.
    double seconds = movesPerControl != 0
                         ? static_cast<double>(baseSeconds) / movesPerControl - 0.1
                         : static_cast<double>(baseSeconds) / 80.0 + incrementSeconds - 0.1;
    if (seconds < 0.0) seconds = 0.0;
    setTimedBudget(toMilliseconds(seconds));

    engineClock.running = true;
    engineClock.movesPerControl = movesPerControl;
    engineClock.base = int64_t{baseSeconds} * 1000;
    engineClock.increment = incrementMilliseconds;
    resetEngineClock();
}

void setClockFromInterface(const Words& words) {
    if (words.size() < 2) return;
    // A negative figure means the time is over.
    const bool negative = !words[1].empty() && words[1][0] == '-';
    engineClock.remaining = negative ? 0 : int64_t{parseDigits(words[1])} * 10;
}

void setMoveTime(const Words& words) {
    if (words.size() < 2) return;
    engineClock.running = false;
    setTimedBudget(toMilliseconds(parseDigits(words[1])));
}

void setSearchDepth(const Words& words) {
    if (words.size() < 2) return;
    // A limit, never in place of the clock: the protocol's "limit its thinking to DEPTH ply".
    for (ThinkingBudget& budget : thinkingBudgets)
        budget.depthLimit = std::max<int32_t>(parseDigits(words[1]), 1);
}

}  // namespace tarn
