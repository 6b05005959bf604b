// Helpers for tests that set up positions on the one game state.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

#include "engine/board/board.h"
#include "engine/front/front.h"

namespace tarn::test {

// Sets up a game from the position as "setboard" does, on the fixed tables of start-up.
inline bool setPosition(const std::string& fen) {
    initFixedTables();
    return setUpGame(fen);
}

inline Square square(const char* name) { return {name[1] - '1', name[0] - 'a'}; }

// The piece on the named square, such as "e2"; the square must be occupied.
inline Piece& pieceOn(const char* name) { return *pieceAt(square(name)); }

inline int32_t slotOf(const Piece& piece) { return static_cast<int32_t>(&piece - game.pieces); }

// Plays one coordinate move ("g1f3", "e7e8n") as the front end does: ply at the number of moves
// played, a promotion's kind written into the piece and the history.
inline void playMove(const std::string& move) {
    game.ply = static_cast<int32_t>(game.history.size());
    Piece& piece = pieceOn(move.substr(0, 2).c_str());
    moveTo(piece, square(move.substr(2, 2).c_str()));
    const char letter = move.size() > 4 ? move[4] : 'q';
    setPromotionKind(piece, letter == 'b'   ? Bishop
                            : letter == 'n' ? Knight
                            : letter == 'r' ? Rook
                                            : Queen);
}

// Sets the position up and plays the moves, given as coordinate moves separated by blanks. Answers
// whether the position could be set up; nothing is played when not.
inline bool setUpAndPlay(const std::string& fen, const std::string& moves) {
    if (!setPosition(fen)) return false;
    std::istringstream words(moves);
    for (std::string move; words >> move;) playMove(move);
    return true;
}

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

// Runs the whole engine on the input, as an interface would, and answers what it wrote.
inline std::string runEngineOn(const std::string& input) {
    const CapturedOutput output;
    std::istringstream in(input);
    runEngine(in);
    return output.text();
}

}  // namespace tarn::test
