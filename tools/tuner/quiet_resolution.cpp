// Resolving a position for the tuner: a quiescence search of captures and queen promotions with
// the full evaluation, whose principal variation leads to the quiet position that the search's
// score stands for.
#include <algorithm>

#include "engine/evaluation/evaluation.h"
#include "engine/search/move_picker.h"
#include "tools/tuner/weights_tuner.h"

namespace tarn {

namespace {

// Also the row size of the static arrays below: the deepest level, 31, scores its position without
// searching on, so no level touches row 32.
constexpr int32_t MaxHeight = 32;
constexpr int32_t Infinity = 1000000;

MovePicker pickers[MaxHeight];
Move lines[MaxHeight][MaxHeight];
// Holds an end index, not a count: row h of lines is filled from h up to lineLength[h] - 1, so
// lineLength[h] == h means an empty line.
int32_t lineLength[MaxHeight];

// The ply advances only for a move that stands, so a refused move must not be followed by
// takeBackLegalMove.
bool makeLegalMove(const Move& move) {
    if (!makeMoveIfLegal(move, isInCheck(game.pieces[move.pieceIndex].colour))) return false;
    ++game.ply;
    return true;
}

void takeBackLegalMove(const Move& move) {
    --game.ply;
    takeBackMove(move);
}

int32_t quiesce(Side side, int32_t alpha, int32_t beta, int32_t height) {
    lineLength[height] = height;
    int32_t best = evaluateFull(side);
    // The side to move may decline every capture: its evaluation is the floor that captures must
    // beat.
    if (best >= beta || height == MaxHeight - 1) return best;
    alpha = std::max(alpha, best);
    MovePicker& picker = pickers[height];
    startCapturePicker(picker, side);
    Move move;
    while (nextPickedMove(picker, move)) {
        if (!makeLegalMove(move)) continue;
        const int32_t score = -quiesce(opponent(side), -beta, -alpha, height + 1);
        takeBackLegalMove(move);
        if (score <= best) continue;
        best = score;
        if (score > alpha) {
            alpha = score;
            lines[height][height] = move;
            for (int32_t i = height + 1; i < lineLength[height + 1]; ++i)
                lines[height][i] = lines[height + 1][i];
            lineLength[height] = std::max(lineLength[height + 1], height + 1);
            if (score >= beta) break;
        }
    }
    return best;
}

}  // namespace

int32_t visitQuietLeaf(void (*atLeaf)(void* context), void* context) {
    // With the full window no line is cut off at the root, so row 0 ends where the returned score
    // was evaluated.
    quiesce(sideToMove(), -Infinity, Infinity, 0);
    const int32_t length = lineLength[0];
    int32_t made = 0;
    while (made < length && makeLegalMove(lines[0][made])) ++made;
    atLeaf(context);
    for (int32_t i = made - 1; i >= 0; --i) takeBackLegalMove(lines[0][i]);
    return made;
}

}  // namespace tarn
