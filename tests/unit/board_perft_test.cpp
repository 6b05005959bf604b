// Perft against published counts: the proof that generation, make, check test and take-back agree
// with the rules of chess in every corner (castling, en passant, promotion, pins, checks), walked
// both as the classic search walks the tree and as the full search does (its picker, with a table
// move and killers, and make-if-legal).
#include "bench/perft.h"

#include <gtest/gtest.h>

#include "engine/front/front.h"

using namespace tarn;

namespace {

// The depth counts half-moves, and nodes is the number of positions reached at exactly that depth.
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
    uint64_t nodes;
};

// One set-up with f6 as en-passant square is listed at depths 1 to 4 (31, 707, 21637, 524138), so
// the shallowest failing row tells how deep an error lies. In the row pinned on the rank, e5xd6
// would clear both pawns from between the rook on h5 and the king on a5, so that capture must not
// be counted.
const PerftCase PerftCases[] = {
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"CastlingAndPins", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4,
     4085603},
    {"EnPassantEndgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"DiscoveredChecks", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    // En-passant squares given by the position text, counted with Stockfish's "go perft".
    {"EnPassantFromSetUpWhite", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 4,
     524138},
    {"EnPassantFromSetUpWhiteOneMove",
     "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 1, 31},
    {"EnPassantFromSetUpWhiteTwoMoves",
     "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 2, 707},
    {"EnPassantFromSetUpWhiteThreeMoves",
     "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 3, 21637},
    {"EnPassantFromSetUpBesideAnotherPawn",
     "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", 4, 630536},
    {"EnPassantFromSetUpBlack", "rnbqkbnr/pppp1ppp/8/8/3Pp3/4P3/PPP2PPP/RNBQKBNR b KQkq d3 0 3", 4,
     912422},
    {"EnPassantFromSetUpTwoTakers", "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", 5, 19352},
    {"EnPassantFromSetUpPinnedOnTheRank", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", 5, 55203},
    {"EnPassantFromSetUpTakesTheCheckingPawn", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", 5, 17879},
    {"EnPassantFieldIgnoredWithoutThePawn",
     "rnbqkbnr/pp1ppppp/8/3P4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 2", 4, 397300},
    {"Middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4,
     3894594},
};

// GoogleTest finds this printer through the argument's namespace, so it has to stay in the same
// one as PerftCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const PerftCase& c, std::ostream* out) { *out << c.fen << " depth " << c.depth; }

class Perft : public testing::TestWithParam<std::tuple<PerftCase, PerftWalk>> {};

TEST_P(Perft, MatchesPublishedCount) {
    initFixedTables();
    const auto& [c, walk] = GetParam();
    ASSERT_TRUE(setUpGame(c.fen));
    EXPECT_EQ(perft(game.setupSide, c.depth, walk), c.nodes);
    EXPECT_TRUE(game.history.empty());
    EXPECT_EQ(game.ply, 0);
}

// The test's name: the row's, with the picker's walk marked.
std::string caseName(const testing::TestParamInfo<std::tuple<PerftCase, PerftWalk>>& info) {
    const bool picker = std::get<1>(info.param) == PerftWalk::Picker;
    return std::string(std::get<0>(info.param).name) + (picker ? "ThroughThePicker" : "");
}

INSTANTIATE_TEST_SUITE_P(PublishedPositions, Perft,
                         testing::Combine(testing::ValuesIn(PerftCases),
                                          testing::Values(PerftWalk::Generator, PerftWalk::Picker)),
                         caseName);

}  // namespace
