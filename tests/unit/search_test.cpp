// The search and its root driver: mate scores by distance, draws and stalemates, the four
// promotion kinds in order, the root's tie-break, the skip of the previous best move while
// deepening, the deadline, and the choices in lost, drawn and finished positions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "search_test_support.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// White mates with Re8 or wins the queen with Bxa2.
constexpr const char* MateOrQueen = "6k1/5ppp/8/8/8/8/q4PPP/1B2R1K1 w - - 0 1";
// White mates with Qg7 or in two with Qh6+.
constexpr const char* MateInOneOrTwo = "7k/8/5K2/6Q1/8/8/8/1b6 w - - 0 1";
// White mates in two (Qh6+ or Kxg6), not in one.
constexpr const char* MateInTwoOnly = "7k/8/5Kb1/6Q1/8/8/8/8 w - - 0 1";
// The same as MateInOneOrTwo with Black to move: every move loses to a mate within four plies,
// Bg6 the latest.
constexpr const char* BlackIsLost = "7k/8/5K2/6Q1/8/8/8/1b6 b - - 0 1";
constexpr const char* Middlegame =
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";

constexpr float Mated = 0.001f;

// Kind, colour and square of every record; the generator fields are the search's working state.
std::vector<Piece> placement() {
    std::vector<Piece> records;
    for (const Piece& piece : game.pieces)
        records.push_back(Piece{piece.kind, piece.colour, piece.rank, piece.file});
    return records;
}

float reciprocal(float score) { return static_cast<float>(1.0 / score); }

// The root search as the fixed-depth driver calls it.
float rootSearch(Side side, int32_t depth) {
    return search(side, depth, 2 * Mated, static_cast<float>((depth + 1) * 1000), true);
}

}  // namespace

TEST(Search, FindsMateInOneAndPrefersItToMaterial) {
    for (int32_t depth : {1, 2, 3}) {
        newGame(MateOrQueen);
        searchToDepth(depth);
        EXPECT_TRUE(chooseMove(White, thinkingBudgets[White])) << depth;
        EXPECT_TRUE(bestMoveIs("e1", "e8")) << depth;
    }
    newGame(MateOrQueen);
    EXPECT_EQ(rootSearch(White, 1), reciprocal(Mated));  // 999.99994: deepening goes on
    EXPECT_EQ(rootSearch(White, 2), reciprocal(static_cast<float>(Mated / 2.0)));
}

TEST(Search, MateNearerTheRootScoresHigher) {
    newGame(MateInOneOrTwo);
    const float mateInOne = rootSearch(White, 3);
    EXPECT_EQ(mateInOne, reciprocal(static_cast<float>(Mated / 3.0)));  // about 3000
    searchToDepth(3);
    ASSERT_TRUE(chooseMove(White, thinkingBudgets[White]));
    EXPECT_TRUE(bestMoveIs("g5", "g7"));

    newGame(MateInTwoOnly);
    const float mateInTwo = rootSearch(White, 3);
    EXPECT_EQ(mateInTwo, reciprocal(Mated));  // about 1000
    EXPECT_GT(mateInOne, mateInTwo);
}

