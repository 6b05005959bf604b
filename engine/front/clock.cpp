// The program clock and the thinking deadline.
#include <chrono>
#include <limits>

#include "engine/front/clock.h"

namespace tarn {

namespace {

const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

}  // namespace

int32_t moveDeadline = 0;
uint8_t deadlineActive = 0;

int32_t programClock() {
    const auto elapsed = std::chrono::steady_clock::now() - programStart;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return ms < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(ms)
                                                    : std::numeric_limits<int32_t>::max();
}

bool timeIsUp() { return deadlineActive && programClock() >= moveDeadline; }

}  // namespace tarn
