// The board and its rules where perft cannot see: the order of the piece array, the set-up's
// reading and its playability verdict, the generator's order, the en-passant square's lifetime,
// castling limits, and exact restoration by take-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/board/board.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// The limit of a castling right that the set-up grants and no move has lost.
constexpr int32_t Held = CastlingRightHeld;

// File 0 is 'a' and rank 0 is '1', so rank 5, file 3 gives "d6".
std::string name(Square s) {
    return {static_cast<char>('a' + s.file), static_cast<char>('1' + s.rank)};
}

std::string describe(const Piece& piece) {
    // An empty slot is recognised by its kind before its colour and kind serve as indexes into the
    // letter table.
    if (piece.kind == NoPiece) return "-";
    return std::string(1, game.pieceLetters[piece.colour][piece.kind]) + name(piece.square());
}

// The pieces of slots first to last, as letter and square ("Pe2 Pd2 ...").
std::string slots(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) {
        if (!text.empty()) text += ' ';
        text += describe(game.pieces[i]);
    }
    return text;
}

// Runs the generator as the search would: startMoves sets the first target, nextMove steps on, and
// NoSquare ends the list. The piece's own target and step fields carry the progress, so the walk
// changes the piece and leaves its target at NoSquare. The targets are not yet tested for leaving
// the king attacked.
std::vector<std::string> targetsOf(Piece& piece) {
    std::vector<std::string> targets;
    for (startMoves(piece); piece.target() != NoSquare; nextMove(piece))
        targets.push_back(name(piece.target()));
    return targets;
}

// Everything a move and its take-back must leave as it was.
struct Snapshot {
    // Whole copies, so the generator's fields, such as target and step, are compared along with
    // kind, colour and square.
    std::vector<Piece> pieces;
    // Pointers rather than pieces: a square must refer to the very same slot again, not merely to
    // an equal piece.
    std::vector<const Piece*> board;
    // Only the number of records is kept, so a difference inside an older record would not show
    // here.
    size_t historySize;
    int32_t fifty;
    int32_t ply;
    CastlingLimits limits;

    static Snapshot take() {
        // Copies every slot, not just the two sides' ranges, so a stray write into an unused slot
        // shows up as a difference.
        Snapshot s{std::vector<Piece>(game.pieces, game.pieces + PieceSlots),
                   {},
                   game.history.size(),
                   game.fiftyCounter,
                   game.ply,
                   {game.sides[White].kingSideLimit, game.sides[White].queenSideLimit,
                    game.sides[Black].kingSideLimit, game.sides[Black].queenSideLimit}};
        for (auto& rank : game.board) s.board.insert(s.board.end(), rank, rank + 8);
        return s;
    }
    // Compares all members, the moving piece's target included. A test that sets a target by hand
    // must do so before it takes the first snapshot, or the two would differ for that reason
    // alone.
    bool operator==(const Snapshot&) const = default;
};

TEST(ArrangePieces, OrdersTheStartPositionForTheSearch) {
    ASSERT_TRUE(setPosition("normal"));
    // Pawns come first, from the centre files outwards (e, d, f, c, g, b, h, a), then knights,
    // bishops, queen, rooks and the king. Black's slots follow White's without a gap and in the
    // same order of files.
    EXPECT_EQ(slots(0, 15), "Pe2 Pd2 Pf2 Pc2 Pg2 Pb2 Ph2 Pa2 Ng1 Nb1 Bf1 Bc1 Qd1 Ra1 Rh1 Ke1");
    EXPECT_EQ(slots(16, 31), "pe7 pd7 pf7 pc7 pg7 pb7 ph7 pa7 ng8 nb8 bf8 bc8 qd8 ra8 rh8 ke8");
    for (int i = 32; i < PieceSlots; ++i) EXPECT_EQ(game.pieces[i].kind, NoPiece) << i;
    EXPECT_EQ(game.sides[White].firstPiece, 0);
    // The king fills the last slot of its side's range.
    EXPECT_EQ(game.sides[White].lastPiece, 15);
    EXPECT_EQ(game.sides[Black].firstPiece, 16);
    EXPECT_EQ(game.sides[Black].lastPiece, 31);
    EXPECT_EQ(kingSquare(White), square("e1"));
    EXPECT_EQ(kingSquare(Black), square("e8"));
    for (const SideState& side : game.sides) {
        EXPECT_EQ(side.kingSideLimit, CastlingRightHeld);
        EXPECT_EQ(side.queenSideLimit, CastlingRightHeld);
    }
    // The counter runs down from 100 half-moves, so a clock of 0 in the text gives 100.
    EXPECT_EQ(game.fiftyCounter, 100);
    EXPECT_EQ(game.setupSide, White);
}

