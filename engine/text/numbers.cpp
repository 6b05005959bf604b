// The number readers of the time-control commands. All saturate instead of overflowing.
#include "engine/text/text.h"

#include <algorithm>
#include <limits>

namespace tarn {

namespace {

// Turns time texts into whole numbers, working in 64 bits and limiting to the 32-bit range as
// digits come in, so that no step can overflow. The seconds reader takes its whole part from
// parseDigits, while the minutes reader counts every byte by digitValue.
constexpr int64_t Largest = std::numeric_limits<int32_t>::max();
constexpr int64_t Smallest = std::numeric_limits<int32_t>::min();

int64_t clamp32(int64_t value) { return std::clamp(value, Smallest, Largest); }

// The byte's code less the code of '0', as the protocol's digits are read.
int digitValue(char c) { return static_cast<unsigned char>(c) - '0'; }

}  // namespace

int32_t parseDigits(const std::string& text) {
    int64_t value = 0;
    for (char c : text) {
        // A minus sign is skipped like any other non-digit, so "-5" gives 5.
        if (c >= '0' && c <= '9') value = std::min(value * 10 + digitValue(c), Largest);
    }
    return static_cast<int32_t>(value);
}

int64_t parseSecondsAsMilliseconds(const std::string& text) {
    const std::size_t point = text.find('.');
    int64_t milliseconds = int64_t{parseDigits(text.substr(0, point))} * 1000;
    if (point != std::string::npos) {
        // The first digit counts hundreds, and 1 / 10 gives 0, which ends the loop after three
        // digits: "2.5" gives 2000 + 500.
        int64_t scale = 100;
        for (std::size_t i = point + 1; i < text.size() && scale > 0; ++i) {
            if (text[i] < '0' || text[i] > '9') continue;
            milliseconds += digitValue(text[i]) * scale;
            scale /= 10;
        }
    }
    return milliseconds;
}

int32_t parseMinutesSeconds(const std::string& text) {
    const std::size_t colon = text.find(':');
    const std::size_t minutesEnd = colon == std::string::npos ? text.size() : colon;
    int64_t minutes = 0;
    for (std::size_t i = 0; i < minutesEnd; ++i)
        minutes = clamp32(minutes * 10 + digitValue(text[i]));
    // "5:30" gives 300 here, then 3 * 10 and 0 make 330. Bytes below '0' count as negative, hence
    // the lower limit too.
    int64_t seconds = clamp32(minutes * 60);
    if (colon != std::string::npos) {
        if (colon + 1 < text.size()) seconds = clamp32(seconds + digitValue(text[colon + 1]) * 10);
        if (colon + 2 < text.size()) seconds = clamp32(seconds + digitValue(text[colon + 2]));
    }
    return static_cast<int32_t>(seconds);
}

}  // namespace tarn
