// The engine's turn: the only-move shortcut, the book walk and its weighting, the book switch, the
// played and announced move, and the turns that have no move to play.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/notation/notation.h"
#include "search_test_support.h"
#include "tests/support/legal_moves.h"

using namespace tarn;
using namespace tarn::test;

namespace {

BookNode node(const std::string& text, std::vector<BookNode> children = {}) {
    BookNode made;
    made.text = text;
    made.children = std::move(children);
    return made;
}

void setBook(std::vector<BookNode> firstMoves) {
    bookRoot = BookNode{};
    bookRoot.children = std::move(firstMoves);
}

// A move of the interface, read as the game commands read it.
void interfacePlays(const std::string& text) {
    game.ply = static_cast<int32_t>(game.history.size());
    ASSERT_TRUE(readMove(text, sideToMove(), playedMoves, bookPlyLimit)) << text;
}

struct Turn {
    bool played;
    std::string output;
};

Turn engineTurn() {
    game.ply = static_cast<int32_t>(game.history.size());
    CapturedOutput output;
    const bool played = takeEngineTurn(sideToMove());
    return {played, output.text()};
}

class EngineTurn : public testing::Test {
protected:
    void TearDown() override { bookRoot = BookNode{}; }
};

}  // namespace

TEST_F(EngineTurn, FindOnlyMove) {
    const struct {
        const char* name;
        const char* fen;
        bool only;
    } cases[] = {
        {"one king move", "7k/8/5K2/8/8/8/8/6R1 b - - 0 1", true},
        {"the only move is a promotion", "k7/8/1K6/4B3/8/8/1p6/8 b - - 0 1", false},
        {"many moves", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"several king moves", "7k/8/8/8/8/8/8/K7 b - - 0 1", false},
    };
    for (const auto& c : cases) {
        newGame(c.fen);
        EXPECT_EQ(findOnlyMove(game.setupSide), c.only) << c.name;
    }
    newGame(cases[0].fen);
    ASSERT_TRUE(findOnlyMove(Black));
    EXPECT_TRUE(bestMoveIs("h8", "h7"));
}

TEST_F(EngineTurn, PlaysAnOnlyMoveWithoutBookOrSearch) {
    newGame("7k/8/5K2/8/8/8/8/6R1 b - - 0 1");
    setBook({node("Kg8")});
    bookPlyLimit = 0;
    searchTimed();
    const uint64_t nodes = searchNodes;
    const Turn turn = engineTurn();
    EXPECT_TRUE(turn.played);
    EXPECT_EQ(turn.output, "move Kh7\n");
    EXPECT_EQ(searchNodes, nodes);
    EXPECT_EQ(playedMoves, std::vector<std::string>{"Kh7"});
    EXPECT_EQ(game.ply, 1);
}

TEST_F(EngineTurn, FollowsTheBookAlongThePlayedMoves) {
    // The book of the file format's example: after e4 e5 its only move is Nf3.
    setBook({node("e4", {node("e5", {node("Nf3")}), node("c5")}),
             node("d4", {node("", {node("c4")})})});
    newGame("normal");
    interfacePlays("e4");
    interfacePlays("e5");
    const uint64_t nodes = searchNodes;
    const Turn turn = engineTurn();
    EXPECT_TRUE(turn.played);
    EXPECT_EQ(turn.output, "move Nf3\n");
    EXPECT_EQ(searchNodes, nodes);
    EXPECT_EQ(playedMoves, (std::vector<std::string>{"e4", "e5", "Nf3"}));
    EXPECT_EQ(bookPlyLimit, 3);
    EXPECT_EQ(game.ply, 3);
}

TEST_F(EngineTurn, SearchesWhenTheBookHasNoReplyAndThenLeavesTheBook) {
    setBook({node("d4", {node("d5")})});
    newGame("normal");
    searchToDepth(1);
    interfacePlays("e4");
    Turn turn = engineTurn();
    ASSERT_TRUE(turn.played);
    EXPECT_EQ(turn.output.rfind("move ", 0), 0u) << turn.output;
    EXPECT_EQ(playedMoves.size(), 2u);
    EXPECT_LT(bookPlyLimit, game.ply);  // the book stays off for the rest of the game
}

