// The full search's move order: a capture that loses material by its exchange comes after every
// quiet move, and quiescence leaves it out.
#include <gtest/gtest.h>

#include <vector>

#include "engine/search/move_picker.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// The queen may take a knight for nothing or a pawn that a pawn defends.
constexpr const char* TwoCaptures = "4k3/8/3p4/4p3/1n6/8/8/4QK2 w - - 0 1";

std::vector<Move> pickedMoves(MovePicker& picker) {
    std::vector<Move> moves;
    for (Move move; nextPickedMove(picker, move);) moves.push_back(move);
    return moves;
}

Move queenTo(const char* target) { return {slotOf(pieceOn("e1")), square(target), NoPiece}; }

}  // namespace

TEST(MovePicker, OffersALosingCaptureAfterEveryQuietMove) {
    ASSERT_TRUE(setPosition(TwoCaptures));
    static MovePicker picker;
    const Move noKillers[2] = {{-1, NoSquare, NoPiece}, {-1, NoSquare, NoPiece}};
    static QuietHistory history{};
    startPicker(picker, White, nullptr, noKillers, history);
    const std::vector<Move> moves = pickedMoves(picker);
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves.front(), queenTo("b4"));
    EXPECT_EQ(moves.back(), queenTo("e5"));
}

TEST(MovePicker, QuiescenceLeavesOutALosingCapture) {
    ASSERT_TRUE(setPosition(TwoCaptures));
    static MovePicker picker;
    startCapturePicker(picker, White);
    EXPECT_EQ(pickedMoves(picker), std::vector<Move>{queenTo("b4")});
}
