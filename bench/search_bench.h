// Search benchmarks: one fixed-depth or timed search of a position, and the bench suite whose
// total node count is the signature of the search's tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/search/search.h"

namespace tarn {

struct SearchRun {
    std::string move;  // the chosen move in algebraic notation, empty when none was chosen
    uint64_t nodes = 0;
    double milliseconds = 0;
    int32_t depth = 0;  // the deepest search finished
};

// Searches the position to the fixed depth as the engine does after "setboard" with "sd", book
// off, with the search of the kind given. The piece values must be loaded. Answers false,
// running nothing, for an unplayable position. The full search starts from an empty table.
bool runFixedDepthSearch(const std::string& fen, int32_t depth, SearchRun& run,
                         SearchKind kind = SearchKind::Classic);

// Thinks on the position for the move time in milliseconds as the engine does after "setboard"
// with "st", book off, deepening until the deadline. Answers false for an unplayable position.
bool runTimedSearch(const std::string& fen, int32_t moveTime, SearchRun& run,
                    SearchKind kind = SearchKind::Classic);

// The bench suite: opening, middlegame and endgame positions, each searched to BenchDepth by the
// classic search and to FullBenchDepth by the full search.
constexpr int32_t BenchDepth = 5;
constexpr int32_t FullBenchDepth = 9;
extern const char* const BenchPositions[];
extern const int32_t BenchPositionCount;

// The total node count of the bench suite: the signature of the search's tree, which a change that
// only makes the engine faster must leave as it is.
constexpr uint64_t BenchSignature = 3806968;
// The same for the full search, each position searched from an empty table.
constexpr uint64_t FullBenchSignature = 1255626;

// Runs the bench suite with the search of the kind given, the random generator seeded with 1
// first, and answers one run per position, in order. The piece values must be loaded.
std::vector<SearchRun> runBenchSuite(SearchKind kind = SearchKind::Classic);

}  // namespace tarn
