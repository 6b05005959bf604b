// Benchmarks of the engine: perft for the move rules, and fixed-depth searches whose node counts
// are the signature of the search's tree.
//   tarnbench perft "FEN" DEPTH [picker]
//   tarnbench search "FEN" DEPTH [classic|full]
//   tarnbench timed "FEN" MILLISECONDS [classic|full]
//   tarnbench bench [classic|full]
// The search is the classic one unless "full" is named; perft walks the tree as the full search
// does when "picker" is named.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/perft.h"
#include "bench/search_bench.h"
#include "bench/shipped_data.h"
#include "engine/board/board.h"
#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/search/search.h"

using namespace tarn;

namespace {

int usage() {
    std::printf("usage: tarnbench perft \"FEN\" DEPTH [picker]\n");
    std::printf("       tarnbench search \"FEN\" DEPTH [classic|full]\n");
    std::printf("       tarnbench timed \"FEN\" MILLISECONDS [classic|full]\n");
    std::printf("       tarnbench bench [classic|full]\n");
    return 2;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double nodesPerSecond(uint64_t nodes, double ms) { return ms > 0 ? nodes * 1000.0 / ms : 0.0; }

void printSpeed(uint64_t nodes, double ms) {
    std::printf("nodes %llu\n", static_cast<unsigned long long>(nodes));
    std::printf("time %.0f ms\n", ms);
    std::printf("nps %.0f\n", nodesPerSecond(nodes, ms));
}

int runPerft(const std::string& fen, int depth, PerftWalk walk) {
    if (!setUpGame(fen)) {
        std::printf("unplayable position: %s\n", fen.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const uint64_t nodes = perft(game.setupSide, depth, walk);
    printSpeed(nodes, millisecondsSince(start));
    return 0;
}

// The searches use the piece values shipped in the repository's data folder, so that the
// signature does not depend on the folder the program runs in.
void loadPieceValues() {
    const std::string path = shippedDataFile(DefaultPieceFileName);
    if (loadShippedPieceValues()) {
        std::printf("piece values %s\n", path.c_str());
    } else {
        std::printf("piece values: built-in defaults (%s not usable)\n", path.c_str());
    }
}

int runSearch(const std::string& fen, int depth, SearchKind kind) {
    loadPieceValues();
    seedRandom(1);
    SearchRun run;
    if (!runFixedDepthSearch(fen, depth, run, kind)) {
        std::printf("unplayable position: %s\n", fen.c_str());
        return 1;
    }
    std::printf("move %s\n", run.move.empty() ? "(none)" : run.move.c_str());
    printSpeed(run.nodes, run.milliseconds);
    return 0;
}

// Thinks as the engine does with a time per move, and tells how deep it got.
int runTimed(const std::string& fen, int moveTime, SearchKind kind) {
    loadPieceValues();
    seedRandom(1);
    SearchRun run;
    if (!runTimedSearch(fen, moveTime, run, kind)) {
        std::printf("unplayable position: %s\n", fen.c_str());
        return 1;
    }
    std::printf("move %s\n", run.move.empty() ? "(none)" : run.move.c_str());
    std::printf("depth %d completed\n", run.depth);
    printSpeed(run.nodes, run.milliseconds);
    return 0;
}

int runBench(SearchKind kind) {
    loadPieceValues();
    const std::vector<SearchRun> runs = runBenchSuite(kind);
    uint64_t totalNodes = 0;
    double totalMs = 0;
    for (int32_t i = 0; i < BenchPositionCount; ++i) {
        const SearchRun& run = runs[i];
        std::printf("%2d  %-6s %10llu  %s\n", i + 1, run.move.c_str(),
                    static_cast<unsigned long long>(run.nodes), BenchPositions[i]);
        totalNodes += run.nodes;
        totalMs += run.milliseconds;
    }
    std::printf("%s search, depth %d, %d positions\n",
                kind == SearchKind::Full ? "full" : "classic",
                kind == SearchKind::Full ? FullBenchDepth : BenchDepth, BenchPositionCount);
    std::printf("%llu\n", static_cast<unsigned long long>(totalNodes));
    std::printf("time %.0f ms\n", totalMs);
    std::printf("nps %.0f\n", nodesPerSecond(totalNodes, totalMs));
    return 0;
}

// The optional last argument names the search: "classic" (the default) or "full".
bool readSearchKind(int argc, char** argv, int position, SearchKind& kind) {
    kind = SearchKind::Classic;
    if (argc == position) return true;
    if (argc != position + 1) return false;
    const std::string name = argv[position];
    if (name == "full") kind = SearchKind::Full;
    return name == "full" || name == "classic";
}

}  // namespace

int main(int argc, char** argv) {
    initFixedTables();
    if (argc < 2) return usage();
    const std::string command = argv[1];
    SearchKind kind = SearchKind::Classic;
    if (command == "perft" && argc == 4)
        return runPerft(argv[2], std::atoi(argv[3]), PerftWalk::Generator);
    if (command == "perft" && argc == 5 && std::string(argv[4]) == "picker")
        return runPerft(argv[2], std::atoi(argv[3]), PerftWalk::Picker);
    if (command == "search" && readSearchKind(argc, argv, 4, kind))
        return runSearch(argv[2], std::atoi(argv[3]), kind);
    if (command == "timed" && readSearchKind(argc, argv, 4, kind))
        return runTimed(argv[2], std::atoi(argv[3]), kind);
    if (command == "bench" && readSearchKind(argc, argv, 2, kind)) return runBench(kind);
    return usage();
}
