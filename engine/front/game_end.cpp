// Game end: the result line when the side to move is mated or stalemated or the game is drawn.
#include <cassert>

#include "engine/front/front.h"
#include "engine/text/protocol_texts.h"

namespace tarn {

void checkGameEnd(Side side) {
    assert(side == sideToMove());
    if (hasNoLegalMove(side)) {
        if (isInCheck(side)) {
            writeLine(side == Black ? WhiteMatesResult : BlackMatesResult);
        } else {
            writeLine(StalemateResult);
        }
    } else if (isDrawn()) {
        writeLine(DrawResult);
    }
}

}  // namespace tarn