TEST(ArrangePieces, KeepsPawnsOfOneFileInTextOrderAndKingLast) {
    ASSERT_TRUE(setPosition("4k3/8/8/8/2P5/2P5/N7/R3KB2 w - - 0 1"));
    // The text lists rank 4 before rank 3, so of the two pawns on the c-file the one on c4 comes
    // first.
    EXPECT_EQ(slots(0, 5), "Pc4 Pc3 Na2 Bf1 Ra1 Ke1");
}

TEST(SetUpPosition, ReplacesTheWholePreviousPosition) {
    ASSERT_TRUE(setPosition("normal"));
    // Three pieces replace thirty-two, so slots 3 to 31 must be emptied and Black's range must
    // move from 16 down to 2. The clock of 12 leaves 100 - 12 = 88, and a "-" in the rights field
    // turns every limit to -1.
    ASSERT_TRUE(setPosition("8/8/8/4k3/8/8/4P3/4K3 b - - 12 40"));
    EXPECT_EQ(game.setupSide, Black);
    EXPECT_EQ(game.fiftyCounter, 88);
    EXPECT_EQ(slots(0, 2), "Pe2 Ke1 ke5");
    EXPECT_EQ(game.sides[White].lastPiece, 1);
    EXPECT_EQ(game.sides[Black].firstPiece, 2);
    EXPECT_EQ(game.sides[Black].lastPiece, 2);
    for (int i = 3; i < PieceSlots; ++i) EXPECT_EQ(game.pieces[i].kind, NoPiece) << i;
    for (const SideState& side : game.sides) {
        EXPECT_EQ(side.kingSideLimit, -1);
        EXPECT_EQ(side.queenSideLimit, -1);
    }
}

TEST(SetUpPosition, ReadsItsFieldsLeniently) {
    const struct {
        const char* fen;
        Side side;
        int32_t limits[4];  // White king side, White queen side, Black king side, Black queen side
        // This is 100 minus the clock and may fall below zero: a clock of 150 gives -50. A clock
        // too large for the number type counts as 1000000.
        int32_t fifty;
    } rows[] = {
        {"normal", White, {Held, Held, Held, Held}, 100},
        {"Normal", White, {Held, Held, Held, Held}, 100},
        {"NORMAL", White, {Held, Held, Held, Held}, 100},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 3 9", Black, {Held, -1, -1, Held}, 97},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", White, {-1, -1, -1, -1}, 100},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq e3 150 1", White, {Held, Held, Held, Held}, -50},
        {"r3k2r/8/8/8/8/8/8/R3K2R", White, {-1, -1, -1, -1}, 100},  // fields missing
        {"r3k2r/8/8/8/8/8/8/R3K2R  w KQkq",
         White,
         {-1, -1, -1, -1},
         100},  // two blanks skip a field
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 99999999999999999999 1",
         White,
         {Held, Held, Held, Held},
         100 - 1000000},
    };
    // A missing field takes its default: White to move, no rights, clock 0. In the row with two
    // blanks the empty field is read as the side, "w" as the rights and "KQkq" as the en-passant
    // square, which leaves White to move without any right.
    for (const auto& row : rows) {
        ASSERT_TRUE(setPosition(row.fen)) << row.fen;
        EXPECT_EQ(game.setupSide, row.side) << row.fen;
        EXPECT_EQ(game.sides[White].kingSideLimit, row.limits[0]) << row.fen;
        EXPECT_EQ(game.sides[White].queenSideLimit, row.limits[1]) << row.fen;
        EXPECT_EQ(game.sides[Black].kingSideLimit, row.limits[2]) << row.fen;
        EXPECT_EQ(game.sides[Black].queenSideLimit, row.limits[3]) << row.fen;
        EXPECT_EQ(game.fiftyCounter, row.fifty) << row.fen;
        EXPECT_EQ(game.ply, 0);
        // This holds for the row naming e3 too: with White to move, no double step of Black's can
        // have passed a square on the third rank.
        EXPECT_EQ(enPassantSquare(), NoSquare) << row.fen;
    }
}

