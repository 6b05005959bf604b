// Draws as the searches see them: a mate given by the move that reaches the fifty-move limit is a
// mate, whichever side gives it; and the full search counts a repetition as the game does.
#include <gtest/gtest.h>

#include <sstream>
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

// Black, lost, to move: its knight went to c6 and back while White's king went to h1 and back.
constexpr const char* KnightAndKingWentBack = "1n5k/8/8/8/8/8/8/3Q1RK1 b - - 0 40";
constexpr const char* ThereAndBack = "b8c6 g1h1 c6b8 h1g1";
// White, lost, to move: Qe8+ and Qh5+ check for ever.
constexpr const char* PerpetualCheck = "6k1/6p1/8/7Q/8/8/qr3PPP/6K1 w - - 0 1";

// The score of the last thinking line.
int32_t lastScore(const std::string& thinking) {
    const std::size_t end = thinking.rfind('\n', thinking.size() - 2);
    const std::string line = thinking.substr(end == std::string::npos ? 0 : end + 1);
    return std::stoi(line.substr(line.find(' ') + 1));
}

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

// The position after Nc6 stood on the board once before the root: a second occurrence, which the
// game does not draw, so the lost side finds no draw in it.
TEST(FullSearchRepetitions, ARepeatOfAPositionBeforeTheRootIsNoDraw) {
    newGame(KnightAndKingWentBack);
    std::istringstream moves(ThereAndBack);
    for (std::string move; moves >> move;) playMove(move);
    game.ply = static_cast<int32_t>(game.history.size());
    searchToDepth(4);
    const std::string thinking = fullSearchChooses(Black);
    EXPECT_LT(lastScore(thinking), -300) << thinking;
}

// A repeat inside the line searched is a draw: the side that brought the position back can do
// it again, and a lost side takes the perpetual check. At depth 3 (checks extend it) the search
// sees the checks repeat once, never three times.
TEST(FullSearchRepetitions, ARepeatInsideTheLineIsADraw) {
    newGame(PerpetualCheck);
    searchToDepth(3);
    const std::string thinking = fullSearchChooses(White);
    EXPECT_TRUE(bestMoveIs("h5", "e8")) << thinking;
    EXPECT_EQ(lastScore(thinking), 0) << thinking;
}
