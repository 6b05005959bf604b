// Benchmarks of the engine: perft for the move rules.
//   tarnbench perft "FEN" DEPTH
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/perft.h"
#include "engine/board/board.h"

using namespace tarn;

namespace {

int usage() {
    std::printf("usage: tarnbench perft \"FEN\" DEPTH\n");
    return 2;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void printSpeed(uint64_t nodes, double ms) {
    std::printf("nodes %llu\n", static_cast<unsigned long long>(nodes));
    std::printf("time %.0f ms\n", ms);
    std::printf("nps %.0f\n", ms > 0 ? nodes * 1000.0 / ms : 0.0);
}

int runPerft(const std::string& fen, int depth) {
    if (!setUpPosition(fen)) {
        std::printf("unplayable position: %s\n", fen.c_str());
        return 1;
    }
    game.history.clear();
    const auto start = std::chrono::steady_clock::now();
    const uint64_t nodes = perft(game.setupSide, depth);
    printSpeed(nodes, millisecondsSince(start));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    initFixedTables();
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "perft" && argc == 4) return runPerft(argv[2], std::atoi(argv[3]));
    return usage();
}
