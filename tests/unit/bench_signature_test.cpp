// The bench suite's tree is the search's fingerprint: a change that only makes the engine faster
// leaves every node count and every chosen move as recorded, run after run.
#include "bench/search_bench.h"

#include <gtest/gtest.h>

#include <string>

#include "data_files_test.h"
#include "engine/data/data.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// The move chosen in each bench position, in the suite's order.
const char* const BenchMoves[] = {"e4",   "Ng4", "Nc6", "dxe6", "Bg5",
                                  "Nde2", "Rd4", "g4",  "b8=Q", "Ke2"};
const char* const FullBenchMoves[] = {"Nf3", "a6", "h6",  "Bxa6", "O-O",
                                      "Kb1", "h5", "Kf3", "b8=Q", "Ke2"};

}  // namespace

TEST(BenchSuite, WalksTheRecordedTreeTwiceAlike) {
    initFixedTables();
    ASSERT_TRUE(loadShippedPieceValues());
    ASSERT_EQ(BenchPositionCount, static_cast<int32_t>(std::size(BenchMoves)));

    const std::vector<SearchRun> first = runBenchSuite();
    const std::vector<SearchRun> second = runBenchSuite();
    uint64_t signature = 0;
    for (int32_t i = 0; i < BenchPositionCount; ++i) {
        EXPECT_EQ(first[i].move, BenchMoves[i]) << BenchPositions[i];
        EXPECT_EQ(second[i].move, first[i].move) << BenchPositions[i];
        EXPECT_EQ(second[i].nodes, first[i].nodes) << BenchPositions[i];
        signature += first[i].nodes;
    }
    EXPECT_EQ(signature, BenchSignature);
}

// The full search has a signature of its own; each position starts from an empty table.
TEST(BenchSuite, WalksTheFullSearchsRecordedTreeTwiceAlike) {
    initFixedTables();
    ASSERT_TRUE(loadShippedPieceValues());
    const std::vector<SearchRun> first = runBenchSuite(SearchKind::Full);
    const std::vector<SearchRun> second = runBenchSuite(SearchKind::Full);
    uint64_t signature = 0;
    for (int32_t i = 0; i < BenchPositionCount; ++i) {
        EXPECT_EQ(first[i].move, FullBenchMoves[i]) << BenchPositions[i];
        EXPECT_EQ(second[i].nodes, first[i].nodes) << BenchPositions[i];
        EXPECT_EQ(second[i].move, first[i].move) << BenchPositions[i];
        signature += first[i].nodes;
    }
    EXPECT_EQ(signature, FullBenchSignature);
}
