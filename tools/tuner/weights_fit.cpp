// The weights' logistic fit: a position's expected result for White is 1 / (1 + exp(-K * score)),
// the score in centipawns for White. K is fitted first to the engine's own scores, one per source
// of games, then every middlegame and endgame weight by Adam on the mean squared error, the
// positions shared out over a few threads.
#include <algorithm>
#include <cmath>
#include <ostream>
// MinGW's win32 thread model has no std::thread: there the shares are worked one after another.
#if !defined(__MINGW32__) || defined(_GLIBCXX_HAS_GTHREADS)
#include <thread>
// Defined only where <thread> is included, so shareOut tests one name. On MinGW the test reads a
// macro that libstdc++'s own headers define, so a standard header has to come before it.
#define TARN_TUNER_THREADS 1
#endif

#include "tools/tuner/weights_tuner.h"

namespace tarn {

namespace {

// Also the number of shares when they run in sequence: the per-share vectors below are sized by it
// and indexed by the share's number.
constexpr int32_t Threads = 6;

// A score of 0 gives 0.5; with scale 0.004, a score of 100 gives about 0.60 and -100 about 0.40.
double expectedResult(double scale, double score) { return 1 / (1 + std::exp(-scale * score)); }

double middlegameShare(const WeightsSet& set, size_t position) {
    return set.phase[position] / static_cast<double>(FullPhase);
}

// The endgame scale damps this part alone, so the two shares can sum to less than 1: at half of
// FullPhase and half of FullScale they are 0.5 and 0.25.
double endgameShare(const WeightsSet& set, size_t position) {
    return (1 - middlegameShare(set, position)) * set.endgameScale[position] / FullScale;
}

// Calls `work(begin, end, thread)` for equal shares of the list on the threads, and waits.
template <class Work>
void shareOut(size_t count, Work work) {
#ifndef TARN_TUNER_THREADS
    for (int32_t thread = 0; thread < Threads; ++thread)
        work(count * thread / Threads, count * (thread + 1) / Threads, thread);
#else
    std::vector<std::thread> threads;
    for (int32_t thread = 0; thread < Threads; ++thread) {
        // Multiplying before dividing leaves no gap or overlap: 10 positions split at 0, 1, 3, 5,
        // 6, 8 and 10. With fewer positions than shares, some shares are empty.
        const size_t begin = count * thread / Threads, end = count * (thread + 1) / Threads;
        // The bounds and number are copied because they change with the loop; `work` can be held
        // by reference because the threads are joined before this function returns.
        threads.emplace_back([&work, begin, end, thread] { work(begin, end, thread); });
    }
    for (std::thread& thread : threads) thread.join();
#endif
}

// Answers the mean squared error at `values` and overwrites `gradient` with its derivative by each
// weight. `gradient` must already have the size of `values`.
double errorAndGradient(const WeightsSet& set, const std::vector<uint32_t>& positions,
                        const Scales& scales, const WeightValues& values,
                        std::vector<double>& gradient) {
    // Each share sums into its own vector, so the threads need no lock; the sums are merged after
    // the join.
    std::vector<std::vector<double>> gradients(Threads, std::vector<double>(values.size(), 0.0));
    std::vector<double> errors(Threads, 0.0);
    shareOut(positions.size(), [&](size_t begin, size_t end, int32_t thread) {
        std::vector<double>& own = gradients[thread];
        double error = 0;
        for (size_t i = begin; i < end; ++i) {
            const uint32_t position = positions[i];
            const double scale = scales[set.source[position]];
            const double expected = expectedResult(scale, scoreOf(set, position, values));
            const double difference = expected - set.result[position];
            error += difference * difference;
            // Chain rule through the logistic: the derivative of the squared error by the score.
            // An expected 0.6 for a won game at scale 0.004 gives 2 * -0.4 * 0.24 * 0.004 =
            // -0.000768, so raising the score lowers the error.
            const double slope = 2 * difference * expected * (1 - expected) * scale;
            const double middlegame = slope * middlegameShare(set, position);
            const double endgame = slope * endgameShare(set, position);
            for (uint32_t k = set.first[position]; k < set.first[position + 1]; ++k) {
                // The score is linear in the weights, so a weight's derivative is the slope times
                // its taper share and count. A negative count, where Black has more, turns the
                // sign.
                own[set.weight[k]] += middlegame * set.count[k];
                own[WeightCount + set.weight[k]] += endgame * set.count[k];
            }
        }
        errors[thread] = error;
    });
    std::fill(gradient.begin(), gradient.end(), 0.0);
    double error = 0;
    for (int32_t thread = 0; thread < Threads; ++thread) {
        error += errors[thread];
        for (size_t k = 0; k < gradient.size(); ++k) gradient[k] += gradients[thread][k];
    }
    // An empty list divides by 1 and gives error 0 and a zero gradient.
    const double count = std::max<double>(1, static_cast<double>(positions.size()));
    for (double& value : gradient) value /= count;
    return error / count;
}

}  // namespace

WeightValues valuesOf(const EvaluationWeights& weights) {
    WeightValues values(2 * WeightCount);
    for (int32_t index = 0; index < WeightCount; ++index) {
        values[index] = weights.pairs[index].middlegame;
        values[WeightCount + index] = weights.pairs[index].endgame;
    }
    return values;
}

// The inverse of valuesOf up to rounding; std::lround takes halves away from zero, so 12.5 becomes
// 13 and -12.5 becomes -13.
EvaluationWeights weightsOf(const WeightValues& values) {
    EvaluationWeights weights;
    for (int32_t index = 0; index < WeightCount; ++index) {
        weights.pairs[index].middlegame = static_cast<int32_t>(std::lround(values[index]));
        weights.pairs[index].endgame =
            static_cast<int32_t>(std::lround(values[WeightCount + index]));
    }
    return weights;
}

// Must stay in step with errorAndGradient, which differentiates exactly this sum: same index
// layout, same two shares.
double scoreOf(const WeightsSet& set, size_t position, const WeightValues& values) {
    double middlegame = 0, endgame = 0;
    for (uint32_t k = set.first[position]; k < set.first[position + 1]; ++k) {
        middlegame += values[set.weight[k]] * set.count[k];
        endgame += values[WeightCount + set.weight[k]] * set.count[k];
    }
    return middlegame * middlegameShare(set, position) + endgame * endgameShare(set, position);
}

double weightsError(const WeightsSet& set, const std::vector<uint32_t>& positions,
                    const Scales& scales, const WeightValues* values) {
    std::vector<double> errors(Threads, 0.0);
    shareOut(positions.size(), [&](size_t begin, size_t end, int32_t thread) {
        double error = 0;
        for (size_t i = begin; i < end; ++i) {
            const uint32_t position = positions[i];
            const double score =
                values ? scoreOf(set, position, *values) : set.engineScore[position];
            const double difference =
                expectedResult(scales[set.source[position]], score) - set.result[position];
            error += difference * difference;
        }
        errors[thread] = error;
    });
    double error = 0;
    for (const double part : errors) error += part;
    return error / std::max<double>(1, static_cast<double>(positions.size()));
}

Scales fitWeightsScales(const WeightsSet& set, const std::vector<uint32_t>& positions,
                        int32_t sources) {
    Scales scales(static_cast<size_t>(sources), 1.0);
    for (int32_t source = 0; source < sources; ++source) {
        std::vector<uint32_t> own;
        for (const uint32_t position : positions)
            if (set.source[position] == source) own.push_back(position);
        // A source without positions keeps the scale 1.
        if (own.empty()) continue;
        const auto errorAt = [&](double logScale) {
            // Every source gets the trial scale, but `own` holds positions of one source, so only
            // that entry is read.
            Scales trial(static_cast<size_t>(sources), std::exp(logScale));
            return weightsError(set, own, trial, nullptr);
        };
        // Golden-section search on the log of the scale; the error is unimodal in it.
        const double goldenStep = (std::sqrt(5.0) - 1) / 2;
        // The search covers scales from 0.00001 to 1, and the result cannot leave that range.
        double low = std::log(1e-5), high = std::log(1.0);
        double left = high - goldenStep * (high - low), right = low + goldenStep * (high - low);
        double leftError = errorAt(left), rightError = errorAt(right);
        for (int32_t step = 0; step < 60; ++step) {
            if (leftError < rightError) {
                // The golden ratio puts the surviving inner point exactly where the narrower
                // interval needs one, so each step costs a single new error pass. The old point
                // must be moved before its replacement is computed. Sixty steps shrink the
                // interval to about 3e-13 of its width.
                high = right, right = left, rightError = leftError;
                left = high - goldenStep * (high - low);
                leftError = errorAt(left);
            } else {
                low = left, left = right, leftError = rightError;
                right = low + goldenStep * (high - low);
                rightError = errorAt(right);
            }
        }
        scales[static_cast<size_t>(source)] = std::exp((low + high) / 2);
    }
    return scales;
}

WeightValues fitWeights(const WeightsSet& set, const std::vector<uint32_t>& training,
                        const std::vector<uint32_t>& validation, const Scales& scales,
                        const WeightValues& start, const FitSettings& settings, FitReport& report,
                        std::ostream* log) {
    // Epsilon keeps the step defined for a weight that no training position counts: its moments
    // stay 0 and 0 / Epsilon leaves it at its start value.
    constexpr double Beta1 = 0.9, Beta2 = 0.999, Epsilon = 1e-12;
    WeightValues values = start, best = start;
    const size_t parameters = values.size();
    std::vector<double> gradient(parameters), moment(parameters, 0.0), square(parameters, 0.0);
    const std::vector<uint32_t>& judged = validation.empty() ? training : validation;
    // The start weights compete as iteration 0, so they are returned when no checked iteration
    // beats them.
    double bestError = weightsError(set, judged, scales, &values);
    report = FitReport{weightsError(set, training, scales, &values), bestError, 0};

    for (int32_t iteration = 1; iteration <= settings.iterations; ++iteration) {
        const double trainingError = errorAndGradient(set, training, scales, values, gradient);
        // Undoes the moments' bias towards their zero start. At iteration 1 the moment is 0.1 of
        // the gradient and the correction 0.1, so the first step is about `learningRate` whatever
        // the gradient's size.
        const double correction1 = 1 - std::pow(Beta1, iteration),
                     correction2 = 1 - std::pow(Beta2, iteration);
        for (size_t k = 0; k < parameters; ++k) {
            // The penalty pulls towards the start weights, not towards zero, so rarely counted
            // weights stay near their old values.
            const double value = gradient[k] + 2 * settings.regularisation * (values[k] - start[k]);
            moment[k] = Beta1 * moment[k] + (1 - Beta1) * value;
            square[k] = Beta2 * square[k] + (1 - Beta2) * value * value;
            values[k] -= settings.learningRate * (moment[k] / correction1) /
                         (std::sqrt(square[k] / correction2) + Epsilon);
            values[k] = std::clamp(values[k], -9999.0, 9999.0);
        }

        const bool reporting = settings.reportEvery > 0 && iteration % settings.reportEvery == 0;
        // Only these iterations are judged for `best`; with reportEvery 0, the last one alone is
        // compared with the start.
        if (reporting || iteration == settings.iterations) {
            const double judgedError = weightsError(set, judged, scales, &values);
            if (judgedError < bestError) {
                bestError = judgedError;
                best = values;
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