TEST(SetUpPosition, SkipsUnknownCharactersInThePlacement) {
    // After "4K3" the last rank is full; the characters x, 9, - and 0 add no piece and do not
    // spoil the verdict.
    ASSERT_TRUE(setPosition("4k3/8/8/8/8/8/8/4K3x9-0 w - - 0 1"));
    EXPECT_EQ(slots(0, 1), "Ke1 ke8");
}

TEST(SetUpPosition, ReportsUnplayablePositionsWithoutWritingOutsideTheBoard) {
    const struct {
        const char* what;
        std::string fen;
    } rows[] = {
        {"no kings", "8/8/8/8/8/8/8/8 w - - 0 1"},
        {"empty text", ""},
        {"no black king", "8/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"two white kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1"},
        {"side not to move in check", "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1"},
        {"more than eight ranks", "4k3/8/8/8/8/8/8/4K3/P7/p7 w - - 0 1"},
        {"rank longer than eight files", "4k3/8/8/8/8/8/8/4K3PP w - - 0 1"},
        {"digits past the last file", "4k3/8/8/8/8/8/8/4K38P w - - 0 1"},
        {"sixty-four pieces",
         "kqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/KQQQQQQQ w - - 0 1"},
        {"far too long", std::string(5000, '/') + std::string(5000, 'K') + std::string(5000, '8')},
    };
    for (const auto& row : rows) {
        // The set-up reports failure by its result but still fills the game state, so the piece
        // range must stay within MaxPieces even for sixty-four pieces or a text of 15000
        // characters.
        EXPECT_FALSE(setPosition(row.fen)) << row.what;
        EXPECT_LE(game.sides[Black].lastPiece, MaxPieces - 1) << row.what;
    }
    // This is the placement of the row "side not to move in check" with the turn changed: the rook
    // on e2 attacks the king on e8, which is allowed only when Black is to move.
    EXPECT_TRUE(setPosition("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1"))
        << "side to move in check is playable";
}

TEST(SetUpPosition, DropsCastlingRightsWithoutKingAndRookAtHome) {
    const struct {
        const char* fen;
        // In the order White king side, White queen side, Black king side, Black queen side. A
        // missing rook costs one right and a displaced king both; the rook must also be of the
        // right colour, as the White rook on h8 shows.
        int32_t limits[4];
    } rows[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {Held, Held, Held, Held}},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", {-1, -1, Held, Held}},     // White king off e1
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", {-1, Held, Held, Held}},  // rook off h1
        {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {Held, Held, Held, -1}},  // rook off a8
        {"r3k2n/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {Held, Held, -1, Held}},   // knight on h8
        {"r3k2R/8/8/8/8/8/8/R3K3 b KQkq - 0 1", {-1, Held, -1, Held}},      // White rook on h8
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(setPosition(row.fen)) << row.fen;
        EXPECT_EQ(game.sides[White].kingSideLimit, row.limits[0]) << row.fen;
        EXPECT_EQ(game.sides[White].queenSideLimit, row.limits[1]) << row.fen;
        EXPECT_EQ(game.sides[Black].kingSideLimit, row.limits[2]) << row.fen;
        EXPECT_EQ(game.sides[Black].queenSideLimit, row.limits[3]) << row.fen;
    }
}

TEST(MoveGeneration, OffersEachPiecesMovesInPatternOrder) {
    const struct {
        const char* fen;
        const char* piece;
        // Compared as a list, so the order counts. A pawn tries its captures first, towards the
        // h-file and then the a-file, then the single and the double step. A king's castling
        // target follows directly on the square it passes: g1 after f1, c1 after d1. For Black the
        // ranks are mirrored but not the files, so the king on e8 starts with f7 as the one on e1
        // does with f2.
        std::vector<std::string> targets;
    } rows[] = {
        {"4k3/8/8/8/4p3/3p1p2/4P3/4K3 w - - 0 1", "e2", {"f3", "d3", "e3"}},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2", {}},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", {"e3", "e4"}},
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", "a1", {"b1", "c1", "d1"}},
        {"4k3/8/8/8/8/8/8/R2nK3 w - - 0 1",
         "a1",
         {"a2", "a3", "a4", "a5", "a6", "a7", "a8", "b1", "c1", "d1"}},
        {"N3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a8", {"b6", "c7"}},
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "a1", {"b3", "c2"}},
        {"3qk3/8/8/8/8/8/8/4K3 b - - 0 1",
         "d8",
         {"d7", "d6", "d5", "d4", "d3", "d2", "d1", "e7", "f6", "g5", "h4", "c7", "b6", "a5", "c8",
          "b8", "a8"}},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", {"f2", "e2", "d2", "f1", "g1", "d1", "c1"}},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "e1", {"f2", "e2", "d2", "f1", "d1"}},
        {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", "e1", {"f2", "e2", "d2", "f1", "d1"}},
        {"4k3/8/8/8/8/8/8/R3K2R b KQ - 0 1", "e8", {"f7", "e7", "d7", "f8", "d8"}},
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "e1", {"f2", "e2", "d2", "f1", "d1"}},  // in check
        {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1",
         "e1",
         {"f2", "e2", "d2", "f1", "d1", "c1"}},  // f1 attacked
        // The arrival square is left to the caller's legality test.
        {"4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", "e1", {"f2", "e2", "d2", "f1", "g1", "d1", "c1"}},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
         "h1",
         {"h2", "h3", "h4", "h5", "h6", "h7", "h8", "g1", "f1"}},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(setPosition(row.fen)) << row.fen;
        EXPECT_EQ(targetsOf(pieceOn(row.piece)), row.targets) << row.fen << " " << row.piece;
    }
}

