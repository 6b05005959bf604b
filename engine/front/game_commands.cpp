// The game commands: setting up a game ("new", "setboard"), taking moves back ("undo", "remove")
// and the moves of the interface.
#include <cstring>

#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"
#include "engine/text/protocol_texts.h"

namespace tarn {

namespace {

// The last move is taken back by the piece standing on its destination.
void takeBackLastMove() { takeBack(*pieceAt(game.history.back().after.square())); }

// "new" and "setboard": the interface is told when the position cannot be played.
void startGameOrRefuse(const std::string& positionText) {
    if (!setUpGame(positionText)) writeLine(IllegalPositionReply);
}

}  // namespace

bool setUpGame(const std::string& positionText) {
    switchLoneKingModeOff();
    resetEngineClock();
    const bool playable = setUpPosition(positionText);
    const bool normal =
        toLowerAscii(positionText) == NormalPosition || positionText == StartPosition;
    setupText = normal ? NormalPosition : positionText;
    loopState.sideToMove = game.setupSide;
    game.history.clear();
    playedMoves.clear();
    // The book knows only games from the start position, and only a book that loaded.
    const bool bookOn =
        setupText == NormalPosition && std::strcmp(bookFileName, CorruptFileName) != 0;
    bookPlyLimit = bookOn ? 0 : -1;
    // An unplayable position is never played on: moves are refused and "resume" does nothing
    // until the next playable set-up.
    loopState.playing = playable;
    loopState.positionPlayable = playable;
    return playable;
}

// "new" also leaves force mode: the engine plays Black and the interface White, as the protocol
// has it. A set-up from "setboard" keeps the sides the engine plays.
void newGame(const Words&) {
    // In analysis mode the engine stays off both sides.
    game.sides[White].engineSide = 0;
    game.sides[Black].engineSide = loopState.analysing ? 0 : 1;
    startGameOrRefuse(NormalPosition);
}

void setBoard(const Words& words) { startGameOrRefuse(joinWords(words, 1)); }

void undoMove(const Words& words) {
    if (game.history.empty()) {
        writeLine(NotLegalNowReply + joinWords(words, 0));
        return;
    }
    takeBackLastMove();
}

void removeMoves(const Words& words) {
    if (game.history.size() < 2) {
        writeLine(NotLegalNowReply + joinWords(words, 0));
        return;
    }
    takeBackLastMove();
    takeBackLastMove();
}

void playInterfaceMove(const Words& words) {
    readMove(joinWords(words, 0), loopState.sideToMove, playedMoves, bookPlyLimit);
}

}  // namespace tarn
