// The program clock and the thinking deadline.
#include <chrono>
#include <limits>

#include "engine/front/clock.h"

namespace tarn {

namespace {

const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

// The search asks for the time before every move it tries, far more often than the clock moves:
// the clock is read on the first question about a deadline and then on every 256th, which leaves
// the answer late by a few microseconds at most.
constexpr int32_t ClockReadInterval = 256;
int32_t clockSeen = 0;
int32_t deadlineSeen = 0;
int32_t questionsUntilClockRead = 0;

}  // namespace

int32_t moveDeadline = 0;
uint8_t deadlineActive = 0;

int32_t programClock() {
    const auto elapsed = std::chrono::steady_clock::now() - programStart;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return ms < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(ms)
                                                    : std::numeric_limits<int32_t>::max();
}

bool timeIsUp() {
    if (!deadlineActive) return false;
    if (--questionsUntilClockRead <= 0 || moveDeadline != deadlineSeen) {
        questionsUntilClockRead = ClockReadInterval;
        deadlineSeen = moveDeadline;
        clockSeen = programClock();
    }
    return clockSeen >= moveDeadline;
}

}  // namespace tarn
