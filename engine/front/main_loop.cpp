// Start-up and the main loop: one pass either takes the engine's turn or reads and dispatches one
// line, and then, during a game, tests whether the game has ended.
#include <csignal>
#include <ctime>
#include <istream>
#include <string>

#include "engine/data/data.h"
#include "engine/evaluation/evaluation.h"
#include "engine/front/engine_options.h"
#include "engine/front/front.h"
#include "engine/front/thinking_input.h"
#include "engine/front/uci.h"
#include "engine/search/search.h"
#include "engine/text/protocol_texts.h"

namespace tarn {

LoopState loopState;

void startUp() {
    // An interface that has not yet read "feature sigint=0" interrupts its engine.
    std::signal(SIGINT, SIG_IGN);
    writeLine(FeatureWait);

    resetTimeControl();
    game.sides[White].engineSide = 0;
    game.sides[Black].engineSide = 1;

    copyBounded(DefaultPieceFileName, pieceFileName);
    setupText = NormalPosition;
    copyBounded(DefaultBookFileName, bookFileName);
    searchChoice = SearchChoice{};
    resetEngineOptions();
    readSettingsFile(pieceFileName, bookFileName);
    if (searchChoice.kind == SearchKind::Full) sizeFullSearchTable();
    loadPieceValueFile(pieceFileName);
    std::string refusal;
    if (loadWeightsFile(DefaultWeightsFileName, refusal) == WeightsLoad::Refused) {
        writeLine(std::string(WeightsRefusedStart) + DefaultWeightsFileName + WeightsRefusedMiddle +
                  refusal + WeightsRefusedEnd);
    }
    loadOpeningBook(bookFileName);

    initFixedTables();
    seedRandom(static_cast<uint32_t>(std::time(nullptr)));
    loopState = LoopState{};
    // The state "new" gives: an interface may start its game without "new" (some send "force"
    // and the moves, or a move alone, first).
    setUpGame(NormalPosition);
}

bool runPass(std::istream& in) {
    LoopState& loop = loopState;
    game.ply = static_cast<int32_t>(game.history.size());
    // In analysis mode the engine thinks on the position until the next line, which is handled
    // first; the engine takes no turn and reports no game end.
    if (loop.analysing && loop.playing && !loop.analysisFinished && !linesKept())
        return analysePosition();
    if (!loop.analysing && loop.playing && game.sides[loop.sideToMove].engineSide == 1 &&
        !loop.turnDeclined) {
        if (!takeEngineTurn(loop.sideToMove)) {
            // "quit" or the end of the input came while the engine thought: the run ends at once.
            if (quitWhileThinking()) return false;
            // Nothing was played: the position, and so its game end, are as before.
            loop.turnDeclined = true;
            return true;
        }
    } else {
        const bool firstLine = loop.words.empty();
        // Lines that came while the engine thought are handled first, in their order.
        if (!takeKeptLine(loop.words)) loop.words = readWords(in);
        // An interface whose first line is "uci" speaks UCI for the rest of the run.
        if (firstLine && opensUciSession(loop.words)) {
            runUciSession(in);
            return false;
        }
        // A line that makes it the engine's turn starts the engine's clock.
        turnStart = programClock();
        // The end of the input ends the run as "quit" does.
        if (loop.words.empty()) return false;
        loop.turnDeclined = false;
        // Every line but the status request may change what is analysed.
        if (loop.words[0] != StatusCommand) loop.analysisFinished = false;
        dispatchCommand(loop.words);
    }
    if (loop.playing) {
        loop.sideToMove = sideToMove();
        if (!loop.analysing) checkGameEnd(loop.sideToMove);
    }
    return loop.words.empty() || loop.words[0] != QuitCommand;
}

void runMainLoop(std::istream& in) {
    listenTo(in);
    while (runPass(in)) {
    }
}

int runEngine(std::istream& in) {
    startUp();
    runMainLoop(in);
    return 0;
}

}  // namespace tarn
