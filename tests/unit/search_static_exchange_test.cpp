// The static exchange evaluation: a table of captures with what each wins or loses when both
// sides go on taking on the square, least valuable attacker first.
#include <gtest/gtest.h>

#include <string>

#include "engine/search/static_exchange.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// Each row drives two checks on the one shared game state: the exact value from staticExchange,
// then the yes-or-no answer of exchangeAtLeast on both sides of that value. The position must be
// set up before moveOf builds the move. A last test reuses the second row to compare the board
// before and after an evaluation.
struct ExchangeCase {
    const char* name;
    const char* fen;
    const char* from;
    const char* to;
    PieceKind promotion;
    // Net material for the side that moves. A promotion adds the new piece less the pawn, so e7d8
    // gives 500 + (900 - 100) - 900 = 400 once the king takes the queen.
    int32_t value;
};

// Values: pawn 100, knight 320, bishop 330, rook 500, queen 900.
const ExchangeCase Cases[] = {
    {"an undefended pawn", "1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - - 0 1", "e1", "e5", NoPiece,
     100},
    {"a pawn behind a row of attackers and defenders, the queens last",
     "1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", "d3", "e5", NoPiece, -220},
    {"a queen takes a pawn a pawn defends", "4k3/8/3p4/4p3/8/8/8/4QK2 w - - 0 1", "e1", "e5",
     NoPiece, -800},
    {"a bishop for a knight a pawn defends", "4k3/8/2p5/3n4/8/8/6B1/4K3 w - - 0 1", "g2", "d5",
     NoPiece, -10},
    {"doubled rooks on both sides, each seen through the one before it",
     "4r1k1/4r3/8/4p3/8/8/4R3/4R1K1 w - - 0 1", "e2", "e5", NoPiece, -400},
    {"a third attacker wins the defended pawn", "4r1k1/8/8/4p3/8/8/4R3/4R1K1 w - - 0 1", "e2", "e5",
     NoPiece, 100},
    {"en passant, the pawn taken beside the mover", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6",
     NoPiece, 100},
    {"a promotion that cannot be taken", "8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7", "e8", Queen, 800},
    {"a promotion taking a rook, the queen then lost to the king",
     "3rk3/4P3/8/8/8/8/8/K7 w - - 0 1", "e7", "d8", Queen, 400},
    {"the king takes an undefended pawn", "8/8/8/4p3/3K4/8/8/7k w - - 0 1", "d4", "e5", NoPiece,
     100},
    {"the king may not take a defended pawn", "8/8/3p4/4p3/3K4/8/8/7k w - - 0 1", "d4", "e5",
     NoPiece, 100 - 20000},
    {"a black pawn takes toward its own forward", "4k3/8/8/3p4/4N3/8/8/4K3 b - - 0 1", "d5", "e4",
     NoPiece, 320},
};

// Needs the position of c.fen on the board, because the slot is the index of the piece now
// standing on c.from.
Move moveOf(const ExchangeCase& c) { return {slotOf(pieceOn(c.from)), square(c.to), c.promotion}; }

TEST(StaticExchange, ValuesEachExchangeOfTheTable) {
    for (const ExchangeCase& c : Cases) {
        ASSERT_TRUE(setPosition(c.fen)) << c.name;
        EXPECT_EQ(staticExchange(moveOf(c)), c.value) << c.name;
    }
}

TEST(StaticExchange, ThresholdIsMetExactlyUpToTheValue) {
    for (const ExchangeCase& c : Cases) {
        ASSERT_TRUE(setPosition(c.fen)) << c.name;
        EXPECT_TRUE(exchangeAtLeast(moveOf(c), c.value)) << c.name;
        // One point more must fail: in the -220 row, -220 is met and -219 is not.
        EXPECT_FALSE(exchangeAtLeast(moveOf(c), c.value + 1)) << c.name;
    }
}

TEST(StaticExchange, LeavesTheBoardAsItWas) {
    ASSERT_TRUE(setPosition(Cases[1].fen));
    const uint64_t key = positionKey();
    // The result is dropped, as only the effect on the board matters here.
    staticExchange(moveOf(Cases[1]));
    EXPECT_EQ(positionKey(), key);
    EXPECT_EQ(pieceOn("d3").kind, Knight);
}

}  // namespace
