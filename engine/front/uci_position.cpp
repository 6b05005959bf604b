// "position": the game set up from the start position or a FEN text, then its moves played in
// coordinate form, each recorded as the game commands record an interface's move, so that the
// book and the draw rules see the game as it was played.
#include "engine/front/front.h"
#include "engine/front/uci.h"
#include "engine/notation/notation.h"
#include "engine/text/protocol_texts.h"

namespace tarn {

namespace {

// Plays the moves in order; the first that is not legal ends the list, with one line that says so.
void playUciMoves(const Words& words, std::size_t first) {
    for (std::size_t i = first; i < words.size(); ++i) {
        const Side side = sideToMove();
        // The castling limits are kept by ply, as in the main loop.
        game.ply = static_cast<int32_t>(game.history.size());
        Move move;
        if (!readCoordinateMove(words[i], side, move)) {
            writeLine(IllegalUciMovePrefix + words[i] + IllegalUciMoveSuffix);
            break;
        }
        playRecordedMove(move, side, playedMoves, bookPlyLimit);
    }
    game.ply = static_cast<int32_t>(game.history.size());
    loopState.sideToMove = sideToMove();
}

}  // namespace

void setUciPosition(const Words& words) {
    std::size_t movesAt = words.size();
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "moves") {
            movesAt = i;
            break;
        }
    }
    std::string positionText;
    if (words.size() > 1 && words[1] == "startpos") {
        positionText = NormalPosition;
    } else if (words.size() > 1 && words[1] == "fen") {
        for (std::size_t i = 2; i < movesAt; ++i) positionText += (i > 2 ? " " : "") + words[i];
    } else {
        return;
    }
    if (!setUpGame(positionText)) {
        writeLine(trimBlanks(IllegalUciPositionPrefix + positionText));
        return;
    }
    playUciMoves(words, movesAt + 1);
}

}  // namespace tarn
