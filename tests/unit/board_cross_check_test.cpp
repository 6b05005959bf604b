// The fast answers that the search and perft rely on agree with the full computation at every node
// of a few perft trees: the legality and check tests that know the move against the full check
// test, the mate test told whether the side is in check against a count of legal moves, and the
// kept piece-square sums against sums counted afresh.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data_files_test.h"
#include "engine/board/board.h"
#include "engine/data/data.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

constexpr PieceKind PromotionKinds[] = {Queen, Bishop, Knight, Rook};

struct Walk {
    uint64_t moves = 0;
    uint64_t disagreements = 0;
    std::string first;  // the first disagreement found

    void compare(bool fast, bool full, const char* what, const Piece& piece) {
        if (fast == full) return;
        if (disagreements++ == 0) {
            std::ostringstream text;
            text << what << ": fast " << fast << ", full " << full << ", piece kind " << piece.kind
                 << " to " << piece.rank << "," << piece.file << " at ply " << game.ply;
            first = text.str();
        }
    }
};

// The side's worth counted afresh, as the evaluation's sum was before it was kept.
int64_t countedWorth(Side side) {
    int64_t worth = 0;
    for (int32_t slot = game.sides[side].firstPiece; slot <= game.sides[side].lastPiece; ++slot) {
        worth += pieceSquareValue(game.pieces[slot]);
    }
    return worth;
}

bool worthIsKept() {
    return game.worth[White] == countedWorth(White) && game.worth[Black] == countedWorth(Black);
}

// Walks the legal move tree as perft does and compares the fast answers with the full ones after
// every move made.
void walk(Side side, int32_t depth, Walk& result) {
    if (depth <= 0) return;
    const bool inCheck = isInCheck(side);
    const bool noLegalMove = hasNoLegalMove(side, inCheck);
    int32_t legalMoves = 0;
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        for (startMoves(piece); piece.target() != NoSquare; nextMove(piece)) {
            makeMove(piece);
            ++result.moves;
            const bool attacked = isInCheck(side);
            result.compare(kingAttackedAfterMove(piece, inCheck), attacked, "own king attacked",
                           piece);
            if (!attacked) {
                ++legalMoves;
                const bool promotes = piece.kind == PromotedPawn;
                for (int32_t i = 0; i < (promotes ? 4 : 1); ++i) {
                    if (i > 0) makeMove(piece);
                    if (promotes) setPromotionKind(piece, PromotionKinds[i]);
                    result.compare(true, worthIsKept(), "kept worth", piece);
                    result.compare(givesCheck(piece), isInCheck(opponent(side)), "gives check",
                                   piece);
                    ++game.ply;
                    walk(opponent(side), depth - 1, result);
                    --game.ply;
                    if (i < 3 && promotes) takeBack(piece);
                }
            }
            takeBack(piece);
            result.compare(true, worthIsKept(), "worth after take-back", piece);
        }
    }
    if (noLegalMove != (legalMoves == 0) && result.disagreements++ == 0) {
        result.first = "no legal move: fast " + std::to_string(noLegalMove) + ", moves " +
                       std::to_string(legalMoves);
    }
}

struct WalkCase {
    const char* fen;
    int32_t depth;
};

const WalkCase WalkCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
     3},                                          // en passant from the text
    {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 4},  // a back-rank mate
    {"k7/8/1Q6/8/8/8/8/6K1 w - - 0 1", 4},        // stalemates and mates
};

}  // namespace

TEST(CrossCheck, FastAnswersAgreeWithFullOnesOnEveryNode) {
    // The shipped table, whose values differ by square, so that every slip in the sums shows.
    ASSERT_TRUE(loadShippedPieceValues());
    for (const WalkCase& c : WalkCases) {
        ASSERT_TRUE(setPosition(c.fen));
        ASSERT_TRUE(worthIsKept()) << c.fen;
        Walk result;
        walk(game.setupSide, c.depth, result);
        EXPECT_EQ(result.disagreements, 0u) << c.fen << ": " << result.first;
        EXPECT_GT(result.moves, 1000u) << c.fen;
        EXPECT_TRUE(game.history.empty());
    }
}
