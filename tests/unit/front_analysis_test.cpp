// Analysis mode through the main loop: the engine thinks on the position shown and writes its
// thinking lines, never a move or a result, and the interface's next line ends each analysis. The
// transcripts of the interfaces' exchanges show it following the position.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/front/front.h"
#include "test_position.h"

using namespace tarn;

namespace {

class FrontAnalysis : public ::testing::Test {
protected:
    // Shallow, so that an analysis the input cannot end (its lines are all there at once and
    // seldom asked for) ends by itself.
    void SetUp() override { analysisDepthLimit = 3; }
    void TearDown() override { analysisDepthLimit = 64; }
};

bool isWholeNumber(const std::string& word, bool mayBeNegative) {
    const std::size_t start = mayBeNegative && !word.empty() && word[0] == '-' ? 1 : 0;
    if (word.size() <= start) return false;
    for (std::size_t i = start; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
    }
    return true;
}

// The variations of the thinking lines ("ply score time nodes pv"); fails on any other line
// after "feature done=0".
std::vector<std::string> variations(const std::string& output) {
    std::vector<std::string> found;
    std::istringstream in(output);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "feature done=0");
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string ply, score, time, nodes, variation;
        words >> ply >> score >> time >> nodes;
        std::getline(words >> std::ws, variation);
        if (isWholeNumber(ply, false) && isWholeNumber(score, true) && isWholeNumber(time, false) &&
            isWholeNumber(nodes, false) && !variation.empty()) {
            found.push_back(variation);
        } else {
            ADD_FAILURE() << "not a thinking line: " << line;
        }
    }
    return found;
}

bool allBeginWith(const std::vector<std::string>& lines, const std::string& move) {
    for (const std::string& line : lines) {
        if (line.rfind(move, 0) != 0) return false;
    }
    return !lines.empty();
}

}  // namespace

TEST_F(FrontAnalysis, ThinksOnThePositionShownWithoutMoveOrResult) {
    // After 1. f3 e5 2. g4 Black mates at once. Played in analysis, the mate is no result line,
    // and the mated position has nothing to analyse. (No "quit": a "quit" waiting while the engine
    // thinks ends the run at once, and here every line is waiting from the start.)
    const std::string output = test::runEngineOn("force\nf3\ne5\ng4\nanalyze\nQh4\nundo\nexit\n");
    const std::vector<std::string> lines = variations(output);
    EXPECT_TRUE(allBeginWith(lines, "Qh4#")) << output;
}

TEST_F(FrontAnalysis, TheNextLineEndsAnAnalysisWithoutEnd) {
    analysisDepthLimit = 64;
    // Without hearing "exit" this analysis of a middlegame would run for days.
    const std::string output = test::runEngineOn(
        "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8\n"
        "analyze\nexit\nbk\n");
    // "bk", handled after the analysis, writes its empty line last.
    ASSERT_GE(output.size(), 2u);
    EXPECT_EQ(output.substr(output.size() - 2), "\n\n") << output;
    EXPECT_FALSE(variations(output.substr(0, output.size() - 1)).empty()) << output;
}
