// Perft through the full search's own walk: the staged picker and make-if-legal. Each node gets a
// table move and two killers, taken from the moves tried before at the same height, as the search
// gets them from its table and its cut-offs; so they are often moves of the position (which the
// picker must offer exactly once), sometimes not (which it must not offer at all), and now and
// then the table move is a killer too.
#include <array>
#include <vector>

#include "bench/perft.h"
#include "engine/search/move_picker.h"

namespace tarn {

namespace {

struct PickerWalk {
    std::vector<MovePicker> pickers;
    // Per height, the three moves tried there most recently, the latest first.
    std::vector<std::array<Move, 3>> recent;
    QuietHistory history{};
    uint64_t nodesVisited = 0;
};

uint64_t pickerNode(PickerWalk& walk, Side side, int32_t depth, int32_t height, bool inCheck) {
    ++walk.nodesVisited;
    std::array<Move, 3>& recent = walk.recent[height];
    // Every other node, the table move is the first killer; otherwise the move tried before both.
    const Move tableMove = walk.nodesVisited % 2 ? recent[0] : recent[2];
    const Move killers[2] = {recent[0], recent[1]};
    MovePicker& picker = walk.pickers[height];
    startPicker(picker, side, tableMove.pieceIndex >= 0 ? &tableMove : nullptr, killers,
                walk.history);
    uint64_t nodes = 0;
    Move move;
    while (nextPickedMove(picker, move)) {
        if (!makeMoveIfLegal(move, inCheck)) continue;
        if (depth <= 1) {
            ++nodes;
        } else {
            const bool check = givesCheck(game.pieces[move.pieceIndex]);
            ++game.ply;
            nodes += pickerNode(walk, opponent(side), depth - 1, height + 1, check);
            --game.ply;
        }
        takeBackMove(move);
        if (move != recent[0]) {
            recent[2] = recent[1];
            recent[1] = recent[0];
            recent[0] = move;
        }
    }
    return nodes;
}

}  // namespace

uint64_t pickerPerft(Side side, int32_t depth) {
    if (depth <= 0) return 1;
    PickerWalk walk;
    walk.pickers.resize(depth);
    const Move none{-1, NoSquare, NoPiece};
    walk.recent.assign(depth, {none, none, none});
    return pickerNode(walk, side, depth, 0, isInCheck(side));
}

}  // namespace tarn
