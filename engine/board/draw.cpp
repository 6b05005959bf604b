// The draw rule: the fifty-move rule, threefold repetition and too little material to mate. The
// search asks it at every node, so its cheap tests come first and it allocates nothing.
#include <algorithm>

#include "engine/board/board.h"

namespace tarn {

namespace {

// A piece found to have moved while walking the history backwards: it came from `earliest`, the
// earliest square known so far, and stands on `now`.
struct Displacement {
    Square earliest;
    Square now;
};

// The give-up test keeps twice the longer list within the reversible stretch of at most 100 plies,
// so no list passes 51 entries; the capacity leaves a margin over that.
constexpr int32_t DisplacementCapacity = 64;

struct DisplacementList {
    Displacement entries[DisplacementCapacity];
    int32_t length = 0;
};

// The repetition walk needs at least this many reversible plies.
constexpr int32_t RepetitionFiftyLimit = 92;

// The walk of isRepeatedThrice, for a history with enough reversible plies. Walks the history
// backwards and keeps, per side, the pieces that are away from where they stand in the current
// position. Empty lists alone do not prove the positions equal: the entry appended again after an
// extension can cancel against a later move of the same piece and leave the lists empty while the
// piece stands elsewhere. So an occurrence counts only when both lists are empty and the pieces'
// key before the entry (their squares alone) equals the current one.
bool walkFindsTwoRepetitions() {
    const int32_t fifty = game.fiftyCounter;
    DisplacementList lists[2];
    int32_t needed = 2;    // earlier occurrences still to be found
    int32_t examined = 0;  // history entries walked so far
    int32_t s = 0;         // list of the side that made the entry: 0 for the most recent mover
    for (auto entry = game.history.rbegin(); entry != game.history.rend(); ++entry) {
        // Undoing the open displacements and finding the remaining occurrences would reach past
        // the last capture or pawn move.
        const int32_t longer = std::max(lists[0].length, lists[1].length);
        if (2 * longer - s + fifty + 4 * needed - 4 + examined > 100) return false;

        const Square from = entry->before.square(), to = entry->after.square();
        DisplacementList& list = lists[s];
        bool cancelled = false;
        for (int32_t i = 0; i < list.length; ++i) {
            Displacement& displacement = list.entries[i];
            if (displacement.earliest != to) continue;
            if (displacement.now == from) {
                // The piece has come back to where it stands now.
                displacement = list.entries[--list.length];
                cancelled = true;
                break;
            }
            displacement.earliest = from;
        }
        if (!cancelled) {
            // An extended entry is appended again as well, so a king's round trip over three
            // squares stays open.
            if (list.length == DisplacementCapacity) return false;
            list.entries[list.length++] = {from, to};
        }

        if (lists[0].length == 0 && lists[1].length == 0 && entry->savedKey == game.key &&
            --needed == 0)
            return true;
        s = 1 - s;
        ++examined;
    }
    return false;
}

// The current position stood on the board twice before since the last capture or pawn move. The
// count of reversible plies is asked first: it rules out most nodes before the walk's lists are
// set up.
bool isRepeatedThrice() {
    return game.fiftyCounter <= RepetitionFiftyLimit && walkFindsTwoRepetitions();
}

}  // namespace

bool lacksMatingMaterial() {
    if (game.history.empty() || game.history.back().capturedRef == nullptr) return false;

    bool knightSeen = false;
    bool bishopSeen[2] = {false, false};  // by square colour: 0 dark, 1 light
    for (int32_t slot = 0; slot <= game.sides[Black].lastPiece; ++slot) {
        const Piece& piece = game.pieces[slot];
        if (piece.colour == NoSide || piece.kind == King) continue;
        if (piece.kind == Bishop) {
            const int32_t shade = (piece.rank + piece.file) % 2;
            if (knightSeen || bishopSeen[1 - shade]) return false;
            bishopSeen[shade] = true;
        } else if (piece.kind == Knight) {
            if (knightSeen || bishopSeen[0] || bishopSeen[1]) return false;
            knightSeen = true;
        } else {
            return false;
        }
    }
    return true;
}

bool isDrawn() {
    if (game.fiftyCounter <= 0) return true;
    return isRepeatedThrice() || lacksMatingMaterial();
}

}  // namespace tarn
