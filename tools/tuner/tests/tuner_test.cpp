// The tuner: reading games into quiet positions, the logistic fit and the written table.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/board/board.h"
#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "tests/unit/data_files_test.h"
#include "tools/tuner/tuner.h"
#include "tools/tuner/weights_tuner.h"

namespace tarn {
namespace {

class TunerTest : public test::DataFolder {
protected:
    // Runs before each test, so a test that loads another table does not affect the next. The
    // built-in evaluation weights are not set here; the tests that evaluate with them set them
    // themselves.
    void SetUp() override {
        test::DataFolder::SetUp();
        initFixedTables();
        // The shipped table, through the engine's own loader.
        writeFile("table.dat", test::readWholeFile(shippedDataFile("points01.dat")));
        // The loader takes a writable buffer and returns nothing; the name still standing there
        // afterwards is the sign that the file was accepted.
        NameBuffer name("table.dat");
        loadPieceValueFile(name.text);
        ASSERT_EQ(name.str(), "table.dat");
    }

    static TrainingSet readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        TrainingSet set;
        readTrainingGames(in, set);
        return set;
    }
};

TEST_F(TunerTest, QuietPositionsAreThoseWithoutChecksCapturesPromotionsOrABareKing) {
    struct Row {
        // The moves are played from the position before the question is asked, because some rows
        // turn on what the last move was and not only on where the pieces stand.
        const char* name;
        const char* position;
        std::vector<std::string> moves;
        bool quiet;
    };
    // The rows built on a last move leave no other cause. After exd5 the pawn on e7 attacks only
    // d6 and f6, so nothing can be taken. After e8=N the knight does not check the king on b8.
    // After e4 a pawn on d4 could take en passant, while the one on a4 is too far away.
    const Row rows[] = {
        {"the start position", "normal", {}, true},
        {"pawns facing each other", "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", {}, true},
        {"the side to move in check", "4k3/3r4/8/8/8/8/7P/r3K3 w - - 0 1", {}, false},
        {"a capture on offer to White", "4k3/4p3/8/3p4/4P3/8/8/4K3 w - - 0 1", {}, false},
        {"a capture on offer to Black", "4k3/4p3/8/3p4/4P3/8/8/4K3 b - - 0 1", {}, false},
        {"a promotion on offer", "4k3/P3p3/8/8/8/8/8/4K3 w - - 0 1", {}, false},
        {"an en passant capture on offer", "4k3/4p3/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e4"}, false},
        {"a double push with no pawn beside it",
         "4k3/4p3/8/8/p7/8/4P3/4K3 w - - 0 1",
         {"e4"},
         true},
        {"right after a capture", "4k3/4p3/8/3p4/4P3/8/8/4K3 w - - 0 1", {"exd5"}, false},
        {"right after a promotion", "1k6/4P3/8/8/8/p7/8/7K w - - 0 1", {"e8=N"}, false},
        {"Black down to its bare king", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {}, false},
        {"White down to its bare king", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", {}, false},
        {"stalemate", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", {}, false},
    };
    for (const Row& row : rows) {
        setUpGame(row.position);
        for (const std::string& move : row.moves)
            ASSERT_TRUE(readMove(move, sideToMove(), playedMoves, bookPlyLimit)) << row.name;
        // Brings the ply in step with the moves just played: 1 after a single e4, 0 where the row
        // has no moves.
        game.ply = static_cast<int32_t>(game.history.size());
        EXPECT_EQ(isQuietPosition(), row.quiet) << row.name;
    }
}

TEST_F(TunerTest, GamesAreReadWithTheirResultsAndOnlyTheirQuietPositionsKept) {
    const TrainingSet set = readFile(TARN_TUNER_DATA "/tiny.pgn");
    // The game without a result is dropped; the one with a move that cannot be played counts up
    // to that move.
    EXPECT_EQ(set.games, 3);
    EXPECT_EQ(set.gamesDropped, 2);
    // Indexed by game number, which counts from 0.
    size_t fromGame[3] = {};
    for (size_t position = 0; position < set.size(); ++position) ++fromGame[set.game[position]];
    // Plies 8 to 12 of the first game, all quiet; ply 8 of the second. (The open game from the
    // start position always has a capture on offer.)
    EXPECT_EQ(fromGame[0], 5u);
    EXPECT_EQ(fromGame[1], 1u);
    for (size_t position = 0; position < set.size(); ++position) {
        // Results are seen from White's side: 1 for a win, 0 for a loss, 0.5 for a draw.
        const float expected[3] = {1.0f, 0.0f, 0.5f};
        EXPECT_EQ(set.result[position], expected[set.game[position]]);
    }
}

TEST_F(TunerTest, TheFeaturesScoreEveryPositionAsTheEngineDoes) {
    const TrainingSet set = readFile(TARN_TUNER_DATA "/tiny.pgn");
    const TableValues table = loadedTableValues();
    for (size_t position = 0; position < set.size(); ++position)
        EXPECT_NEAR(logRatio(set, position, table), set.engineLogRatio[position], 1e-6);
}

// The results are the exact logistic values and not wins and losses, so the error is least at the
// true scale itself. A ratio of 0.5 gives 0.881 at scale 4 and 0.998 at scale 12.
TEST_F(TunerTest, TheScaleFitRecoversTheScaleOfEachSourcesResults) {
    TrainingSet set;
    std::vector<uint32_t> positions;
    const double trueScales[] = {4.0, 12.0};
    for (uint8_t source = 0; source < 2; ++source)
        for (int32_t i = -50; i <= 50; ++i) {
            const double logRatio = i / 100.0;
            // Only the ratio, result and source are filled in; the scale fit needs no features.
            set.engineLogRatio.push_back(static_cast<float>(logRatio));
            set.result.push_back(
                static_cast<float>(1 / (1 + std::exp(-trueScales[source] * logRatio))));
            set.source.push_back(source);
            positions.push_back(static_cast<uint32_t>(set.result.size() - 1));
        }
    // Asks for three sources although only 0 and 1 have positions, to see that a source without
    // data keeps a scale of 1.
    const Scales scales = fitScales(set, positions, 3);
    ASSERT_EQ(scales.size(), 3u);
    EXPECT_NEAR(scales[0], 4.0, 0.01);
    EXPECT_NEAR(scales[1], 12.0, 0.03);
    EXPECT_EQ(scales[2], 1.0);  // no positions
}

// Positions of kings and one more piece each: a knight beats a pawn, knights draw.
TrainingSet knightsAgainstPawns() {
    // The arrays run in parallel, one entry per position, except firstFeature, which has one more:
    // position p owns the features from firstFeature[p] up to firstFeature[p + 1], White's first,
    // and whiteCount[p] says where Black's begin. Hence the 0 pushed before the first position.
    TrainingSet set;
    set.firstFeature.push_back(0);
    const auto add = [&](std::vector<uint16_t> white, std::vector<uint16_t> black, float result) {
        set.whiteCount.push_back(static_cast<uint8_t>(white.size()));
        set.features.insert(set.features.end(), white.begin(), white.end());
        set.features.insert(set.features.end(), black.begin(), black.end());
        set.firstFeature.push_back(static_cast<uint32_t>(set.features.size()));
        set.result.push_back(result);
        set.engineLogRatio.push_back(0);
        set.game.push_back(static_cast<uint32_t>(set.result.size() - 1));
        set.source.push_back(0);
    };
    // A feature is kind * 64 + row * 8 + file with rows and files from 0, so these are e1, c3 and
    // d4. Both sides use the same numbers, as they share one table.
    const uint16_t king = King * 64 + 4, knight = Knight * 64 + 2 * 8 + 2,
                   pawn = Pawn * 64 + 3 * 8 + 3;
    // Each win is matched by the same position with colours exchanged, so the fit cannot explain
    // the results by colour.
    for (int32_t i = 0; i < 4; ++i) {
        add({king, knight}, {king, pawn}, 1);
        add({king, pawn}, {king, knight}, 0);
        add({king, knight}, {king, knight}, 0.5f);
    }
    return set;
}

TEST_F(TunerTest, TheTableFitRaisesWhatWinsAndKeepsEveryEntryAtLeastOne) {
    const TrainingSet set = knightsAgainstPawns();
    TableValues start;
    // With all entries at 100 each side totals 200 in every position, so the starting table sees
    // no advantage anywhere and the fit has to find it from the results.
    for (int32_t kind = 0; kind < 6; ++kind) start.base[kind] = 100;
    std::vector<uint32_t> positions;
    for (uint32_t position = 0; position < set.size(); ++position) positions.push_back(position);
    FitSettings settings;
    settings.iterations = 300;
    settings.learningRate = 2;
    settings.reportEvery = 0;
    FitReport report;
    // No validation positions are passed, so all twelve serve for training; 3.0 is the scale of
    // source 0, the only one.
    const TableValues fitted =
        fitTable(set, positions, {}, {3.0}, start, settings, report, nullptr);

    EXPECT_LT(tableError(set, positions, {3.0}, fitted),
              tableError(set, positions, {3.0}, start) / 2);
    // Both entries start at 100, so the gap can only come from the fit.
    EXPECT_GT(fitted.entry(Knight * 64 + 2 * 8 + 2), fitted.entry(Pawn * 64 + 3 * 8 + 3) + 50);
    for (int32_t feature = 0; feature < TableEntries; ++feature)
        EXPECT_GE(fitted.entry(feature), 1.0);
    // No position holds a queen: the queen's entries keep their values.
    EXPECT_DOUBLE_EQ(fitted.entry(Queen * 64 + 27), 100);
}

TEST_F(TunerTest, TheWrittenTableLoadsInTheEngineWithItsEntriesRoundedAndAtLeastOne) {
    TableValues table;
    // The kinds run from the king at 100.4 to the pawn at 600.4. The extra 0.4 shows whether base
    // and offset are rounded together: for e2, rounding them apart would give 600 + 23 = 623, not
    // 624.
    for (int32_t kind = 0; kind < 6; ++kind) table.base[kind] = 100 * (kind + 1) + 0.4;
    table.offset[Pawn * 64 + 1 * 8 + 4] = 23.3;    // e2: 623.7 reads 624, written as base 600 + 24
    table.offset[Pawn * 64 + 6 * 8 + 0] = -650.0;  // a7: below 1, written as 1
    table.offset[King * 64 + 0 * 8 + 6] = -99.2;   // g1: 1.2 reads 1
    std::ostringstream text;
    writeTableFile(text, table);
    writeFile("fitted.dat", text.str());
    NameBuffer name("fitted.dat");
    loadPieceValueFile(name.text);
    ASSERT_EQ(name.str(), "fitted.dat");
    EXPECT_EQ(pieceValues.values[Pawn][1][4], 624);
    EXPECT_EQ(pieceValues.values[Pawn][6][0], 1);
    EXPECT_EQ(pieceValues.values[King][0][6], 1);
    // No offset was set for the queen, so her entry is the base alone, 200.4 rounded to 200.
    EXPECT_EQ(pieceValues.values[Queen][3][3], 200);
    // The 26 characters are the version line and the base line: 2 + 24.
    EXPECT_EQ(text.str().substr(0, 26), "1\n100 200 300 400 500 600\n");
}

// --- The evaluation weights ---------------------------------------------------------------------

void countMovesAtLeaf(void* context) { *static_cast<int32_t*>(context) = game.ply; }

TEST_F(TunerTest, APositionResolvesToTheQuietEndOfItsCaptures) {
    struct Row {
        const char* name;
        const char* position;
        int32_t moves;
    };
    // The third row stays at 0 because c6 retakes on d5, and a queen for a pawn is worse than not
    // capturing. In the last row the rook is retaken as well, but queen for rook still pays, so
    // the line runs for two moves.
    const Row rows[] = {
        {"nothing to take", "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", 0},
        {"a queen that a pawn takes", "4k3/p7/8/3q4/4P3/8/8/4K3 w - - 0 1", 1},
        {"a guarded pawn the queen would lose herself for", "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1",
         0},
        {"a queen taken and the taker taken back", "4k3/8/2p5/3q4/8/3R4/8/4K3 w - - 0 1", 2},
    };
    // The resolving search uses the full evaluation, so the weights are fixed here to keep the
    // expected lines independent of a weights file.
    evaluationWeights = BuiltInWeights;
    for (const Row& row : rows) {
        setUpGame(row.position);
        // Each move on the line adds one to the ply, so starting from 0 the callback reads the
        // number of moves made.
        game.ply = 0;
        // No row expects -1, so a callback that never ran would show.
        int32_t atLeaf = -1;
        EXPECT_EQ(visitQuietLeaf(countMovesAtLeaf, &atLeaf), row.moves) << row.name;
        EXPECT_EQ(atLeaf, row.moves) << row.name;
        // An empty history shows that the moves made to reach the leaf were all taken back.
        EXPECT_EQ(game.history.size(), 0u) << row.name;
    }
}

TEST_F(TunerTest, TheCountsScoreEveryResolvedPositionAsTheEngineDoes) {
    // Set before reading, because the engine's scores are stored while the games are read and must
    // come from the same weights as the values below.
    evaluationWeights = BuiltInWeights;
    std::ifstream in(TARN_TUNER_DATA "/tiny.pgn", std::ios::binary);
    WeightsSet set;
    readWeightsGames(in, set);
    EXPECT_EQ(set.games, 3);
    // The first two games alone give 5 + 1 quiet positions in the table's reader. Here noisy
    // positions are resolved instead of dropped, so there must be more.
    ASSERT_GT(set.size(), 6u);
    const WeightValues values = valuesOf(BuiltInWeights);
    for (size_t position = 0; position < set.size(); ++position)
        EXPECT_NEAR(scoreOf(set, position, values), set.engineScore[position], 1.0);
}

TEST_F(TunerTest, TheWeightsFitRaisesWhatWins) {
    // Two kinds of position: a knight against a pawn won, a pawn against a knight lost; the
    // knight's weight must come to exceed the pawn's.
    WeightsSet set;
    set.first.push_back(0);
    const int32_t knight = weightIndex(MaterialBlock, Knight),
                  pawn = weightIndex(MaterialBlock, Pawn);
    for (int32_t i = 0; i < 20; ++i) {
        // Counts are White's pieces less Black's: +1 knight and -1 pawn when White has the knight
        // and wins, the reverse when Black has it.
        const int16_t sign = i % 2 == 0 ? 1 : -1;
        set.weight.insert(set.weight.end(),
                          {static_cast<uint16_t>(knight), static_cast<uint16_t>(pawn)});
        set.count.insert(set.count.end(), {sign, static_cast<int16_t>(-sign)});
        set.first.push_back(static_cast<uint32_t>(set.weight.size()));
        set.phase.push_back(12);
        set.endgameScale.push_back(FullScale);
        set.result.push_back(i % 2 == 0 ? 1.0f : 0.0f);
        set.engineScore.push_back(0);
        set.game.push_back(static_cast<uint32_t>(i));
        set.source.push_back(0);
    }
    std::vector<uint32_t> positions;
    for (uint32_t position = 0; position < set.size(); ++position) positions.push_back(position);
    // Each weight has two values, at i and at WeightCount + i. Starting equal, knight and pawn
    // cancel out, so every position scores 0 and is predicted as a draw.
    WeightValues start(2 * WeightCount, 100.0);
    FitSettings settings;
    settings.iterations = 200;
    settings.learningRate = 5;
    // Nothing pulls the weights back towards their start, so the gap can grow as far as the
    // iterations take it.
    settings.regularisation = 0;
    settings.reportEvery = 0;
    FitReport report;
    // At this scale a score of 100 stands for an expected result of 1 / (1 + e^-1) = 0.73, so the
    // gap asked for below is a clear preference.
    const Scales scales{0.01};
    const WeightValues fitted =
        fitWeights(set, positions, {}, scales, start, settings, report, nullptr);
    EXPECT_LT(weightsError(set, positions, scales, &fitted),
              weightsError(set, positions, scales, &start) / 2);
    // Both values of each weight are checked, since at phase 12 both take part in the score and
    // the fit must move both.
    EXPECT_GT(fitted[knight], fitted[pawn] + 100);
    EXPECT_GT(fitted[WeightCount + knight], fitted[WeightCount + pawn] + 100);
    // No position counts the queen: her weights keep their values.
    EXPECT_EQ(fitted[weightIndex(MaterialBlock, Queen)], 100.0);
}

}  // namespace
}  // namespace tarn
