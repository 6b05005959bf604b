// The move reader: which move each kind of text stands for, the one-line refusals that change
// nothing, the list of played moves after a take-back and replay, and the book limit.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// The reader's answer together with everything it printed, so that a test can check both that a
// refusal happened and what it said.
struct Reading {
    bool played;
    std::string output;
};

// Reads the text for the side to move as the game commands do: ply at the number of moves
// played.
Reading read(const std::string& text) {
    game.ply = static_cast<int32_t>(game.history.size());
    // Capturing starts before the call, so the line of a refusal ends up in the result.
    CapturedOutput output;
    const bool played = readMove(text, sideToMove(), playedMoves, bookPlyLimit);
    return {played, output.text()};
}

// A new game from the position, and the texts read one after another.
void startGame(const std::string& fen, const std::string& texts = "") {
    // A failed ASSERT in a helper leaves the helper, not the test that called it; the failure is
    // still recorded.
    ASSERT_TRUE(setPosition(fen)) << fen;
    std::istringstream words(texts);
    // The opening moves go through the reader under test, which fills the history and the list of
    // played moves just as a game would.
    for (std::string text; words >> text;) ASSERT_TRUE(read(text).played) << text;
}

// Takes back the last move as "undo" does; the played moves stay listed.
void undo() {
    // At least one move must be in the history. The moved piece is found on the square where its
    // last move ended, and that piece is what takeBack needs.
    const HistoryEntry& last = game.history.back();
    takeBack(*pieceAt(last.after.square()));
}

// The squares, kinds and colours of all pieces, and the history's moves.
std::string describePosition() {
    // Pieces are listed in slot order, so a piece that changed slots would show up as well as one
    // that changed squares. Ply, castling rights and the book limit are not part of the text.
    std::string text;
    for (const Piece& p : game.pieces) {
        text +=
            std::to_string(p.kind) + std::to_string(p.colour) + squareName(p.rank, p.file) + ' ';
    }
    for (const HistoryEntry& e : game.history) {
        text +=
            squareName(e.before.rank, e.before.file) + squareName(e.after.rank, e.after.file) + ' ';
    }
    return text;
}

// Either side can castle both ways from here; rows that need a right to be lost first move a king
// or a rook away and back.
constexpr const char* Castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

