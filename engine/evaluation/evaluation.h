// The full search's evaluation: centipawns for a side, tapered between a middlegame and an endgame
// score by the material left. Every term is a weight pair (middlegame, endgame) times a count, so
// that the tuner can fit the weights to game results; the weights come from the file eval01.dat
// or, without a usable one, from the built-in numbers.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/board/board.h"

namespace tarn {

// One weight: its middlegame and its endgame value, in centipawns.
struct WeightPair {
    int32_t middlegame = 0;
    int32_t endgame = 0;
    friend bool operator==(const WeightPair&, const WeightPair&) = default;
};

// The blocks of weights, in the order of the file. Each block is a run of WeightPairs in
// `EvaluationWeights::pairs`, from its offset on; the terms index them by kind, rank, count.
enum WeightBlock : int32_t {
    MaterialBlock,         // by kind, King to Pawn (the king's entry cancels out)
    SquareBlock,           // by kind, then rank and file from the piece's own side
    PassedPawnBlock,       // by rank from the pawn's own side
    FreePassedPawnBlock,   // by rank: nothing stands on the squares in front of the pawn
    PassedOwnKingBlock,    // by rank, per square of the own king's distance to the stop square
    PassedOtherKingBlock,  // the same for the other king
    PawnStructureBlock,    // doubled, isolated, backward, protected
    KnightMobilityBlock,   // by the count of squares the piece can go to
    BishopMobilityBlock,
    RookMobilityBlock,
    QueenMobilityBlock,
    KingZoneAttackBlock,  // by the attacking kind, per attacked square of the zone round the king
    KingAttackersBlock,   // by the number of pieces that attack that zone
    PawnShieldBlock,      // per file next to the king: own pawn 1, 2, 3 ranks ahead, none nearer
    PieceBonusBlock,      // bishop pair, rook on an open file, rook on a half-open file, tempo
    PawnThreatBlock,      // by the kind of a piece that an enemy pawn attacks
    WeightBlockCount
};

struct WeightBlockShape {
    const char* name;  // as the file's comment line names it
    int32_t offset;
    int32_t count;
    int32_t perLine;  // how many numbers the file writes on one line
};

// Indices inside the blocks that hold several terms.
enum PawnStructureTerm : int32_t { DoubledPawn, IsolatedPawn, BackwardPawn, ProtectedPawn };
enum PieceBonusTerm : int32_t { BishopPair, RookOpenFile, RookHalfOpenFile, Tempo };
enum PawnShieldTerm : int32_t { ShieldOneAhead, ShieldTwoAhead, ShieldThreeAhead, ShieldMissing };

constexpr int32_t KnightMobilityCount = 9;
constexpr int32_t BishopMobilityCount = 14;
constexpr int32_t RookMobilityCount = 15;
constexpr int32_t QueenMobilityCount = 28;
constexpr int32_t KingAttackersCount = 8;

constexpr WeightBlockShape WeightBlocks[WeightBlockCount] = {
    {"material", 0, 6, 6},
    {"piece squares", 6, 6 * 64, 8},
    {"passed pawn", 390, 8, 8},
    {"free passed pawn", 398, 8, 8},
    {"passed pawn own king distance", 406, 8, 8},
    {"passed pawn other king distance", 414, 8, 8},
    {"pawn structure", 422, 4, 4},
    {"knight mobility", 426, KnightMobilityCount, 9},
    {"bishop mobility", 435, BishopMobilityCount, 14},
    {"rook mobility", 449, RookMobilityCount, 15},
    {"queen mobility", 464, QueenMobilityCount, 14},
    {"king zone attacks", 492, 6, 6},
    {"king attackers", 498, KingAttackersCount, 8},
    {"pawn shield", 506, 4, 4},
    {"piece bonuses", 510, 4, 4},
    {"pawn threats", 514, 6, 6},
};

constexpr int32_t WeightCount = 520;

constexpr int32_t weightIndex(WeightBlock block, int32_t entry) {
    return WeightBlocks[block].offset + entry;
}

struct EvaluationWeights {
    WeightPair pairs[WeightCount];
    friend bool operator==(const EvaluationWeights&, const EvaluationWeights&) = default;
};

// The weights the evaluation uses: the built-in ones until a file is loaded.
extern EvaluationWeights evaluationWeights;
extern const EvaluationWeights BuiltInWeights;

// The material phase runs from 24 (every piece on the board) down to 0 (kings and pawns): a
// knight or bishop counts 1, a rook 2, a queen 4.
constexpr int32_t FullPhase = 24;
// The endgame score is scaled by this many 64ths where the material says a win cannot be forced.
constexpr int32_t FullScale = 64;

// The score of the current position for the side, in centipawns. Normal mode only: lone-king mode
// keeps its own evaluation.
int32_t evaluateFull(Side side);

// What the evaluation counted in the current position, for the tuner: each weight's count for
// White less its count for Black, the phase and the endgame scale. White's score is then
// (sum of count * middlegame) * phase / 24 + (sum of count * endgame) * (24 - phase) / 24 *
// scale / 64.
struct EvaluationTrace {
    int32_t counts[WeightCount];
    int32_t phase;
    int32_t endgameScale;
};

void traceEvaluation(EvaluationTrace& trace);

// --- The weights file --------------------------------------------------------------------------

constexpr const char* DefaultWeightsFileName = "eval01.dat";

// Reads a whole weights file; on any fault answers false with the reason (naming the line) and
// leaves `weights` untouched.
bool readWeights(std::istream& in, EvaluationWeights& weights, std::string& reason);

// Writes the weights in the file's layout, with a comment line before every block.
void writeWeights(std::ostream& out, const EvaluationWeights& weights);

enum class WeightsLoad : uint8_t { Loaded, Missing, Refused };

// Loads the named file into evaluationWeights; a missing file or a refused one leaves the
// built-in weights, and a refused one says why in `reason`.
WeightsLoad loadWeightsFile(const char* name, std::string& reason);

}  // namespace tarn
