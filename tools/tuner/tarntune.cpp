// tarntune: fits the piece-value table, or the full search's evaluation weights, to the results
// of played games.
//
//   tarntune [--table FILE | --weights FILE [--source FILE]] [--out FILE] [--iterations N]
//            [--rate R] [--regularisation L] [--no-holdout] GAMES.pgn...
//
// Reads the quiet positions of the games, fits the logistic scale of each game file to the engine's
// own evaluation with the starting table (default data/points01.dat), then the table's base values
// and offsets, and writes the table with the lowest error on the held-out games (every tenth game).
// With --weights it fits the evaluation weights instead, starting from that file, over every
// position of the games resolved by a quiescence search; --source also writes the engine's
// built-in weights' source file with the fitted numbers.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/board/board.h"
#include "engine/data/data.h"
#include "engine/text/text.h"
#include "tools/data_file_arguments.h"
#include "tools/tuner/tuner.h"
#include "tools/tuner/weights_tuner.h"

using namespace tarn;

namespace {

constexpr const char* Usage =
    "usage: tarntune [--table FILE | --weights FILE [--source FILE]] [--out FILE] [--iterations N] "
    "[--rate R] [--regularisation L] [--no-holdout] GAMES.pgn...";

// An empty startPath means the table is fitted instead, and an empty sourcePath means no source
// file is written.
struct WeightsRun {
    std::string startPath;
    std::string outPath;
    std::string sourcePath;
};

// Returns the program's exit code: 0 once everything asked for is written, 1 on failure. The
// settings come by value because the reporting interval is set here.
int tuneWeights(const WeightsRun& paths, FitSettings settings, bool holdOut,
                const std::vector<std::string>& games) {
    std::string reason;
    if (loadWeightsFile(paths.startPath.c_str(), reason) != WeightsLoad::Loaded) {
        std::cerr << "tarntune: " << paths.startPath << " is not a valid weights file"
                  << (reason.empty() ? std::string() : ": " + reason) << '\n';
        return 1;
    }
    // A copy, because the reload of the written file at the end puts the fitted weights into
    // evaluationWeights.
    const EvaluationWeights startWeights = evaluationWeights;
    WeightsSet set;
    for (size_t source = 0; source < games.size(); ++source) {
        std::ifstream in(games[source], std::ios::binary);
        if (!in) {
            std::cerr << "tarntune: cannot read " << games[source] << '\n';
            return 1;
        }
        // The cast keeps the index whole because main refuses more than 255 files, so the highest
        // index is 254.
        readWeightsGames(in, set, static_cast<uint8_t>(source));
    }
    std::cout << "games " << set.games << " (" << set.gamesDropped
              << " without a result or cut short), resolved positions " << set.size() << std::endl;
    if (set.size() == 0) return 1;

    // The counts must score every position as the engine's evaluation does, but for its
    // rounding.
    const WeightValues start = valuesOf(startWeights);
    // If the linear counts and the engine's evaluation differed, the fit would lower the error of
    // a function the engine does not compute. A gap of up to 1.0, that value included, passes as
    // rounding; a single position beyond it stops the run.
    size_t disagreements = 0;
    for (size_t position = 0; position < set.size(); ++position)
        if (std::abs(scoreOf(set, position, start) - set.engineScore[position]) > 1.0)
            ++disagreements;
    if (disagreements > 0) {
        std::cerr << "tarntune: the counts disagree with the engine's evaluation in "
                  << disagreements << " positions\n";
        return 1;
    }

    // Whole games are held out, those numbered 9, 19, 29 and so on, because positions of one game
    // share a result and resemble each other: split between the sets, they would make the held-out
    // error look better than it is. With holdOut false, validation stays empty.
    std::vector<uint32_t> training, validation;
    for (uint32_t position = 0; position < set.size(); ++position)
        (holdOut && set.game[position] % 10 == 9 ? validation : training).push_back(position);
    // The scales come from the training positions alone and stay fixed during the fit, so the
    // errors before and after it can be compared.
    const Scales scales = fitWeightsScales(set, training, static_cast<int32_t>(games.size()));
    for (size_t source = 0; source < games.size(); ++source)
        std::cout << "scale " << scales[source] << " for " << games[source] << '\n';
    std::cout << "training error " << weightsError(set, training, scales, &start);
    if (!validation.empty())
        std::cout << "  held-out error " << weightsError(set, validation, scales, &start);
    std::cout << std::endl;

    FitReport report;
    settings.reportEvery = 100;
    const WeightValues fitted =
        fitWeights(set, training, validation, scales, start, settings, report, &std::cout);
    // Without held-out positions there is no independent error to choose an iteration by, so the
    // report speaks of the last one instead of the best.
    std::cout << (validation.empty() ? "last" : "best") << " at iteration " << report.bestIteration
              << "  training error " << report.trainingError;
    if (!validation.empty()) std::cout << "  held-out error " << report.validationError;
    std::cout << std::endl;

    // The comparison after the reload needs the weights in the form the engine holds, not the
    // fit's floating-point values.
    const EvaluationWeights written = weightsOf(fitted);
    {
        // The inner block closes the stream, so that buffered output is in the file before the
        // engine reads it back.
        std::ofstream out(paths.outPath, std::ios::binary);
        writeWeights(out, written);
        if (!out) {
            std::cerr << "tarntune: cannot write " << paths.outPath << '\n';
            return 1;
        }
    }
    // Being accepted is not enough here: the weights read back must equal the ones written. The
    // source file follows only after this check, so it holds numbers that the engine has loaded.
    if (loadWeightsFile(paths.outPath.c_str(), reason) != WeightsLoad::Loaded ||
        !(evaluationWeights == written)) {
        std::cerr << "tarntune: the engine does not accept the written " << paths.outPath << '\n';
        return 1;
    }
    std::cout << "written " << paths.outPath << std::endl;
    if (!paths.sourcePath.empty()) {
        std::ofstream out(paths.sourcePath, std::ios::binary);
        writeBuiltInWeightsSource(out, written);
        if (!out) {
            std::cerr << "tarntune: cannot write " << paths.sourcePath << '\n';
            return 1;
        }
        std::cout << "written " << paths.sourcePath << std::endl;
    }
    return 0;
}

}  // namespace