TEST(EnPassant, TheSquareLivesForOneMoveAndThePawnIsRestored) {
    ASSERT_TRUE(setPosition("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1"));
    EXPECT_EQ(enPassantSquare(), NoSquare);
    // The reference stays good through moves and captures, because a piece keeps its slot in the
    // array while its square changes.
    Piece& whitePawn = pieceOn("e2");
    moveTo(whitePawn, square("e4"));
    EXPECT_EQ(enPassantSquare(), square("e3"));
    Piece& blackPawn = pieceOn("d4");
    EXPECT_TRUE(canReach(blackPawn, square("e3")));
    // A pawn reaches a diagonal square only to capture, and c3 is neither occupied nor the
    // en-passant square.
    EXPECT_FALSE(canReach(blackPawn, square("c3")));

    blackPawn.targetRank = 2;  // e3: the take-back restores the target the move was made with
    blackPawn.targetFile = 4;
    const Snapshot before = Snapshot::take();
    makeMove(blackPawn);
    // The captured pawn stood on e4, not on the arrival square e3. It keeps its slot and only
    // loses its colour, the board square is cleared, and the record points to the slot so that the
    // take-back can revive it.
    EXPECT_EQ(whitePawn.colour, NoSide);
    EXPECT_EQ(pieceAt(square("e4")), nullptr);
    EXPECT_EQ(game.history.back().capturedRef, &whitePawn);
    EXPECT_EQ(game.fiftyCounter, 100);
    takeBack(blackPawn);
    EXPECT_EQ(Snapshot::take(), before);
    EXPECT_EQ(pieceAt(square("e4")), &whitePawn);

    // Any other move ends the chance: the last move is now a king's step and no longer the double
    // step, although both pawns still stand side by side.
    moveTo(pieceOn("e8"), square("e7"));
    EXPECT_EQ(enPassantSquare(), NoSquare);
    EXPECT_FALSE(canReach(blackPawn, square("e3")));
}

