#include "bench/search_bench.h"

#include <chrono>

#include "engine/board/board.h"
#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"

namespace tarn {

const char* const BenchPositions[] = {
    // Openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R b KQkq - 0 5",
    "rnbq1rk1/ppp1bppp/4pn2/3p2B1/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ - 0 6",
    // Middlegames
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1b1kb1r/1pqp1ppp/p1n1pn2/8/3NP3/2N1B3/PPP1BPPP/R2QK2R w KQkq - 0 8",
    "2rq1rk1/pp1bppbp/3p1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 13",
    // Endgames: rooks, pawns, a promotion race, and the lone king
    "8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 w - - 0 40",
    "8/8/4kpp1/3p4/p2P1P2/P3K1P1/7P/8 w - - 0 45",
    "8/1P4k1/8/8/8/8/5p2/K7 w - - 0 1",
    "8/8/8/4k3/8/8/8/3QK3 w - - 0 1",
};
const int32_t BenchPositionCount = sizeof BenchPositions / sizeof BenchPositions[0];

namespace {

// Sets up the position as "setboard" does, with the budget given to both sides; false when the
// position cannot be played.
bool setUpSearch(const std::string& fen, uint8_t timed, int32_t depth, int32_t moveTime) {
    if (!setUpGame(fen)) return false;
    for (ThinkingBudget& budget : thinkingBudgets) {
        budget.timedSearch = timed;
        budget.searchDepth = depth;
        budget.moveTime = moveTime;
    }
    updateLoneKingMode();
    return true;
}

// The engine's choice for the side to move, as its turn makes it, measured. The full search hears
// no input and writes no thinking.
void measureChoice(SearchRun& run, SearchKind kind) {
    const Side side = game.setupSide;
    if (kind == SearchKind::Full) clearFullSearch();
    const uint64_t nodesBefore = searchNodes;
    const auto start = std::chrono::steady_clock::now();
    moveDeadline = programClock() + thinkingBudgets[side].moveTime;
    const bool chosen = kind == SearchKind::Full
                            ? chooseFullMove(side, thinkingBudgets[side], ThinkingChannel{})
                            : chooseMove(side, thinkingBudgets[side]);
    run.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.nodes = searchNodes - nodesBefore;
    run.depth = completedDepth;
    run.move.clear();
    if (chosen) {
        Piece& piece = game.pieces[bestMove.pieceIndex];
        moveTo(piece, bestMove.target);
        setPromotionKind(piece, bestMove.promotion);
        run.move = writeMove(side);
        takeBack(piece);
    }
}

}  // namespace

bool runFixedDepthSearch(const std::string& fen, int32_t depth, SearchRun& run, SearchKind kind) {
    // The engine's own set-up of "setboard", then "sd" for both sides.
    if (!setUpSearch(fen, 0, depth, DefaultMoveTime)) return false;
    measureChoice(run, kind);
    return true;
}

bool runTimedSearch(const std::string& fen, int32_t moveTime, SearchRun& run, SearchKind kind) {
    // The engine's own set-up of "setboard", then "st" for both sides.
    if (!setUpSearch(fen, 1, DefaultSearchDepth, moveTime)) return false;
    measureChoice(run, kind);
    return true;
}

std::vector<SearchRun> runBenchSuite(SearchKind kind) {
    seedRandom(1);
    const int32_t depth = kind == SearchKind::Full ? FullBenchDepth : BenchDepth;
    std::vector<SearchRun> runs(BenchPositionCount);
    for (int32_t i = 0; i < BenchPositionCount; ++i)
        runFixedDepthSearch(BenchPositions[i], depth, runs[i], kind);
    return runs;
}

}  // namespace tarn
