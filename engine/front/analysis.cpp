// Analysis mode: the engine thinks without end on the position shown, with the full search and its
// thinking lines, and starts again on the position as it stands after every line the interface
// sends. The position changes as in force mode: moves of either side, "undo", "new", "setboard".
#include "engine/front/front.h"
#include "engine/front/thinking_input.h"
#include "engine/search/search.h"

namespace tarn {

int32_t analysisDepthLimit = 64;

void startAnalysis(const Words&) {
    loopState.analysing = true;
    loopState.analysisFinished = false;
    // Like force mode: the engine plays neither side.
    game.sides[White].engineSide = 0;
    game.sides[Black].engineSide = 0;
}

void stopAnalysis(const Words&) { loopState.analysing = false; }

bool analysePosition() {
    const Side side = sideToMove();
    startThinking();
    updateLoneKingMode();
    ThinkingBudget budget;
    budget.timedSearch = 0;
    budget.searchDepth = analysisDepthLimit;
    chooseFullMove(side, budget, ThinkingChannel{true, lineWaitingNow});
    if (quitWhileThinking()) return false;
    // Ended by itself (a mate proven, the depth reached, no move to search): the loop waits for the
    // interface's next line before it analyses again.
    loopState.analysisFinished = !linesKept();
    return true;
}

}  // namespace tarn