TEST(SetUpPosition, KeepsTheEnPassantFieldOnlyWhenADoubleStepCouldHaveLedThere) {
    const struct {
        const char* what;
        const char* fen;
        // For d6 to be kept, White must be to move, a black pawn must stand on d5, and both d6 and
        // d7 must be empty, as they are just after d7-d5. Whether a white pawn can take there
        // makes no difference to the square.
        Square expected;
    } rows[] = {
        {"white to capture", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         square("f6")},
        {"black to capture", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", square("d3")},
        {"kept without a pawn that can take", "4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", square("d6")},
        {"none", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", NoSquare},
        {"the wrong side to move", "4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", NoSquare},
        {"a rank the double step never passes", "4k3/8/8/3pP3/8/8/8/4K3 w - d5 0 1", NoSquare},
        {"no pawn beyond the square", "4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", NoSquare},
        {"the mover's own pawn beyond it", "4k3/8/8/3PP3/8/8/8/4K3 w - d6 0 1", NoSquare},
        {"another piece beyond it", "4k3/8/8/3nP3/8/8/8/4K3 w - d6 0 1", NoSquare},
        {"the square occupied", "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", NoSquare},
        {"the square behind occupied", "4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 1", NoSquare},
        {"a file without a rank", "4k3/8/8/3pP3/8/8/8/4K3 w - d 0 1", NoSquare},
        {"a rank without a file", "4k3/8/8/3pP3/8/8/8/4K3 w - 6 0 1", NoSquare},
        {"off the board", "4k3/8/8/3pP3/8/8/8/4K3 w - i6 0 1", NoSquare},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(setPosition(row.fen)) << row.what;
        EXPECT_EQ(enPassantSquare(), row.expected) << row.what;
    }
}

TEST(EnPassant, TheSetUpSquareHoldsUntilTheFirstMove) {
    ASSERT_TRUE(setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
    Piece& whitePawn = pieceOn("e5");
    Piece& blackPawn = pieceOn("d5");
    EXPECT_TRUE(canReach(whitePawn, square("d6")));
    // The en-passant capture takes its place among the captures, ahead of the step straight on.
    EXPECT_EQ(targetsOf(whitePawn), (std::vector<std::string>{"d6", "e6"}));

    whitePawn.targetRank = 5;  // d6: the take-back restores the target the move was made with
    whitePawn.targetFile = 3;
    const Snapshot before = Snapshot::take();
    makeMove(whitePawn);
    EXPECT_EQ(blackPawn.colour, NoSide);
    EXPECT_EQ(pieceAt(square("d5")), nullptr);
    takeBack(whitePawn);
    EXPECT_EQ(Snapshot::take(), before);
    EXPECT_EQ(enPassantSquare(), square("d6"));  // back at the set-up position

    // One move by each side makes it White's turn again with both pawns unmoved. Only the history
    // tells this position from the set-up, and the square from the text counts no longer.
    moveTo(pieceOn("e1"), square("e2"));
    moveTo(pieceOn("e8"), square("e7"));
    EXPECT_EQ(enPassantSquare(), NoSquare);
    EXPECT_FALSE(canReach(whitePawn, square("d6")));
}

TEST(Castling, MovesTheRookAndTakeBackReturnsBoth) {
    ASSERT_TRUE(setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    Piece& king = pieceOn("e1");
    Piece& rook = pieceOn("h1");
    // Gives the rook a target and a step of its own, so that the checks below would notice
    // castling or its take-back disturbing the rook's place in the generator.
    startMoves(rook);
    const Piece rookBefore = rook;
    king.targetRank = 0;
    king.targetFile = 6;
    const Snapshot before = Snapshot::take();
    makeMove(king);
    EXPECT_EQ(pieceAt(square("f1")), &rook);
    EXPECT_EQ(pieceAt(square("h1")), nullptr);
    EXPECT_EQ(rook.targetRank, rookBefore.targetRank);
    EXPECT_EQ(rook.step, rookBefore.step);
    // Castling lowers both limits to the current ply, here 0. A limit is the last ply at which the
    // right may still be used.
    EXPECT_EQ(game.sides[White].kingSideLimit, 0);
    EXPECT_EQ(game.sides[White].queenSideLimit, 0);
    takeBack(king);
    EXPECT_EQ(Snapshot::take(), before);
    EXPECT_EQ(rook, rookBefore);

    Piece& blackKing = pieceOn("e8");
    // Covers Black's back rank and the queen side, where the rook goes from a8 to d8.
    moveTo(blackKing, square("c8"));
    EXPECT_EQ(pieceAt(square("d8"))->kind, Rook);
    takeBack(blackKing);
    EXPECT_EQ(pieceAt(square("a8"))->kind, Rook);
}

TEST(CastlingLimits, MovesLowerThemAndTheirTakeBackRestoresThem) {
    ASSERT_TRUE(setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    // Set by hand, since making a move does not advance the ply. A value other than 0 shows that
    // the limits take the ply at which the move is made.
    game.ply = 5;
    Piece& rook = pieceOn("h1");
    moveTo(rook, square("h8"));  // leaves h1 and takes Black's rook on h8
    EXPECT_EQ(game.sides[White].kingSideLimit, 5);
    EXPECT_EQ(game.sides[White].queenSideLimit, CastlingRightHeld);
    EXPECT_EQ(game.sides[Black].kingSideLimit, 5);
    EXPECT_EQ(game.sides[Black].queenSideLimit, CastlingRightHeld);
    ++game.ply;
    Piece& blackKing = pieceOn("e8");
    // The king's move touches both Black rights, but a limit is only ever lowered: the queen side
    // drops from held to 6, while the king side stays at the 5 it got when the rook on h8 was
    // taken.
    moveTo(blackKing, square("d8"));
    EXPECT_EQ(game.sides[Black].queenSideLimit, 6);
    takeBack(blackKing);
    EXPECT_EQ(game.sides[Black].queenSideLimit, CastlingRightHeld);
    EXPECT_EQ(game.sides[Black].kingSideLimit, 5) << "lost by a move still on the line";
    // The ply goes back first, so that each take-back runs at the same ply as its move.
    --game.ply;
    takeBack(rook);
    for (Side side : {White, Black}) {
        EXPECT_EQ(game.sides[side].kingSideLimit, CastlingRightHeld);
        EXPECT_EQ(game.sides[side].queenSideLimit, CastlingRightHeld);
    }

    Piece& queenRook = pieceOn("a1");
    // Leaving a1 and arriving on a8 each cost a queen-side right, so one move lowers a limit of
    // either side.
    moveTo(queenRook, square("a8"));
    EXPECT_EQ(game.sides[Black].queenSideLimit, 5);
    EXPECT_EQ(game.sides[White].queenSideLimit, 5);
}

// The trial moves of the castling test and of the legal-move test lower the limits one ply
// further on; taking them back restores them, so castling stays possible two plies on.
TEST(CastlingLimits, TrialMovesLeaveTheRightsForLaterPlies) {
    ASSERT_TRUE(setPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    Piece& king = pieceOn("e1");
    EXPECT_TRUE(canReach(king, square("g1")));  // tries e1-f1 one ply on
    // Both sides are asked whatever the turn, so trial moves of both kings and all rooks have been
    // made and undone before the rights are used below.
    EXPECT_FALSE(hasNoLegalMove(White));
    EXPECT_FALSE(hasNoLegalMove(Black));
    const Snapshot before = Snapshot::take();
    Piece& whiteRook = pieceOn("a1");
    // Lowers White's queen-side limit to 0, and the move to b8 at ply 1 lowers Black's to 1. At
    // ply 2 both are spent, while the two king-side rights remain.
    moveTo(whiteRook, square("a2"));
    game.ply = 1;
    Piece& blackRook = pieceOn("a8");
    moveTo(blackRook, square("b8"));
    game.ply = 2;
    EXPECT_TRUE(canReach(king, square("g1"))) << "White's king-side right two plies on";
    EXPECT_FALSE(canReach(king, square("c1")));
    EXPECT_TRUE(canReach(pieceOn("e8"), square("g8")));
    game.ply = 1;
    takeBack(blackRook);
    game.ply = 0;
    takeBack(whiteRook);
    EXPECT_EQ(Snapshot::take().limits, before.limits);
}

TEST(CastlingLimits, ARightLapsesPastItsHeldLimit) {
    ASSERT_TRUE(setPosition("4k3/8/8/8/8/8/8/4K2R w K - 0 1"));
    Piece& king = pieceOn("e1");
    game.ply = CastlingRightHeld;
    // The limit itself still allows castling; only a ply beyond it does not.
    EXPECT_TRUE(canReach(king, square("g1")));
    game.ply = CastlingRightHeld + 1;
    EXPECT_FALSE(canReach(king, square("g1")));
}

TEST(CanReach, AttacksFollowTheMovementRules) {
    ASSERT_TRUE(setPosition("4k3/8/8/3p4/3K4/8/8/8 w - - 0 1"));
    EXPECT_FALSE(isInCheck(White)) << "a pawn does not attack straight ahead";
    ASSERT_TRUE(setPosition("4k3/8/8/3p4/4K3/8/8/8 w - - 0 1"));
    EXPECT_TRUE(isInCheck(White)) << "a pawn attacks diagonally forward";

    ASSERT_TRUE(setPosition("4k3/8/8/8/8/8/8/R3K2r w Q - 0 1"));
    Piece& rook = pieceOn("h1");
    Piece& king = pieceOn("e1");
    EXPECT_TRUE(isInCheck(White));
    EXPECT_FALSE(canReach(king, square("c1"))) << "no castling out of check";
    // White's own king stands between a1 and h1, so moveTo evidently carries out the move without
    // testing its path. The test needs only the capture it makes.
    moveTo(pieceOn("a1"), square("h1"));  // captures the checking rook
    EXPECT_EQ(rook.colour, NoSide);
    // The reference still names a slot holding the rook's old data; the lost colour alone marks it
    // as gone.
    EXPECT_FALSE(canReach(rook, square("h8"))) << "a captured piece reaches nothing";
}

// The attack test (the move reader's path) and the generator (the search's) agree on castling.
TEST(CanReach, CastlingNeedsAFreeAndSafePath) {
    const struct {
        const char* fen;
        const char* target;
        bool allowed;
    } rows[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "g1", true},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "c1", true},
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", "g1", false},   // f1 occupied
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "c1", false},   // b1 occupied
        {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "g1", false},  // passing square attacked
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "g1", false},  // in check
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "c1", false},
        {"4k3/8/8/8/8/8/r7/R3K2R w KQ - 0 1", "g1", true},
        {"5r2/4k3/8/8/8/8/8/R3K2R w KQ - 0 1", "g1", false},  // passing square attacked
        {"3r4/4k3/8/8/8/8/8/R3K2R w KQ - 0 1", "c1", false},
        {"1r6/4k3/8/8/8/8/8/R3K2R w KQ - 0 1", "c1", true},  // b1 attacked does not matter
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "g1", false},    // no right
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(setPosition(row.fen)) << row.fen;
        EXPECT_EQ(canReach(pieceOn("e1"), square(row.target)), row.allowed)
            << row.fen << " " << row.target;
        const std::vector<std::string> offered = targetsOf(pieceOn("e1"));
        // The generator must offer the square exactly when canReach allows it. No row has its
        // arrival square attacked, a case in which the generator offers castling all the same.
        EXPECT_EQ(std::find(offered.begin(), offered.end(), row.target) != offered.end(),
                  row.allowed)
            << "generator: " << row.fen << " " << row.target;
    }
}

