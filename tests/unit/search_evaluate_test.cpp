// The static evaluation as a ratio of worth, in normal and lone-king mode, and the switch that
// turns lone-king mode on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data_files_test.h"
#include "search_test_support.h"

using namespace tarn;
using namespace tarn::test;

// evaluate divides one side's worth by the other's, so 1 is balance and the two sides' scores are
// reciprocals. The first tests check this in normal mode against sideValue. The lone-king tests
// list both worths as whole numbers and expect their quotient for the strong side and its inverse
// for the other. updateLoneKingMode has to run before evaluate for that mode to apply, and once
// on, it stays on through take-backs until switchLoneKingModeOff or a new game; hence each case
// starts with newGame.
TEST(Evaluate, StartPositionIsBalanceWhateverTheTable) {
    newGame("normal");
    EXPECT_EQ(evaluate(White), 1.0f);
    EXPECT_EQ(evaluate(Black), 1.0f);
    ASSERT_TRUE(loadShippedPieceValues());
    EXPECT_EQ(evaluate(White), 1.0f);
    EXPECT_EQ(evaluate(Black), 1.0f);
}

TEST(Evaluate, ScoresForTheTwoSidesAreReciprocals) {
    newGame("r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2QKB1R w KQkq - 0 8");
    ASSERT_TRUE(loadShippedPieceValues());
    const float white = evaluate(White), black = evaluate(Black);
    // Without this check a balanced position, where both scores are 1, would satisfy the
    // reciprocal test trivially.
    EXPECT_NE(white, 1.0f);
    EXPECT_FLOAT_EQ(white, static_cast<float>(1.0 / black));
    // The cast makes the division run in double, and only the quotient is narrowed to float.
    EXPECT_FLOAT_EQ(white,
                    static_cast<float>(static_cast<double>(sideValue(White)) / sideValue(Black)));
}

TEST(Evaluate, CapturedPieceAddsNothing) {
    newGame("4k3/8/8/2p5/4N3/8/8/4K3 w - - 0 1");
    // King and pawn make 400 here; once the pawn is captured, 300 remains for the king.
    EXPECT_EQ(sideValue(Black), 400);
    moveTo(pieceOn("e4"), square("d6"));  // no capture: Black keeps its pawn
    EXPECT_EQ(sideValue(Black), 400);
    // The knight has to be back on e4 before the capture is tried from there.
    takeBack(pieceOn("d6"));
    moveTo(pieceOn("e4"), square("c5"));
    // A captured piece keeps its slot and only loses its colour, which is how it drops out of its
    // side's sum.
    ASSERT_EQ(game.history.back().capturedRef->colour, NoSide);
    EXPECT_EQ(sideValue(Black), 300);
    EXPECT_FLOAT_EQ(evaluate(White), 600.0f / 300.0f);
}

namespace {

// Lone-king mode switched on for a set-up position, as the engine's turn does before a search.
void loneKingGame(const std::string& fen) {
    newGame(fen);
    updateLoneKingMode();
    ASSERT_EQ(loneKingMode.on, 1) << fen;
}

}  // namespace

TEST(EvaluateLoneKing, StrongSideAgainstTheLoneKing) {
    const struct {
        const char* name;
        const char* fen;
        // The rows isolate single terms. With the strong king on b6 the queen and rook alone make
        // 1400; on c6, two squares from the lone king, it adds 330. The lone king is worth 240 in
        // a corner, 250 next to one and 300 in the centre.
        int32_t strong;  // d: the strong side's worth
        int32_t lone;    // g: the lone king's worth
    } cases[] = {
        {"K, Q, R; central king at distance 2; lone king in a corner",
         "k7/8/2K5/8/8/8/6R1/7Q w - - 0 1", 1730, 240},
        {"strong king off the centre adds nothing", "k7/8/1K6/8/8/8/6R1/7Q w - - 0 1", 1400, 240},
        {"lone king next to a corner on the edge", "1k6/8/8/8/8/8/8/Q6K w - - 0 1", 900, 250},
        {"lone king central", "8/8/8/3k4/8/8/8/R6K w - - 0 1", 500, 300},
        {"pawn advance counts from each side's own rank", "8/P7/8/8/8/8/8/k6K w - - 0 1", 130, 240},
        {"black pawn on rank index 1", "K7/8/8/8/8/8/p7/7k b - - 0 1", 130, 240},
        {"minor pieces on the back ranks", "N6B/8/8/3k4/8/8/8/7K w - - 0 1", 500, 300},
        {"minor pieces off the back ranks", "8/1N4B1/8/3k4/8/8/8/7K w - - 0 1", 610, 300},
    };
    for (const auto& c : cases) {
        loneKingGame(c.fen);
        // The strong side is taken from the mode, since it is Black in the row with the black
        // pawn.
        const Side strong = static_cast<Side>(loneKingMode.strongSide);
        // Exact equality holds only if evaluate also divides in double and rounds once. For the
        // queen against the king on b8 that is 900 / 250 = 3.6.
        EXPECT_EQ(evaluate(strong), static_cast<float>(static_cast<double>(c.strong) / c.lone))
            << c.name;
        EXPECT_EQ(evaluate(opponent(strong)),
                  static_cast<float>(static_cast<double>(c.lone) / c.strong))
            << c.name;
    }
}

