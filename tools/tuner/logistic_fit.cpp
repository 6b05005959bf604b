// The logistic fit: a position's expected result for White is 1 / (1 + exp(-K * log ratio)), the
// ratio being the engine's evaluation for White. K is fitted first to the engine's own scores, one
// per source of games, then the table's base values and offsets by Adam on the mean squared error.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/data/data.h"
#include "tools/tuner/tuner.h"

namespace tarn {

namespace {

// With K = 1 this is the ratio's share of the whole: a ratio of 3 gives 3 / (3 + 1) = 0.75. Equal
// sides have log ratio 0 and give 0.5 at any K.
double expectedResult(double scale, double logRatio) {
    return 1 / (1 + std::exp(-scale * logRatio));
}

// The squares a kind can stand on: pawns never stand on the first or the last rank.
bool canStandOn(int32_t kind, int32_t row) { return kind != Pawn || (row > 0 && row < 7); }

// Every entry at least 1, by raising offsets.
void keepEntriesPositive(TableValues& table) {
    // Only the offset moves, since the base is shared by the kind's 64 squares: with base 100, an
    // offset of -120 becomes -99. Positive entries keep the side sums usable as divisors and under
    // the logarithm.
    for (int32_t feature = 0; feature < TableEntries; ++feature)
        table.offset[feature] = std::max(table.offset[feature], 1 - table.base[feature / 64]);
}

// The error's gradient with respect to every entry, over the positions of the list.
double errorAndGradient(const TrainingSet& set, const std::vector<uint32_t>& positions,
                        const Scales& scales, const TableValues& table,
                        std::vector<double>& gradient) {
    // The caller reuses one vector across iterations, and the loop below only adds to it. It must
    // already hold TableEntries elements.
    std::fill(gradient.begin(), gradient.end(), 0.0);
    double entries[TableEntries];
    for (int32_t feature = 0; feature < TableEntries; ++feature)
        entries[feature] = table.entry(feature);
    double error = 0;
    for (const uint32_t position : positions) {
        // A position's features are one contiguous run, White's first and then Black's. The run
        // ends where the next position's begins, so firstFeature needs one element beyond the last
        // position.
        const uint32_t first = set.firstFeature[position], end = set.firstFeature[position + 1];
        const uint32_t whiteEnd = first + set.whiteCount[position];
        double white = 0, black = 0;
        for (uint32_t i = first; i < whiteEnd; ++i) white += entries[set.features[i]];
        for (uint32_t i = whiteEnd; i < end; ++i) black += entries[set.features[i]];
        const double scale = scales[set.source[position]];
        // Both sums must be above zero, so each side needs at least one feature.
        const double expected = expectedResult(scale, std::log(white / black));
        const double difference = expected - set.result[position];
        error += difference * difference;
        // d error / d log ratio, then d log ratio / d entry: 1 / white for White's, -1 / black for
        // Black's.
        const double slope = 2 * difference * expected * (1 - expected) * scale;
        // A feature that occurs twice in the run is added twice, matching its double weight in the
        // sum. Both sides update the same gradient array because they read the same entries.
        for (uint32_t i = first; i < whiteEnd; ++i) gradient[set.features[i]] += slope / white;
        for (uint32_t i = whiteEnd; i < end; ++i) gradient[set.features[i]] -= slope / black;
    }
    // The floor of 1 makes an empty list answer 0 instead of dividing by zero.
    const double count = std::max<double>(1, static_cast<double>(positions.size()));
    for (double& value : gradient) value /= count;
    return error / count;
}

}  // namespace

// Splits each loaded value into its kind's rounded mean and a per-square offset, so that base plus
// offset restores the value. With a mean of 99.6 the base is 100, and a square worth 105 gets
// offset 5.
TableValues loadedTableValues() {
    TableValues table;
    for (int32_t kind = 0; kind < 6; ++kind) {
        double sum = 0;
        int32_t squares = 0;
        for (int32_t row = 0; row < 8; ++row)
            for (int32_t file = 0; file < 8; ++file)
                if (canStandOn(kind, row)) {
                    sum += pieceValues.values[kind][row][file];
                    ++squares;
                }
        // The mean covers 48 squares for pawns and 64 for the other kinds. Offsets are still
        // filled for all 64 below, the pawns' unreachable ranks included.
        table.base[kind] = std::round(sum / squares);
        for (int32_t row = 0; row < 8; ++row)
            for (int32_t file = 0; file < 8; ++file)
                table.offset[kind * 64 + row * 8 + file] =
                    pieceValues.values[kind][row][file] - table.base[kind];
    }
    return table;
}

// Positive when White's sum is the larger, 0 when the sums are equal. It must add up the features
// just as errorAndGradient does, or the judged error and the gradient would describe different
// functions.
double logRatio(const TrainingSet& set, size_t position, const TableValues& table) {
    const uint32_t first = set.firstFeature[position], end = set.firstFeature[position + 1];
    const uint32_t whiteEnd = first + set.whiteCount[position];
    double white = 0, black = 0;
    for (uint32_t i = first; i < whiteEnd; ++i) white += table.entry(set.features[i]);
    for (uint32_t i = whiteEnd; i < end; ++i) black += table.entry(set.features[i]);
    return std::log(white / black);
}

// Uses the log ratios stored with the set, so the result does not depend on any table being
// fitted.
double engineError(const TrainingSet& set, const std::vector<uint32_t>& positions,
                   const Scales& scales) {
    double error = 0;
    for (const uint32_t position : positions) {
        const double scale = scales[set.source[position]];
        const double difference =
            expectedResult(scale, set.engineLogRatio[position]) - set.result[position];
        error += difference * difference;
    }
    return error / std::max<double>(1, static_cast<double>(positions.size()));
}

// Works the ratios out afresh from the given table, which makes each call a full pass over the
// positions' features.
double tableError(const TrainingSet& set, const std::vector<uint32_t>& positions,
                  const Scales& scales, const TableValues& table) {
    double error = 0;
    for (const uint32_t position : positions) {
        const double scale = scales[set.source[position]];
        const double difference =
            expectedResult(scale, logRatio(set, position, table)) - set.result[position];
        error += difference * difference;
    }
    return error / std::max<double>(1, static_cast<double>(positions.size()));
}

double fitScale(const TrainingSet& set, const std::vector<uint32_t>& positions) {
    // The sum is left undivided because the search only compares errors over the same positions.
    const auto engineErrorAt = [&](double scale) {
        double error = 0;
        for (const uint32_t position : positions) {
            const double difference =
                expectedResult(scale, set.engineLogRatio[position]) - set.result[position];
            error += difference * difference;
        }
        return error;
    };
    // Golden-section search on the log of the scale; the error is unimodal in it.
    const double goldenStep = (std::sqrt(5.0) - 1) / 2;
    // K is sought between 0.01 and 10000; a best value outside that range ends up close to the
    // nearer limit.
    double low = std::log(0.01), high = std::log(10000.0);
    double left = high - goldenStep * (high - low), right = low + goldenStep * (high - low);
    double leftError = engineErrorAt(std::exp(left));
    double rightError = engineErrorAt(std::exp(right));
    for (int32_t step = 0; step < 80; ++step) {
        if (leftError < rightError) {
            // The order matters: high takes the old right before right is overwritten. By the
            // golden ratio the old left point falls where the new right one belongs (0.618 squared
            // is 0.382), so its error is reused and each step costs one new evaluation.
            high = right, right = left, rightError = leftError;
            left = high - goldenStep * (high - low);
            leftError = engineErrorAt(std::exp(left));
        } else {
            // The mirror case, which also takes ties: the lower part is dropped and the old right
            // point serves as the new left.
            low = left, left = right, leftError = rightError;
            right = low + goldenStep * (high - low);
            rightError = engineErrorAt(std::exp(right));
        }
    }
    // After 80 steps the bracket, 13.8 wide at first, has shrunk to about the precision of a
    // double, so the midpoint stands for either end.
    return std::exp((low + high) / 2);
}

// Each source is fitted on its own positions alone. A source with none in the list keeps the scale
// 1.
Scales fitScales(const TrainingSet& set, const std::vector<uint32_t>& positions, int32_t sources) {
    Scales scales(static_cast<size_t>(sources), 1.0);
    for (int32_t source = 0; source < sources; ++source) {
        std::vector<uint32_t> own;
        for (const uint32_t position : positions)
            if (set.source[position] == source) own.push_back(position);
        if (!own.empty()) scales[static_cast<size_t>(source)] = fitScale(set, own);
    }
    return scales;
}

// Runs Adam on the training positions and returns the table with the lowest error among the start
// and those judged on the way. Without validation positions, the training positions do the
// judging.
TableValues fitTable(const TrainingSet& set, const std::vector<uint32_t>& training,
                     const std::vector<uint32_t>& validation, const Scales& scales,
                     const TableValues& start, const FitSettings& settings, FitReport& report,
                     std::ostream* log) {
    constexpr double Beta1 = 0.9, Beta2 = 0.999, Epsilon = 1e-12;
    constexpr int32_t Parameters = 6 + TableEntries;  // base values first, then offsets
    TableValues table = start, best = start;
    std::vector<double> gradient(TableEntries), moment(Parameters, 0.0), square(Parameters, 0.0);
    const std::vector<uint32_t>& judged = validation.empty() ? training : validation;
    double bestError = tableError(set, judged, scales, table);
    // Iteration 0 stands for the start table: this report and that table are the answer when no
    // judged iteration improves on them.
    report = FitReport{errorAndGradient(set, training, scales, table, gradient), bestError, 0};

    for (int32_t iteration = 1; iteration <= settings.iterations; ++iteration) {
        // Measured before this iteration's update, while the judged error below is measured after
        // it.
        const double trainingError = errorAndGradient(set, training, scales, table, gradient);
        // The averages start at zero and would be too small at first. In iteration 1 the moment is
        // 0.1 times the gradient and is divided by 0.1, so the first step is about the learning
        // rate in size. Counting from 0 would make both divisors zero.
        const double correction1 = 1 - std::pow(Beta1, iteration),
                     correction2 = 1 - std::pow(Beta2, iteration);
        // Updates the parameter's running averages as well as returning the amount to subtract, so
        // it must run once per parameter in each iteration.
        auto step = [&](int32_t parameter, double value) {
            moment[parameter] = Beta1 * moment[parameter] + (1 - Beta1) * value;
            square[parameter] = Beta2 * square[parameter] + (1 - Beta2) * value * value;
            // Epsilon keeps a parameter whose gradient has been zero throughout at a step of 0
            // instead of 0 / 0.
            return settings.learningRate * (moment[parameter] / correction1) /
                   (std::sqrt(square[parameter] / correction2) + Epsilon);
        };
        // A base value is part of all 64 entries of its kind, so its gradient is the sum of
        // theirs.
        double baseGradient[6] = {};
        for (int32_t feature = 0; feature < TableEntries; ++feature)
            baseGradient[feature / 64] += gradient[feature];
        for (int32_t kind = 0; kind < 6; ++kind) table.base[kind] -= step(kind, baseGradient[kind]);
        for (int32_t feature = 0; feature < TableEntries; ++feature) {
            // The derivative of regularisation times the squared distance from the starting
            // offset; 5 above the start at 0.01 gives a pull of 0.1. Base values have no such
            // pull, and the reported errors leave the penalty out.
            const double pull =
                2 * settings.regularisation * (table.offset[feature] - start.offset[feature]);
            table.offset[feature] -= step(6 + feature, gradient[feature] + pull);
        }
        // Has to follow both updates, since a lower base can push an entry below 1 too, and
        // precede the judging, so that a kept table meets the limit.
        keepEntriesPositive(table);

        const bool reporting = settings.reportEvery > 0 && iteration % settings.reportEvery == 0;
        // Only tables judged here can be returned, so reportEvery also sets how often a candidate
        // is taken. The last iteration is judged even when reporting is off.
        if (reporting || iteration == settings.iterations) {
            const double judgedError = tableError(set, judged, scales, table);
            // Strictly less, so the earlier of two equal tables stays.
            if (judgedError < bestError) {
                bestError = judgedError;
                best = table;
                report = FitReport{trainingError, judgedError, iteration};
            }
            if (reporting && log != nullptr) {
                *log << "iteration " << iteration << "  training error " << trainingError;
                if (!validation.empty()) *log << "  held-out error " << judgedError;
                *log << std::endl;
            }
        }
    }
    return best;
}

}  // namespace tarn
