// Helpers for tests that set up positions on the one game state.
#pragma once

#include <iostream>
#include <sstream>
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

// Everything written to standard output while it lives.
class CapturedOutput {
public:
    CapturedOutput() : saved_(std::cout.rdbuf(text_.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(saved_); }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* saved_;
};

}  // namespace tarn::test
