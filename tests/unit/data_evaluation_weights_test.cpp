// The evaluation's weights file: the shipped file holds the built-in numbers, a written file reads
// back the same, and the strict reader refuses every fault whole, naming the line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data_files_test.h"
#include "engine/evaluation/evaluation.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// Checks the weights file by round trips through text: weights are written to a string, put as a
// file into the test's own folder, loaded again and compared. Each load leaves its result in the
// shared evaluationWeights, so most tests fill that with distinct weights first and then look at
// what the loader put there. The refusal cases are single edits or cuts of one good text, each
// paired with the exact reason expected.
std::string writtenText(const EvaluationWeights& weights) {
    std::ostringstream out;
    writeWeights(out, weights);
    return out.str();
}

// Weights unlike the built-in ones in every entry.
EvaluationWeights distinctWeights() {
    EvaluationWeights weights;
    // Index 0 gives {-40, 9999} and index 1 gives {-39, 9998}, so neighbours differ and a shifted
    // or swapped number shows. All middlegame numbers lie from -40 to 56, and 9999 is the largest
    // number the reader accepts. The fault rows below search for the opening run -40 to -35, so
    // changing this formula breaks them.
    for (int32_t index = 0; index < WeightCount; ++index)
        weights.pairs[index] = {index % 97 - 40, 9999 - index};
    return weights;
}

// Changes the first match only. If the text lacks it, the expectation fails and replace then
// throws std::out_of_range, so a row cannot pass on an unedited file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

}  // namespace

class WeightsFile : public DataFolder {};

TEST_F(WeightsFile, ShippedFileHoldsTheBuiltInWeights) {
    writeFile("eval01.dat", readWholeFile(shippedDataFile(DefaultWeightsFileName)));
    std::string reason;
    // Without this, weights that were already the built-in ones would pass even if the load stored
    // nothing.
    evaluationWeights = distinctWeights();
    EXPECT_EQ(loadWeightsFile(DefaultWeightsFileName, reason), WeightsLoad::Loaded) << reason;
    EXPECT_TRUE(evaluationWeights == BuiltInWeights);
    EXPECT_EQ(readWholeFile(shippedDataFile(DefaultWeightsFileName)), writtenText(BuiltInWeights));
}

TEST_F(WeightsFile, WrittenWeightsReadBackWithEitherLineEnd) {
    const std::string text = writtenText(distinctWeights());
    std::string crlf;
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& bytes : {text, crlf, text + "\n\n", "\n" + text}) {
        writeFile("w.dat", bytes);
        std::string reason;
        ASSERT_EQ(loadWeightsFile("w.dat", reason), WeightsLoad::Loaded) << reason;
        EXPECT_TRUE(evaluationWeights == distinctWeights());
    }
}

TEST_F(WeightsFile, MissingFileGivesTheBuiltInWeightsWithoutAReason) {
    evaluationWeights = distinctWeights();
    std::string reason;
    EXPECT_EQ(loadWeightsFile("absent.dat", reason), WeightsLoad::Missing);
    EXPECT_TRUE(evaluationWeights == BuiltInWeights);
    EXPECT_EQ(reason, "");
}

TEST_F(WeightsFile, AFaultRefusesTheWholeFileAndNamesIt) {
    const std::string good = writtenText(distinctWeights());
    struct Row {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Row rows[] = {
        {"empty", "", "the file is empty"},
        {"another format version", replaced(good, "1\n", "2\n"),
         "line 1: the first line is not the format version 1"},
        {"a comment line misnamed", replaced(good, "# material endgame", "# material end game"),
         "line 4: expected the comment line '# material endgame'"},
        {"a block with a number short",
         replaced(good, "-40 -39 -38 -37 -36 -35\n#", "-40 -39 -38 -37 -36\n#"),
         "line 4: 'material middlegame' ends after 5 of its 6 numbers"},
        {"a block with a number too many",
         replaced(good, "-40 -39 -38 -37 -36 -35\n", "-40 -39 -38 -37 -36 -35 7\n"),
         "line 3: 'material middlegame' holds only 6 numbers"},
        {"a word among the numbers", replaced(good, "-40 -39 -38", "-40 x39 -38"),
         "line 3: 'x39' is not a whole number from -9999 to 9999"},
        {"a number too large", replaced(good, "-40 -39 -38", "-40 10000 -38"),
         "line 3: '10000' is not a whole number from -9999 to 9999"},
        {"numbers before the first comment", replaced(good, "1\n", "1\n5\n"),
         "line 2: numbers before the comment line '# material middlegame'"},
        {"the file cut before a block", good.substr(0, good.find("# material endgame")),
         "the file ends before 'material endgame'"},
        {"the file cut inside a block", good.substr(0, good.find("-36 -35\n# material endgame")),
         "the file ends after 4 of the 6 numbers of 'material middlegame'"},
        {"text after the last block", good + "# more\n", "line 172: text after the last block"},
    };
    for (const Row& row : rows) {
        writeFile("w.dat", row.text);
        // The row before left the built-in weights behind, so they are overwritten to show that
        // this refusal restores them itself.
        evaluationWeights = distinctWeights();
        std::string reason;
        EXPECT_EQ(loadWeightsFile("w.dat", reason), WeightsLoad::Refused) << row.name;
        EXPECT_EQ(reason, row.reason) << row.name;
        EXPECT_TRUE(evaluationWeights == BuiltInWeights) << row.name;
    }
}
