// The piece-value tuner: quiet positions of played games, scored as the engine scores them, and a
// logistic fit of the piece-value table to the games' results.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tarn {

// --- Training positions
// ----------------------------------------------------------------------------

// A piece's entry in the table as a feature: kind * 64 + rank * 8 + file, the rank counted from the
// piece's own side (a Black piece reads the mirrored row, as pieceSquareValue does).
constexpr int32_t TableEntries = 6 * 64;

// Quiet positions with the results of their games. Each position's White and Black features lie
// in `features` from its `firstFeature` on: White's first, then Black's.
struct TrainingSet {
    std::vector<uint16_t> features;
    std::vector<uint32_t> firstFeature;  // one more than there are positions: the end of the last
    std::vector<uint8_t> whiteCount;     // features of White in each position
    std::vector<float> result;           // 1 White won, 0.5 drawn, 0 Black won
    std::vector<float> engineLogRatio;  // log of the engine's evaluate(White) with the loaded table
    std::vector<uint32_t> game;         // number of the game the position comes from
    std::vector<uint8_t> source;        // number of the PGN file the game comes from
    int32_t games = 0;                  // games read with a result
    int32_t gamesDropped = 0;           // games without a result, or with a move that did not read

    size_t size() const { return result.size(); }
};

// Positions before this ply are left out: they are the shared opening lines of many games.
constexpr int32_t FirstTrainingPly = 8;

// Replays every game of the PGN text that has a result 1-0, 0-1 or 1/2-1/2 on the engine's game
// state, from its FEN tag or the standard position, up to its end or a move the engine cannot
// read, and calls the visitor after each of its moves from ply FirstTrainingPly on with the
// game's result for White (1, 0.5 or 0) and its number. Counts the games read and those dropped
// (no result, or a move that did not read).
using GameVisitor = std::function<void(float result, uint32_t game)>;
void replayGames(std::istream& pgn, const GameVisitor& visit, int32_t& games, int32_t& dropped);

// Adds the quiet positions of every game of the PGN text to the set, marked with the source's
// number. A game counts when it has a result 1-0, 0-1 or 1/2-1/2; it starts from its FEN tag or
// the standard position, and ends early at a move the engine cannot read. Uses the game state and
// the loaded piece-value table.
void readTrainingGames(std::istream& pgn, TrainingSet& set, uint8_t source = 0);

// Quiet: the side to move is not in check, has a legal move, is offered no capture or promotion,
// and the last move was neither; and neither side is down to its bare king.
bool isQuietPosition();

// --- The fit
// -----------------------------------------------------------------------------------------

// A table as the file holds it: six base values in kind order, and per kind 64 offsets, indexed
// rank * 8 + file from White's side. An entry is its kind's base value plus its offset.
struct TableValues {
    double base[6] = {};
    double offset[TableEntries] = {};

    double entry(int32_t feature) const { return base[feature / 64] + offset[feature]; }
};

// The table currently loaded into the engine, split into base values (each kind's mean over the
// squares it can stand on) and offsets.
TableValues loadedTableValues();

// The natural log of the ratio the table gives the position for White.
double logRatio(const TrainingSet& set, size_t position, const TableValues& table);

// Mean squared error of the logistic prediction 1 / (1 + exp(-scale * log ratio)) against the
// results, over the positions of the list; from the engine's own evaluation or from the table.
// The scale is given per source: games of different strengths and time controls turn the same
// ratio into a result with different certainty.
using Scales = std::vector<double>;
double engineError(const TrainingSet& set, const std::vector<uint32_t>& positions,
                   const Scales& scales);
double tableError(const TrainingSet& set, const std::vector<uint32_t>& positions,
                  const Scales& scales, const TableValues& table);

// The scale that fits the engine's own evaluation of the positions of the list best.
double fitScale(const TrainingSet& set, const std::vector<uint32_t>& positions);
// The same for each source's positions of the list; 1 for a source without positions.
Scales fitScales(const TrainingSet& set, const std::vector<uint32_t>& positions, int32_t sources);

struct FitSettings {
    int32_t iterations = 2000;
    double learningRate = 1.0;     // Adam's step, in table units
    double regularisation = 1e-7;  // weight of the squared change of each offset
    int32_t reportEvery = 100;     // iterations between progress lines; 0 for none
};

struct FitReport {
    double trainingError = 0;
    double validationError = 0;
    int32_t bestIteration = 0;
};

// Fits base values and offsets by Adam on the training positions, keeping every entry at least 1,
// and answers the table whose validation error was lowest (the training error when there are no
// validation positions). Progress lines go to `log` when it is not null.
TableValues fitTable(const TrainingSet& set, const std::vector<uint32_t>& training,
                     const std::vector<uint32_t>& validation, const Scales& scales,
                     const TableValues& start, const FitSettings& settings, FitReport& report,
                     std::ostream* log);

// --- The table file
// ---------------------------------------------------------------------------------

// Whole base values and offsets with every entry at least 1, written in the file's layout.
void writeTableFile(std::ostream& out, const TableValues& table);

}  // namespace tarn