TEST_F(EngineTurn, BookTextTheReaderRefusesFallsBackToTheSearch) {
    setBook({node("Qh5")});  // blocked by the pawn on e2
    newGame("normal");
    searchToDepth(1);
    const Turn turn = engineTurn();
    ASSERT_TRUE(turn.played);
    EXPECT_EQ(turn.output.rfind("Error (ambiguous move): Qh5\nmove ", 0), 0u) << turn.output;
    EXPECT_EQ(playedMoves.size(), 1u);
    EXPECT_EQ(game.history.size(), 1u);
}

TEST_F(EngineTurn, PlaysASearchedPromotionWithItsKind) {
    newGame("8/1P5k/8/8/8/8/8/7K w - - 0 1");
    searchToDepth(2);
    const Turn turn = engineTurn();
    ASSERT_TRUE(turn.played);
    EXPECT_EQ(turn.output, "move b8=Q\n");
    EXPECT_EQ(pieceOn("b8").kind, Queen);
    EXPECT_EQ(game.history.back().after.kind, Queen);
    EXPECT_EQ(playedMoves, std::vector<std::string>{"b8=Q"});
}

TEST_F(EngineTurn, SearchedMoveReplacesTextsLeftByUndo) {
    newGame("6k1/5ppp/8/8/8/8/q4PPP/1B2R1K1 w - - 0 1");
    searchToDepth(2);
    playedMoves = {"Bxa2", "h6", "Re8"};  // as after those moves and two take-backs
    const Turn turn = engineTurn();
    ASSERT_TRUE(turn.played);
    EXPECT_EQ(turn.output, "move Re8#\n");
    EXPECT_EQ(playedMoves, std::vector<std::string>{"Re8#"});
}

TEST_F(EngineTurn, DeclinesWhenThereIsNoMoveToPlay) {
    const char* positions[] = {
        "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",       // mated
        "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1",       // stalemated
        "4k3/8/8/8/8/8/8/QQQ1K3 w - - 100 80",  // drawn
    };
    for (const char* fen : positions) {
        for (int32_t depth : {0, 3}) {
            newGame(fen);
            searchToDepth(depth);
            markBestMoveStale();
            const Turn turn = engineTurn();
            EXPECT_FALSE(turn.played) << fen;
            EXPECT_EQ(turn.output, "") << fen;
            EXPECT_TRUE(game.history.empty()) << fen;
            EXPECT_TRUE(playedMoves.empty()) << fen;
        }
    }
}

TEST_F(EngineTurn, FixedDepthZeroStillMoves) {
    newGame("6k1/5ppp/8/8/8/8/q4PPP/1B2R1K1 w - - 0 1");
    searchToDepth(0);
    markBestMoveStale();
    EXPECT_EQ(engineTurn().output, "move Re8#\n");
}

TEST_F(EngineTurn, BookChoiceWeighsOnePlusTheRepliesKnown) {
    // Weights 1, 3 and 2 at the root; after B, weights 1 and 1.
    setBook({node("A"), node("B", {node("B1"), node("B2")}), node("C", {node("C1")})});
    constexpr int Choices = 600;
    std::map<std::string, int> chosen;
    seedRandom(1);
    for (int i = 0; i < Choices; ++i) {
        game.ply = 0;
        playedMoves.clear();
        const std::string* first = chooseBookMove();
        ASSERT_NE(first, nullptr);
        ++chosen[*first];

        game.ply = 1;
        playedMoves = {"B"};
        const std::string* reply = chooseBookMove();
        ASSERT_NE(reply, nullptr);
        ++chosen[*reply];
    }
    // Each text about its share of the choices, give or take far more than the spread of a fair
    // draw; nothing else is ever chosen.
    const std::pair<const char*, int> shares[] = {
        {"A", Choices / 6},  {"B", Choices / 2},  {"C", Choices / 3},
        {"B1", Choices / 2}, {"B2", Choices / 2},
    };
    for (const auto& [text, share] : shares) {
        EXPECT_GT(chosen[text], share - 60) << text;
        EXPECT_LT(chosen[text], share + 60) << text;
    }
    EXPECT_EQ(chosen.size(), 5u);
    game.ply = 2;
    playedMoves = {"B", "B1"};  // a node without replies
    EXPECT_EQ(chooseBookMove(), nullptr);
    game.ply = 1;
    playedMoves = {"D"};  // a move the book does not know
    EXPECT_EQ(chooseBookMove(), nullptr);
    playedMoves = {"B ", "B1"};  // compared byte for byte
    EXPECT_EQ(chooseBookMove(), nullptr);
}

