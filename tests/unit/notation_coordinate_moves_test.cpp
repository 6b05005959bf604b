// Moves in coordinate form: which texts the strict reader takes and refuses, and that every legal
// move, each promotion kind apart, is written as a text that reads back as the same move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/notation/notation.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// Both sides hold both castling rights and nothing stands between kings and rooks, so e1g1 and
// e1c1 are legal at once. The rook shuffle a1a2 a8a7 a2a1 a7a8 restores this same board with
// White's queen's side right gone, which isolates the right as the reason for refusal.
constexpr const char* Castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// The pawn on a7 can step to a8 or take the knight on b8, so one board serves both ways of
// promoting.
constexpr const char* Promotions = "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1";

// One row: the moves, separated by blanks and possibly empty, are played from the position before
// the text is read, and legal is the answer expected of the reader.
struct ReadCase {
    const char* name;
    const char* fen;
    const char* moves;  // played first
    const char* text;
    bool legal;
};

// Many refused rows differ from an accepted one in a single respect. For en passant, e5d6 is legal
// right after d7d5 but refused once g1f3 a6a5 have been played. In the castling rows, a rook on e2
// gives check, while one on f2 attacks f1, the square the king must cross.
const ReadCase ReadCases[] = {
    {"a pawn's step", StartPosition, "", "e2e4", true},
    {"a knight's jump", StartPosition, "", "g1f3", true},
    {"a move of the side not to move", StartPosition, "", "e7e5", false},
    {"a square no piece of the side stands on", StartPosition, "", "e3e4", false},
    {"a move the piece cannot make", StartPosition, "", "e2e5", false},
    {"algebraic text", StartPosition, "", "e4", false},
    {"a capital letter", StartPosition, "", "E2E4", false},
    {"a square off the board", StartPosition, "", "e2e9", false},
    {"a blank inside", StartPosition, "", "e2 e4", false},
    {"a character too many", StartPosition, "", "e2e4q1", false},
    {"nothing", StartPosition, "", "", false},
    {"the null move", StartPosition, "", "0000", false},
    {"castling on the king's side", Castling, "", "e1g1", true},
    {"castling on the queen's side", Castling, "", "e1c1", true},
    {"castling without the right", Castling, "a1a2 a8a7 a2a1 a7a8", "e1c1", false},
    {"castling as the king taking its rook", Castling, "", "e1h1", false},
    {"castling out of check", "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "", "e1g1", false},
    {"castling through an attacked square", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "", "e1g1",
     false},
    {"taking the piece that gives check", "4k3/8/8/8/8/8/4r3/4KB2 w - - 0 1", "", "f1e2", true},
    {"a move that leaves the king in check", "4k3/8/8/8/8/8/4r3/4K1N1 w - - 0 1", "", "g1f3",
     false},
    {"a pinned piece leaving its line", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "", "e2d3", false},
    {"en passant", StartPosition, "e2e4 a7a6 e4e5 d7d5", "e5d6", true},
    {"en passant a move too late", StartPosition, "e2e4 a7a6 e4e5 d7d5 g1f3 a6a5", "e5d6", false},
    {"a promotion to a queen", Promotions, "", "a7a8q", true},
    {"a promotion to a rook", Promotions, "", "a7a8r", true},
    {"a promotion to a bishop", Promotions, "", "a7a8b", true},
    {"a promotion to a knight", Promotions, "", "a7a8n", true},
    {"a promotion by a capture", Promotions, "", "a7b8n", true},
    {"a promotion without its letter", Promotions, "", "a7a8", false},
    {"a promotion to a king", Promotions, "", "a7a8k", false},
    {"a promotion to a pawn", Promotions, "", "a7a8p", false},
    {"a promotion letter in capitals", Promotions, "", "a7a8Q", false},
    {"a promotion letter where nothing promotes", Promotions, "", "e1e2q", false},
};

class CoordinateMoveReading : public ::testing::TestWithParam<ReadCase> {};

// Reading must neither print nor play: the output stays empty even for a refused text, and the
// history keeps its length. An accepted move is also written back, which must give the same text,
// promotion letter included.
TEST_P(CoordinateMoveReading, TakesExactlyTheLegalMoves) {
    const ReadCase& c = GetParam();
    ASSERT_TRUE(setUpAndPlay(c.fen, c.moves));
    // Ply has to agree with the moves already played before the reader runs; after e2e4 a7a6 e4e5
    // d7d5 it is 4.
    game.ply = static_cast<int32_t>(game.history.size());
    const std::size_t movesBefore = game.history.size();
    Move move;
    const CapturedOutput output;
    EXPECT_EQ(readCoordinateMove(c.text, sideToMove(), move), c.legal);
    EXPECT_EQ(output.text(), "");
    EXPECT_EQ(game.history.size(), movesBefore);
    // A refused text yields no move worth writing back, so the comparison is limited to the legal
    // rows.
    if (c.legal) {
        EXPECT_EQ(writeCoordinateMove(move), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoordinateMoveReading, ::testing::ValuesIn(ReadCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, so blanks and apostrophes are
                             // dropped: "a pawn's step" becomes "apawnsstep". Two row names must
                             // therefore differ in more than punctuation.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// Every legal move of the side to move, each promotion kind apart.
std::vector<Move> legalMoves() {
    std::vector<Move> moves;
    const Side side = sideToMove();
    const SideState& range = game.sides[side];
    // The side's slots run from firstPiece to lastPiece inclusive. A slot whose piece does not
    // carry the side's colour is passed over.
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        // The piece itself holds the state of the walk: startMoves sets its first target, nextMove
        // steps to the next one, and the rank of NoSquare marks the end.
        for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
            // The walk can offer targets that expose the king, such as a step by a pinned piece,
            // so those are filtered out here.
            if (leavesKingAttacked(piece, piece.target())) continue;
            // One target on the promotion rank stands for four moves. In the last position below,
            // the pawn on d7 taking on c8 is listed as queen, rook, bishop and knight.
            if (piece.kind == Pawn && piece.targetRank == range.promotionRank) {
                for (PieceKind kind : {Queen, Rook, Bishop, Knight})
                    moves.push_back({slot, piece.target(), kind});
            } else {
                moves.push_back({slot, piece.target(), NoPiece});
            }
        }
    }
    return moves;
}

// Writes each listed move and reads the text back. Reading plays nothing, so the list made from a
// position stays valid for the whole inner loop.
TEST(CoordinateMoves, EveryLegalMoveReadsBackAsItself) {
    const char* positions[] = {
        StartPosition,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    for (const char* fen : positions) {
        ASSERT_TRUE(setPosition(fen)) << fen;
        for (const Move& move : legalMoves()) {
            game.ply = static_cast<int32_t>(game.history.size());
            const std::string text = writeCoordinateMove(move);
            // A fresh move for each text, so a result left from the previous one cannot pass for a
            // correct reading.
            Move read;
            ASSERT_TRUE(readCoordinateMove(text, sideToMove(), read)) << fen << ' ' << text;
            EXPECT_EQ(read.pieceIndex, move.pieceIndex) << text;
            EXPECT_EQ(read.target, move.target) << text;
            // Piece and target are equal for all four promotions of a pawn on one square; the kind
            // alone tells them apart.
            EXPECT_EQ(read.promotion, move.promotion) << text;
        }
    }
}

// The text must be recovered from the history once the board has changed: castling as the king's
// two squares, a promotion with its letter, and en passant with the square the pawn lands on, d6,
// not d5 where the taken pawn stood.
TEST(CoordinateMoves, TheLastMoveIsWrittenFromTheHistory) {
    ASSERT_TRUE(setUpAndPlay(Castling, "e1c1"));
    EXPECT_EQ(writeLastCoordinateMove(), "e1c1");
    ASSERT_TRUE(setUpAndPlay(Promotions, "a7b8n"));
    EXPECT_EQ(writeLastCoordinateMove(), "a7b8n");
    ASSERT_TRUE(setUpAndPlay(StartPosition, "e2e4 a7a6 e4e5 d7d5 e5d6"));
    EXPECT_EQ(writeLastCoordinateMove(), "e5d6");
}

}  // namespace
