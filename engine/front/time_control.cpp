// The time-control commands. The engine keeps no game clock: both sides think for one fixed
// budget per move, either a time or a depth.
#include <cstdint>
#include <limits>

#include "engine/front/front.h"

namespace tarn {

namespace {

constexpr int32_t LargestMoveTime = std::numeric_limits<int32_t>::max();

// Seconds, at least 0, as whole milliseconds truncated toward zero; a time too long for the
// 32-bit field is clamped to its largest value.
int32_t toMilliseconds(double seconds) {
    const double milliseconds = seconds * 1000.0;
    if (milliseconds >= static_cast<double>(LargestMoveTime)) return LargestMoveTime;
    return static_cast<int32_t>(milliseconds);
}

void setTimedBudget(int32_t moveTime) {
    for (SideState& side : game.sides) {
        side.timedSearch = 1;
        side.moveTime = moveTime;
    }
}

}  // namespace

void setTimeControl(const Words& words) {
    const int32_t movesPerControl = words.size() > 1 ? parseDigits(words[1]) : 0;
    const int32_t baseSeconds = words.size() > 2 ? parseMinutesSeconds(words[2]) : 0;
    const int32_t incrementSeconds = words.size() > 3 ? parseDigits(words[3]) : 0;
    // A conventional control spreads its base time over its moves; an incremental one assumes 80
    // moves for the base time and adds the whole increment. 0.1 s stays in reserve on every move.
    double seconds = movesPerControl != 0
                         ? static_cast<double>(baseSeconds) / movesPerControl - 0.1
                         : static_cast<double>(baseSeconds) / 80.0 + incrementSeconds - 0.1;
    if (seconds < 0.0) seconds = 0.0;
    setTimedBudget(toMilliseconds(seconds));
}

void setMoveTime(const Words& words) {
    if (words.size() < 2) return;
    setTimedBudget(toMilliseconds(parseDigits(words[1])));
}

void setSearchDepth(const Words& words) {
    if (words.size() < 2) return;
    for (SideState& side : game.sides) {
        side.timedSearch = 0;
        side.searchDepth = parseDigits(words[1]);
    }
}

}  // namespace tarn