// Exit code 2 stands for a wrong command line, 1 for a failure in the work itself. The weights run
// branches off before any table is loaded.
int main(int argc, char** argv) {
    std::string tablePath = std::string("data/") + DefaultPieceFileName;
    // The default output is a bare name, so it goes to the current directory and not to data/,
    // where the default starting table is read.
    std::string outPath = DefaultPieceFileName;
    FitSettings settings;
    std::vector<std::string> games;
    bool holdOut = true;
    WeightsRun weightsRun;
    // outPath already holds the table's default name, so this flag is what tells a name given by
    // the user from that default when the weights run picks its own.
    bool outGiven = false;
    // An option with a value moves i past it, and that value is taken as it stands, even with a
    // leading dash. A missing or malformed number makes its branch fail, and since the option
    // starts with a dash it ends at the usage message. Iterations are cut to a whole number: 250.9
    // gives 250.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        double number = 0;
        if (argument == "--table" && i + 1 < argc)
            tablePath = argv[++i];
        else if (argument == "--out" && i + 1 < argc)
            outPath = argv[++i], outGiven = true;
        else if (argument == "--weights" && i + 1 < argc)
            weightsRun.startPath = argv[++i];
        else if (argument == "--source" && i + 1 < argc)
            weightsRun.sourcePath = argv[++i];
        else if (argument == "--iterations" && tools::readNumber(i, argc, argv, number))
            settings.iterations = static_cast<int32_t>(number);
        else if (argument == "--rate" && tools::readNumber(i, argc, argv, number))
            settings.learningRate = number;
        else if (argument == "--regularisation" && tools::readNumber(i, argc, argv, number))
            settings.regularisation = number;
        else if (argument == "--no-holdout")
            holdOut = false;
        else if (!argument.empty() && argument[0] != '-')
            games.push_back(argument);
        else {
            std::cerr << Usage << '\n';
            return 2;
        }
    }
    if (games.empty()) {
        std::cerr << Usage << '\n';
        return 2;
    }

    // Must come before positions are set up or evaluated, so it stands ahead of both kinds of run.
    initFixedTables();
    // Each position keeps its file's index as a uint8_t, which selects its scale.
    if (games.size() > 255) {
        std::cerr << "tarntune: at most 255 game files\n";
        return 2;
    }
    // With --weights a --table option has no effect, since this branch returns before tablePath is
    // used.
    if (!weightsRun.startPath.empty()) {
        weightsRun.outPath = outGiven ? outPath : DefaultWeightsFileName;
        return tuneWeights(weightsRun, settings, holdOut, games);
    }
    if (!weightsRun.sourcePath.empty()) {
        std::cerr << Usage << '\n';
        return 2;
    }
    // The table has to be loaded before the games are read: the engine's log ratios stored with
    // the positions are compared below with the values of this same table.
    if (!tools::loadDataFile("tarntune", tablePath, loadPieceValueFile)) {
        std::cerr << "tarntune: " << tablePath << " is not a valid piece-value file\n";
        return 1;
    }
    TrainingSet set;
    for (size_t source = 0; source < games.size(); ++source) {
        std::ifstream in(games[source], std::ios::binary);
        if (!in) {
            std::cerr << "tarntune: cannot read " << games[source] << '\n';
            return 1;
        }
        readTrainingGames(in, set, static_cast<uint8_t>(source));
    }
    std::cout << "games " << set.games << " (" << set.gamesDropped
              << " without a result or cut short), quiet positions " << set.size() << std::endl;
    if (set.size() == 0) return 1;

    // The features must score every position exactly as the engine's evaluation does.
    const TableValues start = loadedTableValues();
    // The limit is much tighter than for the weights, whose engine scores are rounded: here 1e-5
    // only leaves room for floating-point error.
    size_t disagreements = 0;
    for (size_t position = 0; position < set.size(); ++position)
        if (std::abs(logRatio(set, position, start) - set.engineLogRatio[position]) > 1e-5)
            ++disagreements;
    if (disagreements > 0) {
        std::cerr << "tarntune: the table disagrees with the engine's evaluation in "
                  << disagreements << " positions\n";
        return 1;
    }

    // Game 9 goes to validation with all its positions, games 0 to 8 to training, so a set of
    // fewer than ten games has nothing held out.
    std::vector<uint32_t> training, validation;
    for (uint32_t position = 0; position < set.size(); ++position)
        (holdOut && set.game[position] % 10 == 9 ? validation : training).push_back(position);
    // One scale per game file: each file's games turn the same ratio into a result with their own
    // certainty.
    const Scales scales = fitScales(set, training, static_cast<int32_t>(games.size()));
    for (size_t source = 0; source < games.size(); ++source)
        std::cout << "scale " << scales[source] << " for " << games[source] << '\n';
    std::cout << "training error " << engineError(set, training, scales);
    if (!validation.empty())
        std::cout << "  held-out error " << engineError(set, validation, scales);
    std::cout << std::endl;

    FitReport report;
    settings.reportEvery = 100;
    const TableValues fitted =
        fitTable(set, training, validation, scales, start, settings, report, &std::cout);
    std::cout << (validation.empty() ? "last" : "best") << " at iteration " << report.bestIteration
              << "  training error " << report.trainingError;
    if (!validation.empty()) std::cout << "  held-out error " << report.validationError;
    std::cout << std::endl;

    {
        // Closed at the end of this block, before the loader opens the same path.
        std::ofstream out(outPath, std::ios::binary);
        writeTableFile(out, fitted);
        if (!out) {
            std::cerr << "tarntune: cannot write " << outPath << '\n';
            return 1;
        }
    }
    // Only acceptance is checked, not equality: writeTableFile rounds the entries and raises those
    // below 1, so the loaded table may differ a little from the fitted one.
    if (!tools::loadDataFile("tarntune", outPath, loadPieceValueFile)) {
        std::cerr << "tarntune: the engine does not accept the written " << outPath << '\n';
        return 1;
    }
    std::cout << "written " << outPath << std::endl;
    return 0;
}
