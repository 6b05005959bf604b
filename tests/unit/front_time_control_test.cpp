// The thinking budget set by "level", "st" and "sd": the arithmetic of a time control, arguments
// that are missing or odd, and times too long for the 32-bit millisecond field.
#include <gtest/gtest.h>

#include <limits>

#include "engine/front/front.h"

using namespace tarn;

namespace {

constexpr int32_t Largest = std::numeric_limits<int32_t>::max();

// Both sides at the start-up budget: timed, 7000 ms, no depth limit.
void resetBudget() {
    for (ThinkingBudget& budget : thinkingBudgets) budget = ThinkingBudget{};
}

// Hands the line's words to the protocol's dispatcher, as the main loop does.
void run(const std::string& line) { dispatchCommand(splitWords(line)); }

struct Budget {
    int timedSearch;
    int32_t moveTime;
    int32_t depthLimit;
    friend bool operator==(const Budget&, const Budget&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Budget& b) {
        return out << "{timed " << b.timedSearch << ", " << b.moveTime << " ms, depth limit "
                   << b.depthLimit << "}";
    }
};

Budget budgetOf(Side side) {
    const ThinkingBudget& s = thinkingBudgets[side];
    return {s.timedSearch, s.moveTime, s.depthLimit};
}

}  // namespace

TEST(FrontTimeControl, CommandsSetOneBudgetForBothSides) {
    const struct {
        const char* lines;  // run in order, separated by '|'
        Budget expected;
    } rows[] = {
        {"level 40 5 0", {1, 7400, 0}},  // 300 s / 40 - 0.1 s
        {"level 0 1 0", {1, 650, 0}},    // 60 s / 80 - 0.1 s
        {"level 0 5 2", {1, 5650, 0}},   // 300 s / 80 + 2 s - 0.1 s
        {"level 0 2 12", {1, 13400, 0}},
        {"level 40 0:30 0", {1, 650, 0}},     // minutes:seconds
        {"level 40 0 0", {1, 0, 0}},          // below the reserve: clamped at 0
        {"level", {1, 0, 0}},                 // every missing part counts as 0
        {"level 40 5 0 99 x", {1, 7400, 0}},  // words beyond the fourth are ignored
        {"level  40 5", {1, 34900, 0}},       // two blanks: MPS is the empty word (0), 40 min, 5 s
        {"st 10", {1, 10000, 0}},
        {"st 1.5", {1, 15000, 0}},  // non-digits are skipped
        {"st x", {1, 0, 0}},
        // "sd" limits the depth and leaves the time as it is, whatever comes first.
        {"sd 6", {1, 7000, 6}},
        {"sd x", {1, 7000, 1}},  // at least one ply
        {"sd 0", {1, 7000, 1}},
        {"st 10|sd 6", {1, 10000, 6}},
        {"sd 6|level 40 5 0", {1, 7400, 6}},
        {"sd 6|st 3", {1, 3000, 6}},
        {"sd 6|sd 9", {1, 7000, 9}},
        {"st 10|st", {1, 10000, 0}},  // without an argument nothing changes
        {"sd 6|sd", {1, 7000, 6}},
        {"sd 6|st", {1, 7000, 6}},
        {"st 10|sd", {1, 10000, 0}},
    };
    for (const auto& row : rows) {
        resetBudget();
        std::string lines = row.lines;
        for (std::size_t start = 0, end; start <= lines.size(); start = end + 1) {
            end = lines.find('|', start);
            if (end == std::string::npos) end = lines.size();
            run(lines.substr(start, end - start));
        }
        EXPECT_EQ(budgetOf(White), row.expected) << row.lines;
        EXPECT_EQ(budgetOf(Black), row.expected) << row.lines;
    }
}

TEST(FrontTimeControl, TimesBeyondTheMillisecondFieldAreClamped) {
    const struct {
        const char* line;
        int32_t moveTime;
    } rows[] = {
        {"st 2147483", 2147483000},  // the longest time that fits
        {"st 2147484", Largest},
        {"st 99999999999999", Largest},   // more digits than 32 bits hold
        {"level 1 35791 0", 2147459900},  // 35791 min / 1 - 0.1 s fits
        {"level 1 35792 0", Largest},
        {"level 1 99999999999999 0", Largest},
        {"level 0 0 2147484", Largest},  // the increment alone
        {"level 0 0 99999999999999", Largest},
        {"level 0 99999999999999 99999999999999", Largest},
    };
    for (const auto& row : rows) {
        resetBudget();
        run(row.line);
        EXPECT_EQ(thinkingBudgets[White].moveTime, row.moveTime) << row.line;
        EXPECT_EQ(thinkingBudgets[Black].moveTime, row.moveTime) << row.line;
    }
}