TEST(TakeBack, RestoresEveryMoveExactlyIncludingGeneratorFields) {
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"}) {
        ASSERT_TRUE(setPosition(fen));
        if (std::strstr(
                fen, "f6")) {  // the same position, its en-passant square from a double step played
            ASSERT_TRUE(setPosition("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2"));
            moveTo(pieceOn("f7"), square("f5"));
        }
        const Side side = sideToMove();
        int moves = 0;
        for (int slot = game.sides[side].firstPiece; slot <= game.sides[side].lastPiece; ++slot) {
            Piece& piece = game.pieces[slot];
            // The walk goes on from the target and step that the take-back restored, so one that
            // failed to restore them would also derail the loop. Moves that leave the king
            // attacked are made and undone as well.
            for (startMoves(piece); piece.target() != NoSquare; nextMove(piece)) {
                const Snapshot before = Snapshot::take();
                makeMove(piece);
                // Called after every move, whether or not it promotes; for a pawn on the last rank
                // the take-back must still bring back a Pawn and not the Knight.
                setPromotionKind(piece, Knight);
                takeBack(piece);
                EXPECT_EQ(Snapshot::take(), before)
                    << fen << " slot " << slot << " to " << name(piece.target());
                ++moves;
            }
        }
        // Makes sure the loops really ran: with a wrong side or an empty range nothing would be
        // compared and the test would pass.
        EXPECT_GT(moves, 20);
    }
}

