// The full search's evaluation: symmetry under a change of colours, what each term counts, the
// taper between middlegame and endgame, and the endgame scale where a win cannot be forced.
#include "engine/evaluation/evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// The position with the colours changed: the board turned upside down, each piece of the other
// colour, the other side to move, the castling rights swapped.
std::string colourFlipped(const std::string& fen) {
    // The first blank ends the board field. What follows it starts with the side to move, so that
    // letter is `rest[0]` and the castling field begins at index 2.
    const size_t boardEnd = fen.find(' ');
    std::string board = fen.substr(0, boardEnd);
    std::string rest = fen.substr(boardEnd + 1);
    std::vector<std::string> ranks;
    // The last rank has no slash after it: `slash` is then `npos`, `substr` clamps the oversized
    // length to the end of the board, and that rank is stored before the loop breaks.
    for (size_t start = 0;;) {
        const size_t slash = board.find('/', start);
        ranks.push_back(board.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // Only the order of the ranks changes. Files stay as they are, so a king on g1 lands on g8 and
    // kingside castling remains kingside.
    std::reverse(ranks.begin(), ranks.end());
    std::string flipped;
    for (const std::string& rank : ranks) {
        if (!flipped.empty()) flipped += '/';
        // Swapping the case changes a piece's colour. The digits for empty squares pass through
        // `toupper` unchanged. The casts to `unsigned char` are needed because the `cctype`
        // functions are undefined for negative values.
        for (const char c : rank)
            flipped += std::isupper(static_cast<unsigned char>(c))
                           ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                           : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const char side = rest[0] == 'w' ? 'b' : 'w';
    std::string castling = rest.substr(2, rest.find(' ', 2) - 2);
    // Case carries the colour here too, so "KQ" becomes "kq", while "-" for no rights stays as it
    // is.
    for (char& c : castling)
        if (c != '-')
            c = std::isupper(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                    : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The en passant square and the move counters are not carried over but written as "- 0 1". A
    // position with an en passant square would therefore not be flipped faithfully.
    return flipped + ' ' + side + ' ' + castling + " - 0 1";
}

// Leaves the position set, so a caller can evaluate it right afterwards. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
EvaluationTrace traceOf(const std::string& fen) {
    EXPECT_TRUE(setPosition(fen)) << fen;
    EvaluationTrace trace;
    traceEvaluation(trace);
    return trace;
}

int32_t countOf(const std::string& fen, WeightBlock block, int32_t entry) {
    return traceOf(fen).counts[weightIndex(block, entry)];
}

// The first entry must stay the starting position, since the phase test reads it by index. None
// has an en passant square, which `colourFlipped` would drop.
const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2QKB1R w KQkq - 0 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2k5/3p4/p2P1p2/P2P1P2/8/8/4K3 w - - 0 1",
    "6k1/5ppp/8/8/8/8/1B3PPP/6K1 b - - 0 1",
    "4k3/8/8/3b4/8/8/2PB4/4K3 w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
};

}  // namespace

TEST(Evaluation, ColourFlippedPositionScoresTheSameForTheOtherSide) {
    // The weights are global, so each test that depends on them puts the built-in ones back first.
    evaluationWeights = BuiltInWeights;
    for (const char* fen : Positions) {
        ASSERT_TRUE(setPosition(fen)) << fen;
        const int32_t white = evaluateFull(White);
        EXPECT_EQ(evaluateFull(Black), -white) << fen;
        // Taken before the flipped position replaces this one. After the flip `sideToMove()` is
        // the other colour, so both scores are from the mover's own view.
        const int32_t mover = evaluateFull(sideToMove());
        ASSERT_TRUE(setPosition(colourFlipped(fen))) << colourFlipped(fen);
        EXPECT_EQ(evaluateFull(sideToMove()), mover) << fen;
    }
}

// Recomputes the score from the trace in floating point, so a term that the evaluation adds but
// the trace leaves out, or the reverse, shows up as a difference.
TEST(Evaluation, WhiteScoreIsTheTracedCountsTimesTheWeightsTapered) {
    evaluationWeights = BuiltInWeights;
    for (const char* fen : Positions) {
        const EvaluationTrace trace = traceOf(fen);
        double middlegame = 0, endgame = 0;
        for (int32_t index = 0; index < WeightCount; ++index) {
            middlegame += trace.counts[index] * evaluationWeights.pairs[index].middlegame;
            endgame += trace.counts[index] * evaluationWeights.pairs[index].endgame;
        }
        const double phase = trace.phase / 24.0;
        // The scale touches only the endgame half. With sums of 100 and 40, phase 12 and scale 32,
        // the score is 100 * 0.5 + 40 * 0.5 * 0.5 = 60.
        const double expected =
            middlegame * phase + endgame * (1 - phase) * trace.endgameScale / 64.0;
        // Relies on `traceOf` having set this position. The tolerance of one allows for the
        // evaluation's whole-number result.
        EXPECT_NEAR(evaluateFull(White), expected, 1.0) << fen;
    }
}

TEST(Evaluation, PhaseRunsFromAllPiecesToKingsAndPawns) {
    EXPECT_EQ(traceOf(Positions[0]).phase, FullPhase);
    EXPECT_EQ(traceOf("4k3/pppp4/8/8/8/8/4PPPP/4K3 w - - 0 1").phase, 0);
    // The rook is Black's, the bishop and queen White's, and all three add to the phase: it is a
    // sum over both sides, not a difference like the counts.
    EXPECT_EQ(traceOf("3rk3/8/8/8/8/8/8/2BQK3 w - - 0 1").phase, 2 + 1 + 4);
}

TEST(Evaluation, TermsCountWhatTheyName) {
    struct Row {
        const char* name;
        const char* position;
        WeightBlock block;
        // Its meaning depends on the block: a piece kind, a named term, a number of squares or
        // attackers, or a pawn's rank counted from 0 on its owner's side. So 5 is the sixth rank,
        // a6 for White and a3 for Black.
        int32_t entry;
        int32_t count;  // White's less Black's
    };
    // The king distances are the larger of the file and rank differences: from e4 to a7, the stop
    // square of a6, max(4, 3) = 4, and from h1 max(7, 6) = 7. The knight on a1 reaches b3 and c2,
    // and a black pawn on c4 guards b3, which moves the count from entry 2 to entry 1.
    const Row rows[] = {
        {"material: a knight up", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", MaterialBlock, Knight, 1},
        {"doubled pawns: the rear one counts", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1",
         PawnStructureBlock, DoubledPawn, 1},
        {"isolated pawns on a and c", "4k3/8/8/8/8/8/P1P5/4K3 w - - 0 1", PawnStructureBlock,
         IsolatedPawn, 2},
        {"a pawn guarded by a pawn", "4k3/8/8/8/8/1P6/P7/4K3 w - - 0 1", PawnStructureBlock,
         ProtectedPawn, 1},
        {"backward pawn on d2, its stop square guarded by e4",
         "4k3/8/8/8/4p3/2P5/3P4/4K3 w - - 0 1", PawnStructureBlock, BackwardPawn, 1},
        {"passed pawn on the sixth rank", "4k3/8/P7/8/8/8/8/4K3 w - - 0 1", PassedPawnBlock, 5, 1},
        {"a pawn faced on the next file is not passed", "4k3/1p6/P7/8/8/8/8/4K3 w - - 0 1",
         PassedPawnBlock, 5, 0},
        {"a passed pawn's path free", "4k3/8/P7/8/8/8/8/4K3 w - - 0 1", FreePassedPawnBlock, 5, 1},
        {"a passed pawn's path blocked", "n3k3/8/P7/8/8/8/8/4K3 w - - 0 1", FreePassedPawnBlock, 5,
         0},
        {"the other king four squares from the stop square", "8/8/P7/8/4k3/8/8/7K w - - 0 1",
         PassedOtherKingBlock, 5, 4},
        {"the own king seven squares from the stop square", "8/8/P7/8/4k3/8/8/7K w - - 0 1",
         PassedOwnKingBlock, 5, 7},
        {"Black's passed pawn counts for Black", "4k3/8/8/8/8/p7/8/4K3 w - - 0 1", PassedPawnBlock,
         5, -1},
        {"knight in the corner reaches two squares", "4k3/8/8/8/8/8/8/N3K3 w - - 0 1",
         KnightMobilityBlock, 2, 1},
        {"squares a pawn guards are no mobility", "4k3/8/8/8/2p5/8/8/N3K3 w - - 0 1",
         KnightMobilityBlock, 1, 1},
        {"rook on an open file", "4k3/p7/8/8/8/8/P7/3RK3 w - - 0 1", PieceBonusBlock, RookOpenFile,
         1},
        {"rook on a half-open file", "4k3/3p4/8/8/8/8/8/3RK3 w - - 0 1", PieceBonusBlock,
         RookHalfOpenFile, 1},
        {"bishop pair", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", PieceBonusBlock, BishopPair, 1},
        {"tempo for the side to move", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", PieceBonusBlock, Tempo, -1},
        {"king shield: three pawns one rank ahead", "4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1",
         PawnShieldBlock, ShieldOneAhead, 3},
        {"king shield: no pawn in front on the king's files", "4k3/3ppp2/8/8/8/8/8/6K1 w - - 0 1",
         PawnShieldBlock, ShieldMissing, 3},
        {"a queen on the king's zone", "6k1/8/8/8/8/8/8/Q5K1 w - - 0 1", KingAttackersBlock, 1, 1},
        {"squares of the zone the queen attacks", "6k1/8/8/8/8/8/8/6KQ w - - 0 1",
         KingZoneAttackBlock, Queen, 3},
        {"a knight attacked by a pawn", "4k3/8/8/8/3n4/4P3/8/4K3 w - - 0 1", PawnThreatBlock,
         Knight, 1},
    };
    evaluationWeights = BuiltInWeights;
    for (const Row& row : rows)
        EXPECT_EQ(countOf(row.position, row.block, row.entry), row.count) << row.name;
}

TEST(Evaluation, EndgameIsScaledDownWhereAWinCannotBeForced) {
    struct Row {
        const char* name;
        const char* position;
        // In 64ths, as the taper test divides it: 16 keeps a quarter of the endgame sum and 0
        // removes it.
        int32_t scale;
    };
    // Missing pawns alone do not lower the scale, as the lone rook shows. The bishops on c5 and c2
    // stand on different colours and those on d5 and c2 on the same one. A rook on each side
    // raises the scale for different colours from 24 to 48.
    const Row rows[] = {
        {"a pawn up", "4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1", FullScale},
        {"rook against bishop, no pawns", "4k3/8/8/8/5b2/8/8/3RK3 w - - 0 1", 16},
        {"two knights alone", "4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", 0},
        {"rook against nothing", "4k3/8/8/8/8/8/8/3RK3 w - - 0 1", FullScale},
        {"bishops of other colours and pawns", "4k3/p7/1p6/2b5/8/1P6/P1B5/4K3 w - - 0 1", 24},
        {"bishops of other colours and rooks", "r3k3/p7/1p6/2b5/8/1P6/P1B5/R3K3 w - - 0 1", 48},
        {"bishops of one colour", "4k3/p7/1p6/3b4/8/1P6/P1B5/4K3 w - - 0 1", FullScale},
    };
    evaluationWeights = BuiltInWeights;
    for (const Row& row : rows)
        EXPECT_EQ(traceOf(row.position).endgameScale, row.scale) << row.name;
}
