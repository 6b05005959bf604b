// The full search's move order: a small staged picker that offers the table's move first, then
// captures and queen promotions by victim and attacker, then the two killers, then the other
// quiet moves by their history, and last the captures that lose material by their exchange. Moves
// are offered pseudo-legal; the search tests each for the king's safety after making it.
#pragma once

#include <cstdint>

#include "engine/board/board.h"

namespace tarn {

constexpr int32_t MaxMoves = 256;

// How often a quiet move of a kind to a square caused a cut-off, per side: the order of the
// quiet moves that are no killers.
using QuietHistory = int32_t[2][6][8][8];

struct ScoredMove {
    Move move;
    int32_t score;
};

enum class PickStage : uint8_t {
    TableMove,
    Generate,
    Captures,
    Killers,
    Quiets,
    LosingCaptures,
    Done
};

struct MovePicker {
    Side side = White;
    // Quiescence: captures and queen promotions only, and none that loses material.
    bool capturesOnly = false;
    PickStage stage = PickStage::Done;
    bool hasTableMove = false;
    Move tableMove;
    Move killers[2];
    int32_t killerNext = 0;
    const QuietHistory* history = nullptr;
    ScoredMove captures[MaxMoves];
    int32_t captureCount = 0;
    int32_t captureNext = 0;
    ScoredMove quiets[MaxMoves];
    int32_t quietCount = 0;
    int32_t quietNext = 0;
    // Captures whose exchange loses material, in the order they were put off.
    Move losingCaptures[MaxMoves];
    int32_t losingCount = 0;
    int32_t losingNext = 0;
};

// Starts the picker for the side to move at this node. The table move is offered only when it is
// a move of the current position; the killers only when they are among the quiet moves generated.
void startPicker(MovePicker& picker, Side side, const Move* tableMove, const Move killers[2],
                 const QuietHistory& history);
// The same for quiescence: captures and queen promotions, by victim and attacker, leaving out those
// whose exchange loses material.
void startCapturePicker(MovePicker& picker, Side side);

// The next move in the picker's order, or false when none is left.
bool nextPickedMove(MovePicker& picker, Move& move);

// The move is one that the side's piece may make in the current position by its movement rules,
// its own king's safety aside.
bool isMoveOfPosition(const Move& move, Side side);

// The move takes a piece or promotes; judged before it is made.
bool isCaptureOrPromotion(const Move& move);

}  // namespace tarn