// The recorded text is the engine's own notation for the move, not the text typed: Ng1-f3 is
// listed as Nf3, and Ne5 onto a pawn as Nxe5. Castling is recognised by counting marks, the letter
// o in either case or a zero, which is why "foo" castles on the king's side. A lower-case
// promotion letter is skipped, so e7e8n still makes a queen.
TEST(ReadMove, PlaysTheOneMoveTheTextStandsFor) {
    const struct {
        const char* what;
        const char* fen;
        const char* before;  // texts read first
        const char* text;
        const char* recorded;  // the move played, in the engine's notation
    } rows[] = {
        {"pawn step", StartPosition, "", "e4", "e4"},
        {"coordinates", StartPosition, "", "e2e4", "e4"},
        {"black reply", StartPosition, "e4", "e5", "e5"},
        {"knight", StartPosition, "", "Nf3", "Nf3"},
        {"knight in coordinates", StartPosition, "", "g1f3", "Nf3"},
        {"knight with both squares", StartPosition, "", "Ng1-f3", "Nf3"},
        {"marks skipped", StartPosition, "", "Nf3!?", "Nf3"},
        {"origin file", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "", "Nbd2", "Nbd2"},
        {"origin rank", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "", "R1a3", "R1a3"},
        {"capture", "4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "", "Nxe5", "Nxe5"},
        {"capture without mark", "4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "", "Ne5", "Nxe5"},
        {"pawn capture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "", "exd5", "exd5"},
        {"en passant", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d5", "exd6", "exd6"},
        {"en passant suffix", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d5", "exd6ep", "exd6"},
        {"pawn preferred to a knight", "4k3/8/8/8/8/4P3/5N2/4K3 w - - 0 1", "", "e4", "e4"},
        // The knight was a pawn and keeps the pawn's slot, ahead of the pawn on d5.
        {"pawn preferred to a piece in an earlier slot", "7k/4P3/8/3P4/8/8/8/4K3 w - - 0 1",
         "e8=N Kh7", "d6", "d6"},
        {"check mark", StartPosition, "e4 f6", "Qh5+", "Qh5+"},
        {"mate mark", StartPosition, "f3 e5 g4", "Qh4#", "Qh4#"},
        // Promotions.
        {"promotion to a queen by default", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "", "e8", "e8=Q"},
        {"promotion to a knight", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "", "e8=N", "e8=N"},
        {"lower-case q skipped", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "", "e7e8q", "e8=Q"},
        {"lower-case n skipped", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "", "e7e8n", "e8=Q"},
        {"promotion with capture", "4r2k/3P4/8/8/8/8/8/4K3 w - - 0 1", "", "dxe8=R", "dxe8=R+"},
        {"promotion letter without promotion", StartPosition, "", "e4=N", "e4"},
        // Castling.
        {"king side", Castling, "", "O-O", "O-O"},
        {"king side with zeros", Castling, "", "0-0", "O-O"},
        {"king side in lower case", Castling, "", "o-o", "O-O"},
        {"king side with check mark", Castling, "", "O-O+", "O-O"},
        {"queen side", Castling, "", "O-O-O", "O-O-O"},
        {"black queen side", Castling, "Kf1", "O-O-O", "O-O-O"},
        {"king's coordinates", Castling, "", "e1g1", "O-O"},
        {"any text with two castling marks", Castling, "", "foo", "O-O"},
    };
    for (const auto& row : rows) {
        startGame(row.fen, row.before);
        const Reading reading = read(row.text);
        EXPECT_TRUE(reading.played) << row.what;
        // A move that is played prints nothing; the error lines belong to refusals.
        EXPECT_EQ(reading.output, "") << row.what;
        // The list must have one text for each move in the history, or its last entry would not
        // describe the move just played.
        ASSERT_EQ(playedMoves.size(), game.history.size()) << row.what;
        EXPECT_EQ(playedMoves.back(), row.recorded) << row.what;
        const Piece& after = game.history.back().after;
        // The board and the history must agree on the kind after the move: for e8=N, both the
        // piece on e8 and the history entry have to be a knight.
        EXPECT_EQ(pieceAt(after.square())->kind, after.kind) << row.what;
    }
}

// The reply depends on how far the text can be understood. With no file letter or rank digit, as
// in "xyz", or with four castling marks, the command is unknown. With a part of a square but no
// complete destination, as in "e2e" or "e9", it is not legal now. With a destination or a castling
// that fits no legal move, or more than one, it is ambiguous; e2e5 fits none and Nf3 with two
// knights fits two.
TEST(ReadMove, RefusesWithOneLineAndChangesNothing) {
    const struct {
        const char* what;
        const char* fen;
        const char* before;
        // These two are strings and not plain pointers because the long row builds its 5000
        // letters at run time.
        std::string text;
        std::string reply;
    } rows[] = {
        {"no square", StartPosition, "", "xyz", "Error (unknown command): xyz"},
        {"empty text", StartPosition, "", "", "Error (unknown command): "},
        {"piece letter only", StartPosition, "", "N", "Error (unknown command): N"},
        {"four castling marks", Castling, "", "O-O-O-O", "Error (unknown command): O-O-O-O"},
        {"long text", StartPosition, "", std::string(5000, 'z'),
         "Error (unknown command): " + std::string(5000, 'z')},
        {"file letter only", StartPosition, "", "a", "Error (command not legal now): a"},
        {"rank digit only", StartPosition, "", "4", "Error (command not legal now): 4"},
        {"rank off the board", StartPosition, "", "e9", "Error (command not legal now): e9"},
        {"destination without rank", StartPosition, "", "e2e",
         "Error (command not legal now): e2e"},
        {"illegal move", StartPosition, "", "e2e5", "Error (ambiguous move): e2e5"},
        {"no piece can go there", StartPosition, "", "Nf6", "Error (ambiguous move): Nf6"},
        {"opponent's piece", StartPosition, "", "e7e5", "Error (ambiguous move): e7e5"},
        {"two knights", "4k3/8/8/8/8/8/3N4/4K1N1 w - - 0 1", "", "Nf3",
         "Error (ambiguous move): Nf3"},
        {"two pawns", "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "", "d5",
         "Error (ambiguous move): d5"},
        {"pinned piece", "4r2k/8/8/8/8/4N3/8/4K3 w - - 0 1", "", "Nd5",
         "Error (ambiguous move): Nd5"},
        {"check not answered", StartPosition, "e4 f6 Qh5+", "a6", "Error (ambiguous move): a6"},
        {"b of e7e8b is a file letter", "8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "", "e7e8b",
         "Error (ambiguous move): e7e8b"},
        {"en passant a move too late", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d5 Ke2 Ke7", "exd6",
         "Error (ambiguous move): exd6"},
        // The second place of the ambiguity reply: the castling move itself is refused.
        {"no castling right", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "", "O-O",
         "Error (ambiguous move): O-O"},
        {"right lost by a king move", Castling, "Kf1 Kd8 Ke1 Ke8", "O-O",
         "Error (ambiguous move): O-O"},
        {"right lost by a rook move", Castling, "Rh2 Rh7 Rh1 Rh8", "O-O",
         "Error (ambiguous move): O-O"},
        {"passing through check", "1k3r2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "", "O-O",
         "Error (ambiguous move): O-O"},
        {"castling out of check", "1k2r3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "", "O-O-O",
         "Error (ambiguous move): O-O-O"},
        {"queen side square beside the rook taken", "r3k2r/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "",
         "O-O-O", "Error (ambiguous move): O-O-O"},
        {"two castling marks, castling illegal", StartPosition, "", "foo",
         "Error (ambiguous move): foo"},
        // Only the king may make a castling move: a rook on the king's square may not stand in.
        {"rook on the king's square", "7k/8/8/8/8/8/8/K3R3 w - - 0 1", "", "O-O",
         "Error (ambiguous move): O-O"},
    };
    for (const auto& row : rows) {
        startGame(row.fen, row.before);
        // Set after the opening moves, because reading them moves the limit too. No row plays more
        // than four moves first, so a move played by mistake would pull 7 down to the length of
        // the game, at most 5, and be noticed.
        bookPlyLimit = 7;
        // Copies taken before the reading, for comparison with the state after it.
        const std::vector<std::string> moves = playedMoves;
        const std::string position = describePosition();
        const Reading reading = read(row.text);
        EXPECT_FALSE(reading.played) << row.what;
        // The whole output is compared, so a second line or a missing line end fails as well.
        EXPECT_EQ(reading.output, row.reply + "\n") << row.what;
        EXPECT_EQ(describePosition(), position) << row.what;
        EXPECT_EQ(playedMoves, moves) << row.what;
        EXPECT_EQ(bookPlyLimit, 7) << row.what;
    }
}

TEST(ReadMove, KeepsThePlayedMovesAfterTakeBackWhenTheSameMoveIsReplayed) {
    using Texts = std::vector<std::string>;
    // After two take-backs the history holds just e4 while the list still has three texts. The
    // next move read is compared with the text at its own place in that list.
    startGame(StartPosition, "e4 e5 Nf3");
    undo();
    undo();
    EXPECT_EQ(playedMoves, (Texts{"e4", "e5", "Nf3"}));

    // The comparison uses the engine's notation, so e7e5 counts as the listed e5. The list is left
    // whole, and Nf3 stays in it although it has not been replayed.
    ASSERT_TRUE(read("e7e5").played);
    EXPECT_EQ(playedMoves, (Texts{"e4", "e5", "Nf3"})) << "same move replayed";
    // Nc3 differs from the Nf3 in third place and takes it over.
    ASSERT_TRUE(read("Nc3").played);
    EXPECT_EQ(playedMoves, (Texts{"e4", "e5", "Nc3"})) << "another move replaces the rest";

    // Back to one move played, with e4 e5 Nc3 listed. Reading d5 then replaces e5 and drops Nc3,
    // since that text followed a move no longer in the game.
    undo();
    undo();
    ASSERT_TRUE(read("d5").played);
    EXPECT_EQ(playedMoves, (Texts{"e4", "d5"})) << "another move cuts the list";
}

// A limit that has reached the current ply follows the game to the new number of moves; a smaller
// one is left alone. At ply 2, limits 2 and 9 both become 3, while 1 stays 1, so a book once left
// is not entered again by playing on.
TEST(ReadMove, KeepsTheBookLimitInStepWithTheGame) {
    const struct {
        const char* what;
        int32_t limit;
        int32_t afterTwoMoves;  // the limit once the third move is read
    } rows[] = {
        {"book followed", 2, 3},
        {"limit beyond the game", 9, 3},
        {"book left earlier", 1, 1},
        {"book off", -1, -1},
    };
    for (const auto& row : rows) {
        startGame(StartPosition, "e4 e5");
        // Set by hand after e4 e5, as reading those two moves adjusts the limit itself.
        bookPlyLimit = row.limit;
        ASSERT_TRUE(read("Nf3").played) << row.what;
        EXPECT_EQ(bookPlyLimit, row.afterTwoMoves) << row.what;
    }
    // The last row left the limit at -1, and a limit below the ply does not move. Reaching 1 after
    // e4 therefore shows that setting up a new position turned the book on again.
    startGame(StartPosition);
    ASSERT_TRUE(read("e4").played);
    EXPECT_EQ(bookPlyLimit, 1) << "new game";
}

}  // namespace
