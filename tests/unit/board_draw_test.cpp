// The draw rule's three parts: the fifty-move countdown, the repetition walk over the history with
// its give-up bound, and lack of mating material right after a capture.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/board/board.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// After each move, '1' when the position counts as drawn, else '0'.
std::string drawnAfterEachMove(const std::string& fen, const std::string& moves) {
    EXPECT_TRUE(setPosition(fen)) << fen;
    std::string verdicts;
    std::istringstream words(moves);
    for (std::string move; words >> move;) {
        playMove(move);
        verdicts += isDrawn() ? '1' : '0';
    }
    return verdicts;
}

constexpr const char* KingsOnly = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";

TEST(IsDrawn, FindsThreefoldRepetitionByWalkingTheHistory) {
    const struct {
        const char* what;
        const char* fen;
        const char* moves;
        const char* drawn;
    } rows[] = {
        // The start position stands on the board for the third time after the eighth move, and
        // every later position then has two earlier occurrences too.
        {"knights out and back", StartPosition,
         "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", "000000011111"},
        {"only one side back", StartPosition, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 b8c6",
         "00000000"},
        {"other knights out and back", StartPosition,
         "g1f3 g8f6 f3g1 f6g8 b1c3 b8c6 c3b1 c6b8 g1f3 g8f6 f3g1 f6g8", "000000010001"},
        // A king's round trip over three squares leaves an open displacement in the walk, so the
        // position is not found equal to the one before it, though it recurs.
        {"king triangles", KingsOnly, "e1e2 e8e7 e2d1 e7d8 d1e1 d8e8 e1e2 e8e7 e2d1 e7d8 d1e1 d8e8",
         "000000000000"},
        {"kings out and back", KingsOnly, "e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8", "00000001"},
        // The kings' walk of a game in which the engine once claimed a draw after the last move:
        // a piece's leftover entry cancelled against its later moves, emptying the lists though
        // the king stood on another square. No position here stands on the board a third time.
        {"kings walking round without repeating", "6k1/8/5K2/8/8/8/8/8 b - - 0 1",
         "g8f8 f6e5 f8e7 e5e4 e7f6 e4d5 f6g7 d5e6 g7g8 e6d7 g8g7 d7e6 g7h8 e6f6 h8g8 f6e7 g8h8 "
         "e7f6 h8g8 f6e6 g8h8 e6e5 h8g7 e5f5 g7h8 f5e5 h8g7 e5f5 g7f8 f5e6 f8g7 e6e5",
         "00000000000000000000000000000000"},
        // The set-up position has no history before it: it cannot count as an occurrence twice.
        {"set up after moves off the board", "4k3/8/8/8/8/8/8/4K3 w - - 40 60",
         "e1e2 e8e7 e2e1 e7e8", "0000"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(drawnAfterEachMove(row.fen, row.moves), row.drawn) << row.what;
}

// The walk follows only the moving pieces' squares, so it cannot see a capture. After the knight
// has taken on e5 and every piece has come home, the position matches the two earlier ones but for
// the lost knight; the walk must give up before it reaches back past the capture.
TEST(IsDrawn, RepetitionWalkGivesUpBeforeTheLastCapture) {
    const char* fen = "r6k/8/8/4n3/8/5N2/8/2K5 w - - 0 1";
    const char* beforeCapture = "c1d1 h8g8 d1c1 g8h8 ";
    const char* capture = "f3e5 ";
    const char* homeAgain = "h8g8 e5f3 a8a7 c1d1 g8h8 d1c1 a7a6 c1d2 a6a7 d2c1 a7a8";
    EXPECT_EQ(drawnAfterEachMove(fen, std::string(beforeCapture) + capture + homeAgain),
              "0000"
              "0"
              "00000000000");
    EXPECT_EQ(game.fiftyCounter, 89);
}

TEST(IsDrawn, CountsDownFiftyMoves) {
    const struct {
        const char* what;
        const char* fen;
        const char* moves;
        bool drawn;
    } rows[] = {
        {"clock at 100", "4k3/8/8/8/8/8/4P3/R3K3 w - - 100 80", "", true},
        {"clock beyond 100", "4k3/8/8/8/8/8/4P3/R3K3 w - - 250 80", "", true},
        {"clock at 99", "4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80", "", false},
        {"clock at 99, a rook move", "4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80", "a1a2", true},
        {"clock at 99, a pawn move", "4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80", "e2e3", false},
        {"clock at 99, a capture", "4k3/8/8/8/8/8/r3P3/R3K3 w - - 99 80", "a1a2", false},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(setUpAndPlay(row.fen, row.moves)) << row.fen;
        EXPECT_EQ(isDrawn(), row.drawn) << row.what;
    }
}

TEST(IsDrawn, SeesLackOfMatingMaterialRightAfterACapture) {
    const struct {
        const char* what;
        const char* fen;
        const char* move;
        bool drawn;
    } rows[] = {
        {"kings only", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", true},
        {"king and bishop", "4k3/8/8/8/8/8/1r6/2B1K3 w - - 0 1", "c1b2", true},
        {"king and knight", "4k3/8/8/8/8/8/1r6/3NK3 w - - 0 1", "d1b2", true},
        {"knight against knight", "4k3/8/8/8/8/2n5/1r6/3NK3 w - - 0 1", "d1b2", false},
        {"bishop against knight", "4k3/8/8/8/8/2n5/1r6/2B1K3 w - - 0 1", "c1b2", false},
        {"bishops on squares of one colour", "4k3/8/8/8/8/8/1r6/2B1K1b1 w - - 0 1", "c1b2", true},
        {"bishops on squares of both colours", "4k3/8/8/8/8/8/1r6/2B1K2b w - - 0 1", "c1b2", false},
        {"two bishops of one side on one colour", "4k3/8/8/8/8/8/1r6/B1B1K3 w - - 0 1", "c1b2",
         true},
        {"rook left", "4k3/8/8/8/8/8/1r6/1R2K3 w - - 0 1", "b1b2", false},
        {"pawn left", "4k3/8/8/8/8/4P3/1r6/2B1K3 w - - 0 1", "c1b2", false},
        {"queen left", "q3k3/8/8/8/8/8/1r6/2B1K3 w - - 0 1", "c1b2", false},
        {"no capture since the set-up", KingsOnly, "", false},
        {"last move no capture", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "c1b2", false},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(setUpAndPlay(row.fen, row.move)) << row.fen;
        EXPECT_EQ(isDrawn(), row.drawn) << row.what;
    }
}

}  // namespace
