// The protocol's command set: the dispatch table in the order in which the first word is tested,
// and the control commands that change who plays and whether a game is in progress.
#include "engine/front/engine_options.h"
#include "engine/front/front.h"
#include "engine/text/protocol_texts.h"

namespace tarn {

namespace {

void ignore(const Words&) {}

// The fixed feature lines, the option features, and "feature done=1" last.
void writeFeatures(const Words&) {
    for (const char* line : FeatureLines) {
        if (line == FeatureDone) writeOptionFeatures();
        writeLine(line);
    }
}

void writeEmptyLine(const Words&) { writeLine(""); }

// "force": the interface plays both sides.
void playNeitherSide(const Words&) {
    game.sides[White].engineSide = 0;
    game.sides[Black].engineSide = 0;
}

// "go": the engine plays the side to move, and moves at once if a game is in progress.
void playSideToMove(const Words&) {
    game.sides[loopState.sideToMove].engineSide = 1;
    game.sides[opponent(loopState.sideToMove)].engineSide = 0;
}

// "playother": the engine plays the side not to move.
void playOtherSide(const Words&) {
    game.sides[loopState.sideToMove].engineSide = 0;
    game.sides[opponent(loopState.sideToMove)].engineSide = 1;
}

// "post" and "nopost": thinking output of the full search on or off. The classic search writes
// none either way.
void startThinkingOutput(const Words&) { loopState.post = true; }
void stopThinkingOutput(const Words&) { loopState.post = false; }

// "result" and "pause".
void stopGame(const Words&) { loopState.playing = false; }

// Without a playable position there is no game to resume.
void resumeGame(const Words&) {
    if (loopState.positionPlayable) loopState.playing = true;
}

struct Command {
    const char* word;
    void (*run)(const Words& words);
};

// Tested from the top; the first word must equal a command word byte for byte.
constexpr Command Commands[] = {
    {"xboard", ignore},
    {"protover", writeFeatures},
    {"accepted", ignore},
    {"rejected", ignore},
    {"new", newGame},
    {"force", playNeitherSide},
    {"go", playSideToMove},
    {"playother", playOtherSide},
    {"level", setTimeControl},
    {"st", setMoveTime},
    {"sd", setSearchDepth},
    {"time", setClockFromInterface},
    {"otim", ignore},
    {MoveNowCommand, ignore},  // between moves there is nothing to hurry
    {"ping", ignore},
    {"draw", ignore},
    {"result", stopGame},
    {"setboard", setBoard},
    {"edit", ignore},
    {"hint", ignore},
    {"bk", writeEmptyLine},
    {"undo", undoMove},
    {"remove", removeMoves},
    {"hard", ignore},
    {"easy", ignore},
    {"random", ignore},  // sent with every new game; the engine's choice is random anyway
    {"post", startThinkingOutput},
    {"nopost", stopThinkingOutput},
    {"name", ignore},
    {"rating", ignore},
    {"ics", ignore},
    {"computer", ignore},
    {AnalyzeCommand, startAnalysis},
    {"exit", stopAnalysis},
    {StatusCommand, ignore},  // a status line is optional; the engine writes none
    {"option", setOptionFromInterface},
    {"memory", setMemory},
    {"pause", stopGame},
    {"resume", resumeGame},
    {QuitCommand, ignore},  // the main loop ends after the line
};

}  // namespace

void dispatchCommand(const Words& words) {
    const std::string first = words.empty() ? std::string() : words[0];
    for (const Command& command : Commands) {
        if (first == command.word) {
            command.run(words);
            return;
        }
    }
    // Any other line is a move of the interface while it is to move in a game in progress.
    if (loopState.playing && game.sides[loopState.sideToMove].engineSide == 0) {
        playInterfaceMove(words);
    } else {
        writeLine(IllegalCommandReply + joinWords(words, 0));
    }
}

}  // namespace tarn