TEST_F(EngineTurn, BookNeverChoosesAFillerNode) {
    // Fillers stand where the book's indentation skips a level; their subtrees hang below them.
    setBook(
        {node("", {node("e4")}), node("d4", {node("", {node("c4")})}),
         node("e4", {node("", {node("Nf3"), node("Nc3")}), node("e5"), node("", {node("d3")})})});
    std::map<std::string, int> chosen;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        seedRandom(seed);
        for (const std::vector<std::string>& moves : {std::vector<std::string>{}, {"e4"}}) {
            game.ply = static_cast<int32_t>(moves.size());
            playedMoves = moves;
            const std::string* reply = chooseBookMove();
            ASSERT_NE(reply, nullptr) << "seed " << seed;
            ++chosen[(moves.empty() ? "" : moves[0] + " ") + *reply];
        }
    }
    // Only the real moves, each of them sometimes: d4 and e4 at the root, e5 after e4.
    EXPECT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen["d4"] + chosen["e4"], 200);
    EXPECT_GT(chosen["d4"], 0);
    EXPECT_GT(chosen["e4"], 0);
    EXPECT_EQ(chosen["e4 e5"], 200);
}

TEST_F(EngineTurn, SearchesWhenTheBookKnowsOnlyFillers) {
    // The book of the file format's example: after d4 it holds only a filler node.
    setBook({node("e4", {node("e5", {node("Nf3")}), node("c5")}),
             node("d4", {node("", {node("c4")})})});
    newGame("normal");
    searchToDepth(1);
    interfacePlays("d4");
    game.ply = 1;
    EXPECT_EQ(chooseBookMove(), nullptr);
    const Turn turn = engineTurn();
    ASSERT_TRUE(turn.played);
    EXPECT_EQ(turn.output.rfind("move ", 0), 0u) << turn.output;
    EXPECT_EQ(turn.output.find("Error"), std::string::npos) << turn.output;
    EXPECT_EQ(playedMoves.size(), 2u);
    EXPECT_LT(bookPlyLimit, game.ply);
}

namespace {

// A legal move of the side, picked by a small generator of the test's own so that the defence is
// the same in every run.
void playRandomLegalMove(Side side, uint32_t& state) {
    const std::vector<test::LegalMove> candidates = test::legalMovesOf(side);
    ASSERT_FALSE(candidates.empty());
    state = state * 1103515245u + 12345u;
    const test::LegalMove chosen = candidates[(state >> 16) % candidates.size()];
    game.ply = static_cast<int32_t>(game.history.size());
    moveTo(game.pieces[chosen.slot], chosen.target);
    playedMoves.push_back(writeMove(side));
}

}  // namespace

TEST_F(EngineTurn, MatesTheBareKingAfterWinningItsLastPiece) {
    // White takes the last black piece itself; the bare king's replies capture nothing.
    for (uint32_t defence = 1; defence <= 4; ++defence) {
        newGame("k7/8/8/8/8/8/1q6/KR6 w - - 0 1");
        searchToDepth(4);
        seedRandom(defence);
        uint32_t state = defence;
        ASSERT_TRUE(engineTurn().played);
        ASSERT_NE(game.history.back().capturedRef, nullptr) << "defence " << defence;
        int32_t moves = 1;
        while (!hasNoLegalMove(Black) && !isDrawn() && moves < 50) {
            playRandomLegalMove(Black, state);
            ASSERT_TRUE(engineTurn().played);
            EXPECT_EQ(loneKingMode.on, 1);
            EXPECT_EQ(loneKingMode.strongSide, White);
            ++moves;
        }
        EXPECT_TRUE(hasNoLegalMove(Black) && isInCheck(Black))
            << "defence " << defence << ": no mate";
        EXPECT_LE(moves, 20) << "defence " << defence;
    }
}
