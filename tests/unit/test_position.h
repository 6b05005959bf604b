// Helpers for tests that set up positions on the one game state.
#pragma once

#include <string>

#include "engine/board/board.h"

namespace tarn::test {

// Sets up the position as a new game does: fixed tables, set-up, empty history.
inline bool setPosition(const std::string& fen) {
    initFixedTables();
    const bool playable = setUpPosition(fen);
    game.history.clear();
    return playable;
}

inline Square square(const char* name) { return {name[1] - '1', name[0] - 'a'}; }

// The piece on the named square, such as "e2"; the square must be occupied.
inline Piece& pieceOn(const char* name) { return *pieceAt(square(name)); }

inline int32_t slotOf(const Piece& piece) { return static_cast<int32_t>(&piece - game.pieces); }

}  // namespace tarn::test
