// The evaluation weights' tuner: positions of played games resolved by a quiescence search, the
// evaluation's counts at each resolved position, and a logistic fit of the weights to the games'
// results.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/evaluation/evaluation.h"
#include "tools/tuner/tuner.h"

namespace tarn {

// --- Resolving a position ------------------------------------------------------------------------

// Searches the captures and queen promotions of the side to move with the full evaluation until
// the position is quiet, plays the principal variation, calls `atLeaf` in the position it reaches
// and takes the moves back. Answers the number of moves played.
int32_t visitQuietLeaf(void (*atLeaf)(void* context), void* context);

// --- Training positions --------------------------------------------------------------------------

// Resolved positions with the results of their games. Each position's counts (weight index and
// count for White less Black's) lie in `weight` and `count` from its `first` entry on.
struct WeightsSet {
    std::vector<uint16_t> weight;
    std::vector<int16_t> count;
    std::vector<uint32_t> first;  // one more than there are positions: the end of the last
    std::vector<uint8_t> phase;
    std::vector<uint8_t> endgameScale;
    std::vector<float> result;       // 1 White won, 0.5 drawn, 0 Black won
    std::vector<float> engineScore;  // the engine's evaluateFull(White) at the resolved position
    std::vector<uint32_t> game;
    std::vector<uint8_t> source;
    int32_t games = 0;
    int32_t gamesDropped = 0;

    size_t size() const { return result.size(); }
};

// Adds a resolved position for every position of the games from ply FirstTrainingPly on whose
// side to move is not in check and has a move, and where neither side is down to its bare king
// (before or after the resolution). Uses the loaded evaluation weights.
void readWeightsGames(std::istream& pgn, WeightsSet& set, uint8_t source = 0);

// --- The fit -------------------------------------------------------------------------------------

// The weights as real numbers: middlegame values first, then endgame values, by weight index.
using WeightValues = std::vector<double>;

WeightValues valuesOf(const EvaluationWeights& weights);
// Rounded to whole centipawns.
EvaluationWeights weightsOf(const WeightValues& values);

// The position's score for White by the weights: the evaluation's taper as a real number.
double scoreOf(const WeightsSet& set, size_t position, const WeightValues& values);

// Mean squared error of 1 / (1 + exp(-scale * score)) against the results over the positions of
// the list, the score from the weights, or the engine's own when `values` is null.
double weightsError(const WeightsSet& set, const std::vector<uint32_t>& positions,
                    const Scales& scales, const WeightValues* values);

// The scale that fits the engine's own scores of each source's positions best.
Scales fitWeightsScales(const WeightsSet& set, const std::vector<uint32_t>& positions,
                        int32_t sources);

// Fits every weight by Adam on the training positions (`learningRate` in centipawns) and answers
// the weights whose validation error was lowest (the training error's, without validation
// positions). Progress lines go to `log` when it is not null.
WeightValues fitWeights(const WeightsSet& set, const std::vector<uint32_t>& training,
                        const std::vector<uint32_t>& validation, const Scales& scales,
                        const WeightValues& start, const FitSettings& settings, FitReport& report,
                        std::ostream* log);

// --- The built-in weights ------------------------------------------------------------------------

// Writes the source file of the engine's built-in weights (engine/evaluation/built_in_weights.cpp)
// with these numbers.
void writeBuiltInWeightsSource(std::ostream& out, const EvaluationWeights& weights);

}  // namespace tarn
