// The UCI session in-process: the input is the lines after the first "uci", run one by one as the
// session runs them, with the shipped data files loaded. The limits of every "go" are made tiny
// (a depth of at most 2, or a deadline reached at once) and the full search's table small; after
// every line the engine's invariants are checked. Every line the engine writes must be one of the
// protocol's, and every "bestmove" a legal move of the position it answered, or the null move
// where that position has none.
#include <algorithm>
#include <sstream>

#include "bench/shipped_data.h"
#include "engine/front/front.h"
#include "engine/front/uci.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"
#include "engine/search/transposition_table.h"
#include "engine/text/protocol_texts.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/engine_invariants.h"

using namespace tarn;

namespace {

// The engine's records as start-up leaves them, restored before every input.
struct StartState {
    GameState game;
    int32_t bookPlyLimit;
    std::string setupText;
    LoopState loop;
    SearchChoice search;
};

StartState& startState() {
    static StartState state;
    return state;
}

void restoreStartState() {
    const StartState& start = startState();
    game = start.game;
    bookPlyLimit = start.bookPlyLimit;
    playedMoves.clear();
    setupText = start.setupText;
    loopState = start.loop;
    searchChoice = start.search;
    uciSettings = UciSettings{};
    switchLoneKingModeOff();
    bestMove = BestMove{};
    resetTimeControl();
    seedRandom(1);
}

// The session's command words, as its table tests them: the first of them in a line is its
// command.
constexpr const char* CommandWords[] = {"uci",      "debug",      "isready",  "setoption",
                                        "register", "ucinewgame", "position", "go",
                                        "stop",     "ponderhit",  "quit"};

std::size_t commandAt(const Words& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (const char* command : CommandWords) {
            if (words[i] == command) return i;
        }
    }
    return words.size();
}

// The line's limits, cut down so that the search stays within two plies or its first iteration.
GoLimits tinyLimits(const Words& words) {
    GoLimits limits = readGoLimits(words);
    const Side side = sideToMove();
    limits.nodes = std::min<uint64_t>(limits.nodes, 2000);
    if (limits.moveTime >= 0) {
        limits.moveTime = 0;
    } else if (limits.time[side] >= 0) {
        limits.time[side] = std::min<int64_t>(limits.time[side], 1);
    } else if (limits.depth > 0) {
        limits.depth = std::min(limits.depth, 2);
    } else {
        limits.moveTime = 0;
    }
    return limits;
}

bool startsWith(const std::string& line, std::string_view prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

bool isUciLine(const std::string& line) {
    for (const char* id : UciIdLines) {
        if (line == id) return true;
    }
    return line == UciOkReply || line == ReadyOkReply || startsWith(line, "option name ") ||
           startsWith(line, "info depth ") || startsWith(line, "info string ") ||
           startsWith(line, BestMovePrefix);
}

// The answer of a "go" names a legal move of the position, or the null move where it has none.
void checkBestMove(const std::string& output) {
    const std::vector<std::string> lines = fuzz::splitLines(output);
    fuzz::require(!lines.empty() && startsWith(lines.back(), BestMovePrefix),
                  "go without bestmove");
    const std::string move = lines.back().substr(std::string_view(BestMovePrefix).size());
    Move legal;
    game.ply = static_cast<int32_t>(game.history.size());
    const bool playable = loopState.positionPlayable;
    if (move == UciNullMove) {
        fuzz::require(!playable || hasNoLegalMove(sideToMove()),
                      "the null move with a move to play");
    } else {
        fuzz::require(playable && readCoordinateMove(move, sideToMove(), legal),
                      "bestmove is not legal");
    }
}

// Runs one line; answers false when the session ends.
bool runLine(const Words& words) {
    std::stringbuf& output = fuzz::engineOutput();
    const std::size_t at = commandAt(words);
    bool more = true;
    const std::size_t written = output.str().size();
    if (at < words.size() && words[at] == std::string("go")) {
        more = thinkAndAnswer(
            tinyLimits(Words(words.begin() + static_cast<std::ptrdiff_t>(at), words.end())));
        checkBestMove(output.str().substr(written));
    } else {
        more = runUciCommand(words);
    }
    // A table of the smallest size costs little to clear and to fill.
    searchChoice.tableMegabytes = SmallestTableMegabytes;
    fuzz::requireNone(test::findBrokenEngineInvariant(), "after a line");
    return more;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::stringbuf& output = fuzz::engineOutput();
    if (chdir(shippedDataFile("").c_str()) != 0) fuzz::fail("no data folder");
    startUp();
    searchChoice.tableMegabytes = SmallestTableMegabytes;
    output.str("");
    StartState& start = startState();
    start.game = game;
    start.bookPlyLimit = bookPlyLimit;
    start.setupText = setupText;
    start.loop = loopState;
    start.search = searchChoice;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    restoreStartState();
    std::istringstream in(fuzz::asText(data, size));
    listenToUciInput(in);
    for (bool more = runLine({UciCommand}); more;) {
        Words words;
        if (!takeKeptUciLine(words)) {
            const std::string line = readRawLine(in);
            if (line.empty() && !in.good()) break;
            words = uciWords(line);
        }
        more = runLine(words);
    }
    std::stringbuf& output = fuzz::engineOutput();
    for (const std::string& line : fuzz::splitLines(output.str())) {
        if (!isUciLine(line)) fuzz::fail("the engine wrote: " + line);
    }
    output.str("");
    return 0;
}