TEST(Search, StalemateScoresAsADrawAndMateByRemainingDepth) {
    // Qc7 stalemates the king on a8; Qc8 mates it.
    newGame("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
    moveTo(pieceOn("c1"), square("c7"));
    game.ply = 1;
    EXPECT_EQ(search(Black, 0, 0.002f, 1000.0f, false), 1.0f);
    EXPECT_EQ(search(Black, 2, 0.002f, 1000.0f, false), 1.0f);
    takeBack(pieceOn("c7"));
    moveTo(pieceOn("c1"), square("c8"));
    EXPECT_EQ(search(Black, 0, 0.002f, 1000.0f, false), Mated);
    EXPECT_EQ(search(Black, 2, 0.002f, 1000.0f, false), static_cast<float>(Mated / 3.0));
    takeBack(pieceOn("c8"));
    game.ply = 0;

    searchToDepth(2);
    ASSERT_TRUE(chooseMove(White, thinkingBudgets[White]));
    EXPECT_TRUE(bestMoveIs("c1", "c8"));
}

TEST(Search, DrawnPositionScoresBalance) {
    // Half-move clock 100: drawn at once, whatever the material says.
    newGame("4k3/8/8/8/8/8/8/QQQ1K3 w - - 100 80");
    for (int32_t depth : {0, 1, 3})
        EXPECT_EQ(search(White, depth, 0.002f, 5000.0f, true), 1.0f) << depth;
}

TEST(Search, TriesEveryPromotionKindAndKeepsEachOfEqualKindsAsOften) {
    // b8 promotes, and the rook on d8 takes whatever stands there: the four kinds score alike, so
    // the root's tie-break keeps each about a quarter of the time. The king's moves then score
    // higher, and recording them leaves the promotion kind kept last alone.
    const char* fen = "3r4/1P6/7k/8/8/8/8/7K w - - 0 1";
    constexpr int Searches = 400;
    int kept[NoPiece] = {};
    seedRandom(1);
    for (int i = 0; i < Searches; ++i) {
        newGame(fen);
        searchToDepth(2);
        ASSERT_TRUE(chooseMove(White, thinkingBudgets[White]));
        EXPECT_NE(bestMove.pieceIndex, slotOf(pieceOn("b7")));
        ++kept[bestMove.promotion];
    }
    for (PieceKind kind : {Queen, Bishop, Knight, Rook}) {
        // A quarter of the searches, 100, give or take far more than the spread of a fair draw.
        EXPECT_GT(kept[kind], Searches / 4 - 40) << "kind " << kind;
        EXPECT_LT(kept[kind], Searches / 4 + 40) << "kind " << kind;
    }
    EXPECT_EQ(kept[Queen] + kept[Bishop] + kept[Knight] + kept[Rook], Searches);
}

TEST(Search, PlaysThePromotionKindThatScoresBest) {
    newGame("8/1P5k/8/8/8/8/8/7K w - - 0 1");
    searchToDepth(2);
    ASSERT_TRUE(chooseMove(White, thinkingBudgets[White]));
    EXPECT_TRUE(bestMoveIs("b7", "b8"));
    EXPECT_EQ(bestMove.promotion, Queen);
}

TEST(Search, RootTieBreakKeepsEachEqualMoveAboutHalfTheTime) {
    // The queen takes either rook; nothing else comes close at depth 1.
    int takesA4 = 0, takesH4 = 0;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        newGame("4k3/8/8/8/r2Q3r/8/8/4K3 w - - 0 1");
        searchToDepth(1);
        seedRandom(seed);
        ASSERT_TRUE(chooseMove(White, thinkingBudgets[White]));
        takesA4 += bestMoveIs("d4", "a4");
        takesH4 += bestMoveIs("d4", "h4");
    }
    EXPECT_EQ(takesA4 + takesH4, 200);
    EXPECT_GT(takesA4, 60);
    EXPECT_GT(takesH4, 60);
}

TEST(Search, SkipsThePreviousBestMoveOnlyWhileDeepening) {
    // As the deepening driver does: the previous best move, the mate Re8, has been searched on
    // its own and its score is the root's alpha. Skipped, no other move reaches alpha and the root
    // answers alpha / 2; searched again, it equals alpha.
    const struct {
        const char* name;
        bool deepening;
        int32_t depth;
        bool skipped;
    } cases[] = {
        {"deepening, depth 2", true, 2, true},
        {"deepening, depth 3", true, 3, true},
        {"not deepening (fixed depth)", false, 2, false},
        {"depth 1", true, 1, false},
    };
    for (const auto& c : cases) {
        newGame(MateOrQueen);
        const float alpha = rootSearch(White, c.depth);
        ASSERT_TRUE(bestMoveIs("e1", "e8")) << c.name;
        bestMove.ties = 1;
        deepening = c.deepening;
        deadlineActive = 1;
        moveDeadline = programClock() + 60000;
        const float score =
            search(White, c.depth, alpha, static_cast<float>((c.depth + 1) * 1000), true);
        EXPECT_EQ(score, c.skipped ? alpha / 2 : alpha) << c.name;
        EXPECT_TRUE(bestMoveIs("e1", "e8")) << c.name;
    }
    deepening = false;
}

TEST(Search, SkipsAPromotionOnlyOfThePreviousKind) {
    for (PieceKind previous : {Queen, Rook}) {
        newGame("8/1P5k/8/8/8/8/8/7K w - - 0 1");
        bestMove.pieceIndex = slotOf(pieceOn("b7"));
        bestMove.target = square("b8");
        bestMove.promotion = previous;
        deepening = true;
        search(White, 2, 0.002f, 3000.0f, true);
        EXPECT_TRUE(bestMoveIs("b7", "b8"));
        EXPECT_EQ(bestMove.promotion, previous == Queen ? Rook : Queen);
    }
    deepening = false;
}

TEST(Search, RootDropsValuesThatReturnAfterTheDeadline) {
    // The first root move's subtree at this depth takes far longer than the time given, so its
    // value comes back after the deadline and must not be recorded.
    newGame(Middlegame);
    markBestMoveStale();
    deadlineActive = 1;
    moveDeadline = programClock() + 20;
    search(White, 9, 0.002f, 10000.0f, true);
    EXPECT_TRUE(bestMoveIsStale());
    EXPECT_TRUE(game.history.empty());
    EXPECT_EQ(game.ply, 0);
}