TEST(MakeMove, CountsDownFiftyMovesAndMarksPromotions) {
    ASSERT_TRUE(setPosition("1n2k3/P7/8/8/8/8/8/4K1N1 w - - 7 1"));
    EXPECT_EQ(game.fiftyCounter, 93);
    Piece& knight = pieceOn("g1");
    moveTo(knight, square("f3"));
    EXPECT_EQ(game.fiftyCounter, 92);
    takeBack(knight);
    EXPECT_EQ(game.fiftyCounter, 93);

    Piece& pawn = pieceOn("a7");
    // One promotion by a plain step and one by capturing the knight on b8. The second starts from
    // the position the first take-back restored.
    for (const char* target : {"a8", "b8"}) {
        moveTo(pawn, square(target));
        // makeMove leaves the kind open; setPromotionKind has to settle it before the position is
        // used.
        EXPECT_EQ(pawn.kind, PromotedPawn) << target;
        EXPECT_EQ(game.fiftyCounter, 100);
        setPromotionKind(pawn, Queen);
        takeBack(pawn);
        EXPECT_EQ(pawn.kind, Pawn) << target;
        EXPECT_EQ(game.fiftyCounter, 93);
    }
}

TEST(MakeMoveIfLegal, PlaysLegalMovesWithTheirKindAndRefusesTheRest) {
    ASSERT_TRUE(setPosition("4k3/1P6/8/8/8/8/4r3/R3K2R w KQ - 0 1"));
    const Snapshot before = Snapshot::take();
    const int32_t king = slotOf(pieceOn("e1"));
    EXPECT_FALSE(makeMoveIfLegal({king, square("d2"), NoPiece}, false)) << "beside the rook";
    Snapshot after = Snapshot::take();
    // The refused move leaves its target, d2, on the king. Only these two fields may differ, so
    // they are evened out before the comparison.
    after.pieces[king].targetRank = before.pieces[king].targetRank;
    after.pieces[king].targetFile = before.pieces[king].targetFile;
    EXPECT_EQ(after, before) << "refused, taken back, limits restored";

    const Move promotion{slotOf(pieceOn("b7")), square("b8"), Knight};
    ASSERT_TRUE(makeMoveIfLegal(promotion, false));
    EXPECT_EQ(pieceOn("b8").kind, Knight);
    // The kind comes with the Move, so both the piece and its record hold Knight at once, without
    // a separate call to setPromotionKind.
    EXPECT_EQ(game.history.back().after.kind, Knight);
    takeBackMove(promotion);
    EXPECT_EQ(pieceOn("b7").kind, Pawn);

    const Move castling{king, square("g1"), NoPiece};
    ASSERT_TRUE(makeMoveIfLegal(castling, false));
    EXPECT_EQ(pieceOn("f1").kind, Rook);
    takeBackMove(castling);
    EXPECT_EQ(Snapshot::take().limits, before.limits);
}

