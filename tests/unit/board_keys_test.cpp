// Position keys: equal positions have equal keys whatever the moves that led to them, and the side
// to move, the castling rights and the en-passant square are part of the position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// The key after playing the coordinate moves from the position.
uint64_t keyAfter(const std::string& fen, const std::vector<std::string>& moves) {
    setPosition(fen);
    for (const std::string& move : moves) playMove(move);
    game.ply = static_cast<int32_t>(game.history.size());
    return positionKey();
}

uint64_t keyOf(const std::string& fen) { return keyAfter(fen, {}); }

}  // namespace

TEST(BoardKeys, AreEqualForEqualPositionsAndDifferOtherwise) {
    const uint64_t start = keyOf(StartPosition);
    EXPECT_EQ(keyAfter("normal", {"g1f3", "g8f6", "b1c3"}),
              keyAfter("normal", {"b1c3", "g8f6", "g1f3"}));
    EXPECT_EQ(keyAfter("normal", {"g1f3", "g8f6", "f3g1", "f6g8"}), start) << "back to the start";
    EXPECT_EQ(keyAfter("normal", {"e2e4", "e7e5", "g1f3"}),
              keyOf("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"));
    // The side to move.
    EXPECT_NE(keyOf("4k3/8/8/8/8/8/8/4K2R w - - 0 1"), keyOf("4k3/8/8/8/8/8/8/4K2R b - - 0 1"));
    // Castling rights, lost by a king's journey there and back as by the set-up.
    EXPECT_NE(keyOf("4k3/8/8/8/8/8/8/4K2R w K - 0 1"), keyOf("4k3/8/8/8/8/8/8/4K2R w - - 0 1"));
    EXPECT_EQ(keyAfter("4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"e1f1", "e8d8", "f1e1", "d8e8"}),
              keyOf("4k3/8/8/8/8/8/8/4K2R w - - 0 1"));
    // The en-passant square after a double step, as after a set-up that names it, where a pawn can
    // take en passant; with no pawn beside, or one pinned to its king, the position is the same
    // as without it.
    const char* const beside = "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1";
    const char* const besideWithSquare = "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1";
    EXPECT_EQ(keyAfter("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2e4"}), keyOf(besideWithSquare));
    EXPECT_NE(keyOf(besideWithSquare), keyOf(beside));
    EXPECT_EQ(keyAfter("normal", {"e2e4"}),
              keyOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
    EXPECT_EQ(keyOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
              keyOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
    EXPECT_EQ(keyAfter("8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1", {"e2e4"}),
              keyOf("8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1"))
        << "dxe3 would leave the king to the rook";
    // A promotion's kind.
    EXPECT_NE(keyAfter("8/P3k3/8/8/8/8/8/4K3 w - - 0 1", {"a7a8q"}),
              keyAfter("8/P3k3/8/8/8/8/8/4K3 w - - 0 1", {"a7a8n"}));
    EXPECT_EQ(keyAfter("8/P3k3/8/8/8/8/8/4K3 w - - 0 1", {"a7a8q"}),
              keyOf("Q7/4k3/8/8/8/8/8/4K3 b - - 0 1"));
}

TEST(BoardKeys, FollowMakingAndTakingBackAndRecallEveryPositionOfTheGame) {
    const std::vector<std::string> moves = {"e2e4", "d7d5", "e4d5", "g8f6", "f1b5", "c7c6",
                                            "d5c6", "d8d2", "b1d2", "b8c6", "e1g1", "c8g4"};
    setPosition(StartPosition);
    std::vector<uint64_t> keys;
    for (const std::string& move : moves) {
        game.ply = static_cast<int32_t>(game.history.size());
        keys.push_back(positionKey());
        playMove(move);
    }
    game.ply = static_cast<int32_t>(game.history.size());
    keys.push_back(positionKey());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(positionKeyAt(i), keys[i]) << "position " << i;
    // Taking every move back retraces the keys.
    for (std::size_t i = moves.size(); i-- > 0;) {
        takeBack(*pieceAt(game.history.back().after.square()));
        game.ply = static_cast<int32_t>(game.history.size());
        EXPECT_EQ(positionKey(), keys[i]) << "after taking back move " << i + 1;
    }
}

// Where the keys and the board's draw rule agree: the position after a double step that no pawn
// can take en passant stands three times, for both.
TEST(BoardKeys, FindTheRepetitionsThatTheDrawRuleFinds) {
    setUpAndPlay(StartPosition, "e2e4 g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1");
    EXPECT_TRUE(isDrawn());
    EXPECT_EQ(positionKeyAt(1), positionKey());
    EXPECT_EQ(positionKeyAt(5), positionKey());
}

// Where they differ: the draw rule compares the pieces' squares alone, so a king that went out and
// came back, losing its castling right, brings back a position that the keys, like the rules of
// chess, tell apart. The game's end and the classic search follow the draw rule; the full search
// follows the keys inside its tree.
TEST(BoardKeys, TellCastlingRightsApartWhereTheDrawRuleDoesNot) {
    setUpAndPlay("4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1f1 e8d8 f1e1 d8e8 e1f1 e8d8 f1e1 d8e8");
    EXPECT_TRUE(isDrawn()) << "the squares stood so three times";
    EXPECT_NE(positionKeyAt(0), positionKey()) << "the first time with the right to castle";
    EXPECT_EQ(positionKeyAt(4), positionKey());
}
