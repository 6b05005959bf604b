// Reading played games into resolved positions for the weights' fit: each position of a game is
// resolved by the quiescence search, and the evaluation's counts at the quiet position it leads
// to are kept with the game's result.
#include <istream>

#include "engine/board/board.h"
#include "engine/evaluation/evaluation.h"
#include "tools/tuner/weights_tuner.h"

namespace tarn {

namespace {

struct LeafRecord {
    WeightsSet& set;
    float result;
    uint32_t game;
    uint8_t source;
};

void recordLeaf(void* context) {
    LeafRecord& record = *static_cast<LeafRecord*>(context);
    if (hasOnlyKing(White) || hasOnlyKing(Black)) return;
    WeightsSet& set = record.set;
    static EvaluationTrace trace;
    traceEvaluation(trace);
    for (int32_t index = 0; index < WeightCount; ++index) {
        if (trace.counts[index] == 0) continue;
        set.weight.push_back(static_cast<uint16_t>(index));
        set.count.push_back(static_cast<int16_t>(trace.counts[index]));
    }
    set.first.push_back(static_cast<uint32_t>(set.weight.size()));
    set.phase.push_back(static_cast<uint8_t>(trace.phase));
    set.endgameScale.push_back(static_cast<uint8_t>(trace.endgameScale));
    set.result.push_back(record.result);
    set.engineScore.push_back(static_cast<float>(evaluateFull(White)));
    set.game.push_back(record.game);
    set.source.push_back(record.source);
}

}  // namespace

void readWeightsGames(std::istream& pgn, WeightsSet& set, uint8_t source) {
    if (set.first.empty()) set.first.push_back(0);
    replayGames(
        pgn,
        [&](float result, uint32_t gameNumber) {
            const Side side = sideToMove();
            if (hasOnlyKing(White) || hasOnlyKing(Black)) return;
            if (isInCheck(side) || hasNoLegalMove(side)) return;
            LeafRecord record{set, result, gameNumber, source};
            visitQuietLeaf(recordLeaf, &record);
        },
        set.games, set.gamesDropped);
}

}  // namespace tarn
