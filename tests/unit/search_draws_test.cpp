// Draws as both searches see them: a mate given by the move that reaches the fifty-move limit
// is a mate, whichever side gives it.
#include <gtest/gtest.h>

#include <string>

#include "search_test_support.h"
#include "tests/support/legal_moves.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// White mates with Qe8 on the hundredth half-move since the last capture or pawn move; every
// other move lets the fifty-move rule draw.
constexpr const char* MateOnTheLastMove = "7k/8/6K1/8/8/8/8/4Q3 w - - 99 80";
// Black's only move, Kg8, lets White mate with Qe8 on the hundredth half-move.
constexpr const char* MatedOnTheLastMove = "7k/8/6K1/8/8/8/8/4Q3 b - - 98 80";
// Black to move as above with a rook: most of its moves let White mate on the hundredth
// half-move; a few (Ra8, a check) do not.
constexpr const char* MateToBeStopped = "7k/8/6K1/8/8/8/r7/4Q3 b - - 98 80";

// The full search chooses a move as the engine's turn calls it; answers its thinking lines.
std::string fullSearchChooses(Side side) {
    clearFullSearch();
    const CapturedOutput output;
    EXPECT_TRUE(chooseFullMove(side, thinkingBudgets[side], ThinkingChannel{true, nullptr}));
    return output.text();
}

// Some move of White's mates at once.
bool whiteMatesInOne() {
    for (const LegalMove& move : legalMovesOf(White)) {
        Piece& piece = game.pieces[move.slot];
        moveTo(piece, move.target);
        setPromotionKind(piece, Queen);
        const bool mate = isInCheck(Black) && hasNoLegalMove(Black);
        takeBack(piece);
        if (mate) return true;
    }
    return false;
}

// The chosen move, played, leaves White no mate in one.
bool chosenMoveStopsTheMate() {
    Piece& piece = game.pieces[bestMove.pieceIndex];
    moveTo(piece, bestMove.target);
    const bool stopped = !whiteMatesInOne();
    takeBack(piece);
    return stopped;
}

}  // namespace

TEST(MateBeforeTheFiftyMoveDraw, TheClassicSearchMates) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        newGame(MateOnTheLastMove);
        searchToDepth(4);
        seedRandom(seed);
        ASSERT_TRUE(chooseMove(White, thinkingBudgets[White]));
        EXPECT_TRUE(bestMoveIs("e1", "e8")) << "seed " << seed;
    }
}

TEST(MateBeforeTheFiftyMoveDraw, TheClassicSearchSeesItselfMatedAndStopsTheMate) {
    newGame(MatedOnTheLastMove);
    const float score = search(Black, 2, 1e-6f, 3000.0f, false);
    EXPECT_GT(score, 0.0f);
    EXPECT_LT(score, 0.002f) << "mated, not drawn";

    for (uint32_t seed = 1; seed <= 8; ++seed) {
        newGame(MateToBeStopped);
        searchToDepth(3);
        seedRandom(seed);
        ASSERT_TRUE(chooseMove(Black, thinkingBudgets[Black]));
        EXPECT_TRUE(chosenMoveStopsTheMate()) << "seed " << seed;
    }
}

TEST(MateBeforeTheFiftyMoveDraw, TheFullSearchMates) {
    newGame(MateOnTheLastMove);
    searchToDepth(4);
    const std::string thinking = fullSearchChooses(White);
    EXPECT_TRUE(bestMoveIs("e1", "e8")) << thinking;
    EXPECT_NE(thinking.find(" 100001 "), std::string::npos) << thinking;
}

TEST(MateBeforeTheFiftyMoveDraw, TheFullSearchSeesItselfMatedAndStopsTheMate) {
    newGame(MatedOnTheLastMove);
    searchToDepth(4);
    const std::string thinking = fullSearchChooses(Black);
    EXPECT_NE(thinking.find(" -100001 "), std::string::npos) << thinking;

    newGame(MateToBeStopped);
    searchToDepth(4);
    fullSearchChooses(Black);
    EXPECT_TRUE(chosenMoveStopsTheMate());
}
