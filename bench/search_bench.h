// Search benchmarks: one fixed-depth search of a position, and the bench suite whose total node
// count is the signature of the search's tree.
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

struct SearchRun {
    std::string move;  // the chosen move in algebraic notation, empty when none was chosen
    uint64_t nodes = 0;
    double milliseconds = 0;
};

// Searches the position to the fixed depth as the engine does after "setboard" with "sd", book
// off. The piece values must be loaded. Answers false, running nothing, for an unplayable
// position.
bool runFixedDepthSearch(const std::string& fen, int32_t depth, SearchRun& run);

// The bench suite: opening, middlegame and endgame positions, each searched to BenchDepth.
constexpr int32_t BenchDepth = 5;
extern const char* const BenchPositions[];
extern const int32_t BenchPositionCount;

}  // namespace tarn