TEST(NullMove, PassesTheTurnAndStartsANewReversibleStretch) {
    ASSERT_TRUE(setPosition("4k3/8/8/8/4p3/8/3P4/4K3 w - - 10 30"));
    playMove("e1f1");
    playMove("e8d8");
    playMove("d2d4");
    // The black pawn on e4 can take on d3, so the square is also part of the key.
    ASSERT_EQ(enPassantSquare(), square("d3"));
    const Snapshot before = Snapshot::take();
    const uint64_t key = positionKey();
    makeNullMove();
    EXPECT_EQ(sideToMove(), White);
    EXPECT_EQ(enPassantSquare(), NoSquare);
    EXPECT_EQ(game.fiftyCounter, 100);
    // Before the null move Black was to move with an en-passant square on the d-file, file 3.
    // Passing removes both terms from the key and changes nothing else.
    EXPECT_EQ(positionKey(), key ^ zobrist.blackToMove ^ zobrist.enPassantFile[3]);
    takeBackNullMove();
    EXPECT_EQ(Snapshot::take(), before);
    EXPECT_EQ(positionKey(), key);
}

TEST(LeavesKingAttacked, TheProbeLeavesOnlyTheTargetBehind) {
    ASSERT_TRUE(setPosition("4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1"));
    // A king's trial move would lower both White limits to a small ply; with the ply at 3, a limit
    // left behind could not pass for a held one.
    game.ply = 3;
    Piece& king = pieceOn("e1");
    startMoves(king);
    const Snapshot before = Snapshot::take();
    EXPECT_TRUE(leavesKingAttacked(king, square("d2")));
    // Taking the unprotected rook ends the check, while on d2 the king would still stand on the
    // rook's rank.
    EXPECT_FALSE(leavesKingAttacked(king, square("e2")));
    Snapshot after = Snapshot::take();
    // The second probe's target stays behind, so the comparison below first puts the old one back.
    EXPECT_EQ(king.target(), square("e2"));
    after.pieces[slotOf(king)].targetRank = before.pieces[slotOf(king)].targetRank;
    after.pieces[slotOf(king)].targetFile = before.pieces[slotOf(king)].targetFile;
    EXPECT_EQ(after, before) << "the castling limits too";
}

TEST(HasNoLegalMove, TellsMateAndStalemateFromPlay) {
    // In both positions no move is left; only the check test tells mate from stalemate. Here the
    // queen on h4 attacks e1 through g3 and f2, while in the next position the king on h8 is not
    // attacked but g8, g7 and h7 are all covered.
    ASSERT_TRUE(setPosition("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"));
    EXPECT_TRUE(hasNoLegalMove(White));
    EXPECT_TRUE(isInCheck(White));
    ASSERT_TRUE(setPosition("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
    EXPECT_TRUE(hasNoLegalMove(Black));
    EXPECT_FALSE(isInCheck(Black));
    ASSERT_TRUE(setPosition("normal"));
    EXPECT_FALSE(hasNoLegalMove(White));
}

}  // namespace