TEST(ChooseMove, TimedSearchStopsOnceItSeesAMate) {
    newGame(MateOrQueen);
    searchTimed();
    ASSERT_TRUE(chooseMove(White, thinkingBudgets[White]));
    EXPECT_TRUE(bestMoveIs("e1", "e8"));
    EXPECT_FALSE(timeIsUp());  // it stopped for the mate, long before its deadline
    EXPECT_EQ(deadlineActive, 1);
    EXPECT_FALSE(deepening);  // and deepening ends with the driver
}

TEST(ChooseMove, TimedSearchWithoutTimeLeftPlaysTheDepthOneChoice) {
    newGame(MateOrQueen);
    searchTimed();
    moveDeadline = programClock() - 1;
    ASSERT_TRUE(chooseMove(White, thinkingBudgets[White]));
    EXPECT_TRUE(bestMoveIs("e1", "e8"));
}

TEST(ChooseMove, FixedDepthBelowOneSearchesDepthOne) {
    for (int32_t depth : {0, -3}) {
        newGame(MateOrQueen);
        searchToDepth(depth);
        markBestMoveStale();
        ASSERT_TRUE(chooseMove(White, thinkingBudgets[White])) << depth;
        EXPECT_TRUE(bestMoveIs("e1", "e8")) << depth;
    }
}

TEST(ChooseMove, LostPositionStillGetsTheMoveThatResistsLongest) {
    newGame(BlackIsLost);
    searchToDepth(4);
    markBestMoveStale();
    ASSERT_TRUE(chooseMove(Black, thinkingBudgets[Black]));
    EXPECT_TRUE(bestMoveIs("b1", "g6"));  // the one move not mated at once
    EXPECT_TRUE(game.history.empty());
}

TEST(ChooseMove, EveryDepthOneMoveBelowTheRootAlphaStillChoosesAMove) {
    // A table in which Black's queen outweighs White's king five hundred times and more: every
    // White move scores below 0.002 at depth 1. Both drivers must still choose a move.
    for (uint8_t timed : {0, 1}) {
        newGame("k7/q7/8/8/8/8/8/7K w - - 0 1");
        for (auto& kind : pieceValues.values) {
            for (auto& rank : kind) {
                for (int32_t& entry : rank) entry = 1;
            }
        }
        for (auto& rank : pieceValues.values[Queen]) {
            for (int32_t& entry : rank) entry = 100000;
        }
        if (timed) {
            searchTimed();
        } else {
            searchToDepth(1);
        }
        markBestMoveStale();
        ASSERT_TRUE(chooseMove(White, thinkingBudgets[White])) << int(timed);
        EXPECT_EQ(bestMove.pieceIndex, slotOf(pieceOn("h1"))) << int(timed);
        EXPECT_TRUE(game.history.empty());
    }
}

TEST(ChooseMove, RecordsNothingWhenThereIsNoMoveToChoose) {
    const char* positions[] = {
        "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",       // Black is mated
        "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1",       // Black is stalemated
        "4k3/8/8/8/8/8/8/QQQ1K3 w - - 100 80",  // drawn by the fifty-move rule
    };
    for (const char* fen : positions) {
        for (uint8_t timed : {0, 1}) {
            newGame(fen);
            if (timed) {
                searchTimed();
            } else {
                searchToDepth(3);
            }
            markBestMoveStale();
            const std::vector<Piece> before = placement();
            EXPECT_FALSE(chooseMove(game.setupSide, thinkingBudgets[game.setupSide]))
                << fen << " timed " << int(timed);
            EXPECT_TRUE(bestMoveIsStale()) << fen;
            EXPECT_TRUE(game.history.empty()) << fen;
            EXPECT_TRUE(placement() == before) << fen;
        }
    }
}

TEST(ChooseMove, LeavesTheGameStateAsItFoundIt) {
    newGame(Middlegame);
    searchToDepth(3);
    const std::vector<Piece> before = placement();
    Board board;
    std::memcpy(board, game.board, sizeof board);
    ASSERT_TRUE(chooseMove(White, thinkingBudgets[White]));
    EXPECT_TRUE(placement() == before);
    EXPECT_EQ(std::memcmp(board, game.board, sizeof board), 0);
    EXPECT_TRUE(game.history.empty());
    EXPECT_EQ(game.ply, 0);
    EXPECT_EQ(game.fiftyCounter, 100);
}
