// The game state's invariant check, which the soak test and the fuzz targets rely on: it passes
// every state the rules produce, and names each kind of corruption it is there to catch.
#include <gtest/gtest.h>

#include <functional>

#include "engine/board/board.h"
#include "engine/board/invariants.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// Six pieces with all four castling rights: White's king on e1 closes slots 0 to 2, Black's on e8
// closes slots 3 to 5. The a- and h-files are open, so a rook can take the one facing it.
constexpr const char* Castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

TEST(BoardInvariants, HoldThroughMovesCapturesCastlingPromotionAndTakeBacks) {
    ASSERT_TRUE(setPosition(Castling));
    EXPECT_EQ(findBrokenInvariant(true), "");
    // Castling, a rook capture on a1, the castled rook's step to f8 and the king's capture of that
    // rook. The loop below therefore has a castling and two captures to undo.
    for (const char* move : {"e1g1", "a8a1", "f1f8", "e8f8"}) {
        playMove(move);
        EXPECT_EQ(findBrokenInvariant(true), "") << "after " << move;
    }
    while (!game.history.empty()) {
        // The newest record's after square holds the piece that moved last, which is true only
        // while moves come back in reverse order.
        takeBack(*pieceAt(game.history.back().after.square()));
        EXPECT_EQ(findBrokenInvariant(true), "") << game.history.size() << " moves left";
    }
    ASSERT_TRUE(setPosition("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"));
    playMove("b7b8n");
    EXPECT_EQ(findBrokenInvariant(true), "");
}

TEST(BoardInvariants, HoldAcrossANullMove) {
    ASSERT_TRUE(setPosition(Castling));
    playMove("a1b1");
    makeNullMove();
    EXPECT_EQ(findBrokenInvariant(true), "");
    // White moves twice running because Black passed. The move a1b1 cost only the queen-side
    // right, so castling on the king side is still open.
    playMove("e1g1");
    EXPECT_EQ(findBrokenInvariant(true), "");
    takeBack(*pieceAt(game.history.back().after.square()));
    takeBackNullMove();
    EXPECT_EQ(findBrokenInvariant(true), "");
}

TEST(BoardInvariants, AnUnplayablePositionNeedsNoKings) {
    EXPECT_FALSE(setPosition("8/8/8/8/8/8/8/8 w - - 0 1"));
    // The argument says whether the position must be playable: the empty board passes without that
    // demand and fails with it.
    EXPECT_EQ(findBrokenInvariant(false), "");
    EXPECT_NE(findBrokenInvariant(true), "");
}

struct Corruption {
    const char* name;
    std::function<void()> apply;
};

TEST(BoardInvariants, NameEachCorruption) {
    const Corruption corruptions[] = {
        {"a square left empty", [] { game.board[0][4] = nullptr; }},
        {"a second square for a piece", [] { game.board[3][3] = game.board[0][4]; }},
        {"a square referencing a captured piece", [] { game.board[0][7]->colour = NoSide; }},
        {"a piece beyond the ranges", [] { game.pieces[40] = pieceFromLetter('Q', 3, 3); }},
        {"a piece of the other side in a range", [] { game.pieces[0].colour = Black; }},
        {"Black's range not after White's", [] { game.sides[Black].firstPiece += 1; }},
        {"a king reference off the king", [] { game.sides[White].kingSquare = 0; }},
        {"a captured king", [] { game.pieces[game.sides[Black].lastPiece].colour = NoSide; }},
        {"a countdown above 100", [] { game.fiftyCounter = 101; }},
        {"a countdown out of step with the moves", [] { game.history[0].savedFifty = 99; }},
        {"a move of the wrong side", [] { game.history[0].before.colour = Black; }},
        {"a promotion still undecided", [] { game.history[0].after.kind = PromotedPawn; }},
        {"the last move's piece gone", [] { game.history.back().after.rank = 4; }},
        {"a right held without the rook", [] { game.sides[White].queenSideLimit = 1024; }},
        {"a limit below -1", [] { game.sides[Black].kingSideLimit = -2; }},
    };
    // Each row starts from a fresh position, so corruptions cannot add up. After the single move
    // a1b1, history[0] and history.back() are the same record, the countdown is 99 and the rook
    // has left a1. The check must pass before the corruption, or its complaint afterwards would
    // prove nothing.
    for (const Corruption& corruption : corruptions) {
        ASSERT_TRUE(setPosition(Castling));
        playMove("a1b1");
        ASSERT_EQ(findBrokenInvariant(true), "");
        corruption.apply();
        EXPECT_NE(findBrokenInvariant(true), "") << corruption.name;
    }
}

}  // namespace
