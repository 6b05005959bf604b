// Move notation: writing the last move in the engine's standard algebraic notation, and reading
// move texts in algebraic or coordinate form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/board.h"

namespace tarn {

// The two-character name of a square, such as "e4".
std::string squareName(int32_t rank, int32_t file);

// The algebraic text of the last move in the history, made by the side (e4, Nbd2, exd5, O-O,
// e8=Q+, Qh4#). Takes the move back and plays it again; the game state is as before afterwards.
std::string writeMove(Side side);

// Finds the one legal move of the side that the text stands for, plays it, records its text in the
// played moves and keeps the book's ply limit in step with the game (the front end's records of
// the game, handed in). Otherwise writes one error line, changes nothing and answers false.
bool readMove(const std::string& text, Side side, std::vector<std::string>& playedMoves,
              int32_t& bookPlyLimit);

// The first half of readMove: the one legal move of the side that the text stands for, written
// nowhere and played not. Answers nullptr when it found it, else the error reply that readMove
// writes before the text.
const char* findMoveOfText(const std::string& text, Side side, Move& move);

// The second half of readMove: plays a legal move of the side, records its algebraic text in the
// played moves and keeps the book's ply limit in step with the game.
void playRecordedMove(const Move& move, Side side, std::vector<std::string>& playedMoves,
                      int32_t& bookPlyLimit);

// --- Coordinate form, as UCI writes moves (e2e4, e1g1 for castling, e7e8q) ----------------------

// The coordinate text of a move of the current position (its piece still on its origin).
std::string writeCoordinateMove(const Move& move);

// The coordinate text of the last move in the history.
std::string writeLastCoordinateMove();

// The legal move of the side that the text names exactly: origin, destination, and a promotion
// letter (q, r, b or n) where and only where a pawn reaches its last rank. Answers false for
// any other text; writes nothing and changes no position.
bool readCoordinateMove(const std::string& text, Side side, Move& move);

}  // namespace tarn
