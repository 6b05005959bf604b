// Game end: the one result line for mate, stalemate and each kind of draw, or none while the game
// goes on.
#include <gtest/gtest.h>

#include <string>

#include "engine/front/front.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// Each row sets up a position, plays its moves, and compares everything checkGameEnd writes with
// one expected string, which is empty while the game goes on. The side passed in is the one to
// move after those moves: after d8h4 that is White, who is mated, so the line reads 0-1.
TEST(CheckGameEnd, WritesOneResultLineOrNothing) {
    // Two rows have no legal move and a clock of 100; they expect the mate or stalemate line, so
    // that result must come before the draw.
    const struct {
        const char* what;
        const char* fen;
        const char* moves;
        const char* output;
    } rows[] = {
        {"fool's mate", StartPosition, "f2f3 e7e5 g2g4 d8h4", "0-1 {Black mates}\n"},
        {"scholar's mate", StartPosition, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7",
         "1-0 {White mates}\n"},
        {"stalemate", "7k/5Q2/8/6K1/8/8/8/8 w - - 0 1", "g5g6", "1/2-1/2 {Stalemate}\n"},
        {"stalemate with the countdown run out", "7k/5Q2/6K1/8/8/8/8/8 b - - 100 80", "",
         "1/2-1/2 {Stalemate}\n"},
        {"mate with the countdown run out", "7k/6Q1/6K1/8/8/8/8/8 b - - 100 80", "",
         "1-0 {White mates}\n"},
        {"countdown run out", "4k3/8/8/8/8/8/8/R3K3 w - - 100 80", "", "1/2-1/2 {Draw}\n"},
        {"lone kings after a capture", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2",
         "1/2-1/2 {Draw}\n"},
        {"check, not mate", StartPosition, "e2e4 f7f6 d1h5", ""},
        {"game goes on", StartPosition, "e2e4", ""},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(setUpAndPlay(row.fen, row.moves)) << row.fen;
        // Capturing starts after the moves, so output from playing them cannot enter the
        // comparison.
        CapturedOutput output;
        checkGameEnd(sideToMove());
        EXPECT_EQ(output.text(), row.output) << row.what;
    }
}

}  // namespace
