// The move writer: the texts of every kind of move, with origin hints only where a rival that could
// legally make the same move calls for them, and the game state left as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/notation/notation.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// What the writer must leave as it found it. Generator fields of pieces other than the mover may
// change (the legality probes and the mate test move them); the history must be identical.
struct Position {
    // One entry per slot of game.pieces, in slot order, so a piece that ends up in another slot
    // counts as a change.
    std::vector<Square> squares;
    std::vector<int32_t> kindsAndColours;
    // The pointers held by the board's 64 squares. They catch a board that refers to the wrong
    // piece although the pieces' own fields are right.
    std::vector<const Piece*> board;
    std::vector<std::string> history;
    int32_t fifty;
    int32_t ply;

    // Target square and step are generator fields. They are compared only for the piece copies in
    // the history, where nothing may change, and left out for the live pieces.
    static std::string describe(const Piece& p) {
        std::ostringstream text;
        text << p.kind << ' ' << p.colour << ' ' << p.rank << ' ' << p.file << ' ' << p.targetRank
             << ' ' << p.targetFile << ' ' << p.step;
        return text.str();
    }

    static Position take() {
        // The initialisers follow the order of the members: four empty lists, then the fifty-move
        // counter and the ply. Reordering the fields means reordering this line.
        Position p{{}, {}, {}, {}, game.fiftyCounter, game.ply};
        for (const Piece& piece : game.pieces) {
            p.squares.push_back(piece.square());
            p.kindsAndColours.push_back(piece.kind * 10 + piece.colour);
        }
        // Each rank is an array of eight pointers, so rank and rank + 8 bound its squares.
        for (auto& rank : game.board) p.board.insert(p.board.end(), rank, rank + 8);
        for (const HistoryEntry& e : game.history) {
            // The captured piece's pointer is written as its slot number, or -1 when the move took
            // nothing, which keeps the text readable and comparable.
            p.history.push_back(describe(e.before) + " / " + describe(e.after) + " / " +
                                describe(e.captured) + " / " +
                                std::to_string(e.capturedRef ? e.capturedRef - game.pieces : -1) +
                                " / " + std::to_string(e.savedFifty));
        }
        return p;
    }
    bool operator==(const Position&) const = default;
};

// The hint rows follow one rule. A rival on the same file calls for the rank, any other rival for
// the file, and rivals on both lines for both: from e4, with queens on h4 and e1, the move is
// Qe4h1. A rival that cannot legally go there is ignored, so the knight pinned on e3 leaves Nd5
// bare. Pawn captures carry the origin file even without a rival, as in exd5.
TEST(WriteMove, WritesTheLastMoveInAlgebraicNotation) {
    const struct {
        const char* what;
        const char* fen;
        const char* moves;  // the text of the last one is checked
        const char* text;
    } rows[] = {
        {"pawn step", StartPosition, "e2e4", "e4"},
        {"knight move", StartPosition, "g1f3", "Nf3"},
        {"black piece, upper-case letter", StartPosition, "e2e4 g8f6", "Nf6"},
        // Origin hints.
        {"rival elsewhere: file", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
        {"rival on the same rank: file", "4k3/8/8/8/8/8/K7/R6R w - - 0 1", "h1f1", "Rhf1"},
        {"rival on the same file: rank", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        {"rivals on the file and elsewhere: rank", "8/8/1k6/8/7Q/8/8/K2Q3Q w - - 0 1", "h4e1",
         "Q4e1"},
        {"rivals on the file and the rank: both", "1k6/8/8/8/4Q2Q/8/K7/4Q3 w - - 0 1", "e4h1",
         "Qe4h1"},
        {"pinned rival does not count", "4r2k/8/8/8/8/2N1N3/8/4K3 w - - 0 1", "c3d5", "Nd5"},
        {"unpinned rival counts", "r6k/8/8/8/8/2N1N3/8/4K3 w - - 0 1", "c3d5", "Ncd5"},
        {"blocked rival does not count", "4k3/8/8/8/8/8/8/R2QK2R w - - 0 1", "h1f1", "Rf1"},
        // Captures.
        {"piece capture", "4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "f3e5", "Nxe5"},
        {"piece capture with hint", "4k3/8/8/8/8/5N2/3n4/1N2K3 w - - 0 1", "b1d2", "Nbxd2"},
        {"pawn capture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
        {"pawn capture, another pawn could too", "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "c4d5",
         "cxd5"},
        {"en passant", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5 e5d6", "exd6"},
        {"black en passant", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4 d4e3", "dxe3"},
        // Promotions.
        {"promotion", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8q", "e8=Q"},
        {"under-promotion", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8r", "e8=R"},
        {"promotion with capture", "4r2k/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7e8n", "dxe8=N"},
        {"promotion with check", "7k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q+"},
        {"black promotion", "4k3/8/8/8/8/8/p7/2K5 b - - 0 1", "a2a1b", "a1=B"},
        // Castling.
        {"king side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"queen side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
        {"black queen side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
        {"castling with check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
        {"king step", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", "Kf1"},
        // Check and mate marks.
        {"check", StartPosition, "e2e4 f7f6 d1h5", "Qh5+"},
        {"mate", StartPosition, "f2f3 e7e5 g2g4 d8h4", "Qh4#"},
        {"mate by capture", StartPosition, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", "Qxf7#"},
        {"stalemate: no mark", "7k/5Q2/8/6K1/8/8/8/8 w - - 0 1", "g5g6", "Kg6"},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(setPosition(row.fen)) << row.what;
        std::istringstream moves(row.moves);
        // All the moves are played, but only the last is written; the earlier ones build up what
        // it needs, such as the double step before an en passant capture.
        for (std::string move; moves >> move;) playMove(move);
        // Taken after the moves and right before the call, so that only writeMove can account for
        // a difference.
        const Position before = Position::take();
        // The move is already on the board and the turn has passed on, so the side that made it is
        // the opponent of the side to move.
        EXPECT_EQ(writeMove(opponent(sideToMove())), row.text) << row.what;
        EXPECT_TRUE(Position::take() == before) << row.what << ": game state changed";
    }
}

// The arguments are rank, then file, both counted from 0. Only the middle case can tell them
// apart: swapped, (3, 4) would give d5, while the two corners read the same either way.
TEST(SquareName, WritesFileLetterThenRankDigit) {
    EXPECT_EQ(squareName(0, 0), "a1");
    EXPECT_EQ(squareName(3, 4), "e4");
    EXPECT_EQ(squareName(7, 7), "h8");
}

}  // namespace