TEST(EvaluateLoneKing, TwoBareKings) {
    // White is tested first, so Black counts as the strong side. Its king adds worth only on the
    // central squares; off them its worth is 0 and the position is balance.
    const struct {
        const char* name;
        const char* fen;
        // The centralised king is worth 310 at distance 4 from the other king and 330 at distance
        // 2.
        int32_t strong;  // d, 0 for balance
        int32_t lone;    // g
    } cases[] = {
        {"strong king in a corner", "k7/8/8/8/8/8/8/7K w - - 0 1", 0, 0},
        {"strong king on the edge next to the lone king", "8/8/8/8/8/8/6k1/7K b - - 0 1", 0, 0},
        {"strong king central, lone king in a corner", "8/8/8/3k4/8/8/8/7K b - - 0 1", 310, 240},
        {"both kings central, opposed", "8/8/3k4/8/3K4/8/8/8 w - - 0 1", 330, 300},
    };
    for (const auto& c : cases) {
        loneKingGame(c.fen);
        EXPECT_EQ(loneKingMode.strongSide, Black) << c.name;
        // A worth of 0 must not reach the division, in which it would be the divisor for White's
        // score.
        const bool balance = c.strong == 0;
        EXPECT_EQ(evaluate(Black),
                  balance ? 1.0f : static_cast<float>(static_cast<double>(c.strong) / c.lone))
            << c.name;
        EXPECT_EQ(evaluate(White),
                  balance ? 1.0f : static_cast<float>(static_cast<double>(c.lone) / c.strong))
            << c.name;
    }
}

TEST(UpdateLoneKingMode, SwitchesOnWheneverOneSideHasOnlyItsKing) {
    const struct {
        const char* name;
        const char* fen;
        // Null keeps the text newGame recorded. "normal" makes the same position look like a game
        // from the start, which must not keep the mode off.
        const char* setupText;  // as recorded for the game
        const char* moves;      // played before the test
        int32_t strongSide;     // -1: the mode stays off
    } cases[] = {
        {"a set-up position", "4k3/8/8/8/8/8/8/3RK3 b - - 0 1", nullptr, "", White},
        {"recorded as a game from the start", "4k3/8/8/8/8/8/8/3RK3 b - - 0 1", "normal", "",
         White},
        {"right after the capture", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", nullptr, "d1d5", White},
        {"the bare king's reply captures nothing", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", nullptr,
         "d1d5 e8e7", White},
        {"Black strong", "3rk3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, "e1e2", Black},
        {"both sides keep a piece", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", nullptr, "d1d4", -1},
    };
    for (const auto& c : cases) {
        newGame(c.fen);
        if (c.setupText) setupText = c.setupText;
        std::istringstream moves(c.moves);
        for (std::string move; moves >> move;) playMove(move);
        // Called once, after all the moves. In the row "d1d5 e8e7" the last move is no capture, so
        // the test must look at the pieces left and not at that move.
        updateLoneKingMode();
        EXPECT_EQ(loneKingMode.on, c.strongSide >= 0 ? 1 : 0) << c.name;
        // The strong side has to be -1 while the mode is off, even though earlier rows had
        // switched it on.
        EXPECT_EQ(loneKingMode.strongSide, c.strongSide) << c.name;
    }
}

TEST(UpdateLoneKingMode, StaysOnUntilSwitchedOff) {
    newGame("4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1");
    playMove("d1d5");
    updateLoneKingMode();
    takeBack(pieceOn("d5"));  // taking back does not switch it off
    // Black has its knight again, so neither king is bare now. This second call must still leave
    // the mode and the strong side alone.
    updateLoneKingMode();
    EXPECT_EQ(loneKingMode.on, 1);
    EXPECT_EQ(loneKingMode.strongSide, White);
    switchLoneKingModeOff();
    EXPECT_EQ(loneKingMode.on, 0);
    EXPECT_EQ(loneKingMode.strongSide, -1);
}
