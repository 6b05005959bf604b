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

}  // namespace tarn
