// "sd" as a limit beside the time: the engine's turn, with either search, deepens no further than
// the limit, and stops on its time when the limit lies beyond what that time allows.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/front/thinking_input.h"
#include "engine/text/text.h"
#include "search_test_support.h"

using namespace tarn;
using namespace tarn::test;

namespace {

constexpr const char* Middlegame =
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";

// The engine's turn for White after the lines, as the main loop runs them; answers the depth of
// the last iteration it finished.
int32_t depthReached(SearchKind kind, std::initializer_list<const char*> lines) {
    newGame(Middlegame);
    resetTimeControl();
    for (const char* line : lines) dispatchCommand(splitWords(line));
    searchChoice.kind = kind;
    // The interface says nothing while the engine thinks.
    static std::istringstream silence;
    listenTo(silence);
    game.sides[White].engineSide = 1;
    turnStart = programClock();
    {
        const CapturedOutput output;
        EXPECT_TRUE(takeEngineTurn(White));
    }
    searchChoice = SearchChoice{};
    resetTimeControl();
    return completedDepth;
}

}  // namespace

TEST(FrontDepthLimit, TheSearchStopsAtTheDepthWithTimeToSpare) {
    for (SearchKind kind : {SearchKind::Classic, SearchKind::Full}) {
        EXPECT_EQ(depthReached(kind, {"st 1000", "sd 3"}), 3);
        EXPECT_EQ(depthReached(kind, {"sd 2", "level 40 5 0"}), 2);
        EXPECT_EQ(depthReached(kind, {"sd 0"}), 1);
    }
}

TEST(FrontDepthLimit, TheTimeHoldsWhenTheDepthIsBeyondIt) {
    // A depth neither search reaches in a lifetime, and a clock of one second for the game.
    for (SearchKind kind : {SearchKind::Classic, SearchKind::Full}) {
        EXPECT_LT(depthReached(kind, {"level 0 0:01 0", "sd 60"}), 60);
        EXPECT_LT(depthReached(kind, {"sd 60", "st 0"}), 60);
    }
}
