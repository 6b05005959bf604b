// The UCI mode where the transcripts cannot reach: the limits read from "go" lines, the thinking
// time they give by the engine's clock, and the node limit (an input that is a string never ends
// a search by its end, so the node count alone stops it).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/front/front.h"
#include "engine/front/uci.h"
#include "engine/search/search.h"
#include "search_test_support.h"

using namespace tarn;
using namespace tarn::test;

namespace {

TEST(FrontUci, SplitsLinesAtEveryRunOfBlanksAndTabs) {
    EXPECT_EQ(uciWords("  go\t depth  3 \t"), (Words{"go", "depth", "3"}));
    EXPECT_EQ(uciWords(""), Words{});
    EXPECT_EQ(uciWords(" \t "), Words{});
}

struct GoCase {
    const char* line;
    GoLimits limits;
};

GoLimits clock(int64_t white, int64_t black, int64_t whiteIncrement, int64_t blackIncrement,
               int32_t movesToGo) {
    GoLimits limits;
    limits.time[White] = white;
    limits.time[Black] = black;
    limits.increment[White] = whiteIncrement;
    limits.increment[Black] = blackIncrement;
    limits.movesToGo = movesToGo;
    return limits;
}

GoLimits with(GoLimits limits, int64_t moveTime, int32_t depth, uint64_t nodes, bool infinite) {
    limits.moveTime = moveTime;
    limits.depth = depth;
    limits.nodes = nodes;
    limits.infinite = infinite;
    return limits;
}

const GoLimits None{};

const GoCase GoCases[] = {
    {"go", None},
    {"go wtime 60000 btime 50000 winc 1000 binc 900 movestogo 30",
     clock(60000, 50000, 1000, 900, 30)},
    {"go btime 7 wtime 8", clock(8, 7, 0, 0, 0)},
    {"go wtime -20 btime -1", clock(0, 0, 0, 0, 0)},
    {"go movetime 2500", with(None, 2500, 0, 0, false)},
    {"go depth 6", with(None, -1, 6, 0, false)},
    {"go nodes 100000", with(None, -1, 0, 100000, false)},
    {"go infinite", with(None, -1, 0, 0, true)},
    {"go ponder wtime 10 btime 20", with(clock(10, 20, 0, 0, 0), -1, 0, 0, true)},
    {"go depth 99999999999999999999", with(None, -1, 2147483647, 0, false)},
    {"go wtime btime 5", clock(-1, 5, 0, 0, 0)},
    {"go depth", None},
    {"go searchmoves e2e4 d2d4 depth 2", with(None, -1, 2, 0, false)},
    {"go mate 3 movetime x12", None},
};

class GoLimitReading : public ::testing::TestWithParam<GoCase> {};

TEST_P(GoLimitReading, ReadsEveryLimitAndPassesOverTheRest) {
    const GoCase& c = GetParam();
    const GoLimits limits = readGoLimits(uciWords(c.line));
    for (Side side : {White, Black}) {
        EXPECT_EQ(limits.time[side], c.limits.time[side]) << c.line;
        EXPECT_EQ(limits.increment[side], c.limits.increment[side]) << c.line;
    }
    EXPECT_EQ(limits.movesToGo, c.limits.movesToGo) << c.line;
    EXPECT_EQ(limits.moveTime, c.limits.moveTime) << c.line;
    EXPECT_EQ(limits.depth, c.limits.depth) << c.line;
    EXPECT_EQ(limits.nodes, c.limits.nodes) << c.line;
    EXPECT_EQ(limits.infinite, c.limits.infinite) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Lines, GoLimitReading, ::testing::ValuesIn(GoCases));

// Runs one "go" line on the position, with its output captured, and answers the milliseconds the
// engine gave itself for the move.
int32_t thinkingTimeFor(const std::string& fen, const std::string& line) {
    newGame(fen);
    std::istringstream noInput;
    listenToUciInput(noInput);
    const CapturedOutput output;
    EXPECT_TRUE(thinkAndAnswer(readGoLimits(uciWords(line))));
    return moveDeadline - turnStart;
}

// With its one legal move the engine answers at once, but sets its deadline first.
constexpr const char* WhiteHasOneMove = "7k/8/8/8/8/8/r7/K6r w - - 0 1";
constexpr const char* BlackHasOneMove = "7K/8/8/8/8/8/R7/k6R b - - 0 1";

TEST(FrontUci, TimesTheMoveByTheClockOfTheSideToMove) {
    // A fixed time is the time for the move.
    EXPECT_EQ(thinkingTimeFor(WhiteHasOneMove, "go movetime 1234"), 1234);
    // Moves to go: what is left, less a reserve of 200 ms and 25 ms a move for the interface,
    // over those moves.
    EXPECT_EQ(thinkingTimeFor(WhiteHasOneMove, "go wtime 10000 btime 1 movestogo 10"), 955);
    EXPECT_EQ(thinkingTimeFor(BlackHasOneMove, "go wtime 1 btime 10000 movestogo 10"), 955);
    // Without: over 30 more moves, and the increment on top.
    EXPECT_EQ(thinkingTimeFor(WhiteHasOneMove, "go wtime 31000 btime 1 winc 1000 binc 0"), 2026);
    // A clock run out leaves no time at all.
    EXPECT_EQ(thinkingTimeFor(WhiteHasOneMove, "go wtime 0 btime 5000"), 0);
}

// The nodes that "go nodes N" searched, from the start position without the book.
uint64_t nodesSearchedFor(SearchKind kind, uint64_t limit) {
    searchChoice.kind = kind;
    uciSettings.ownBook = false;
    newGame(StartPosition);
    std::istringstream noInput;
    listenToUciInput(noInput);
    const uint64_t before = searchNodes;
    {
        const CapturedOutput output;
        GoLimits limits;
        limits.nodes = limit;
        EXPECT_TRUE(thinkAndAnswer(limits));
    }
    uciSettings = UciSettings{};
    searchChoice = SearchChoice{};
    return searchNodes - before;
}

TEST(FrontUci, StopsEitherSearchAtItsNodeLimit) {
    // The full search looks at the count every 4096 nodes.
    for (uint64_t limit : {20000u, 60000u}) {
        const uint64_t nodes = nodesSearchedFor(SearchKind::Full, limit);
        EXPECT_GE(nodes, limit);
        EXPECT_LT(nodes, limit + 4096);
    }
    // The classic search looks every 10 ms of its timed search, from its second iteration on.
    EXPECT_GE(nodesSearchedFor(SearchKind::Classic, 20000), 20000u);
}

// Through the engine's entry, as the program runs: the session ends at "quit".
TEST(FrontUci, AnswersTheWholeSessionOnItsInput) {
    const std::string output =
        runEngineOn("uci\nposition startpos moves f2f3 e7e5 g2g4\ngo depth 1\nquit\nisready\n");
    EXPECT_TRUE(output.ends_with("uciok\ninfo depth 1\nbestmove d8h4\n")) << output;
}

}  // namespace
