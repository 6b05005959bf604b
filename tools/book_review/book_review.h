// The book review: every move of an opening book judged by the engine's own fixed-depth search,
// and the lines that end too early to help.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/data/data.h"

namespace tarn {

struct ReviewSettings {
    // Plies of the search from the position before each book move, the move itself one of them.
    // Each move is judged at this depth and, from 2 on, at one ply less, and a finding needs both:
    // the search has no quiescence, so the side that moves last at its horizon wins material there
    // unanswered, and which side that is changes with the depth.
    int32_t depth = 6;
    // A move is worse when the mover's score after it lies more than this fraction below the
    // score of the search's best move there. The start position's pawn is some 3% of a side.
    double worseBy = 0.03;
    // A move is low when the mover's score after it lies below this ratio (1 is balance).
    double lowBelow = 0.95;
    // A line is short when its last move is played before this ply (8: four moves a side).
    int32_t shortBefore = 8;
};

enum class FindingKind {
    Refused,      // the text is no legal move here; the line stops
    Misspelt,     // a legal move, written otherwise by the engine, so a game never matches it
    Unreachable,  // an empty placeholder: nothing below it is ever played
    Worse,        // clearly below the best move the search finds
    Low,          // leaves the mover below the low ratio
    Short,        // the line ends before the short ply
};

// The search's judgement of a book move at one depth.
struct Verdict {
    int32_t depth = 0;
    float score = 1;      // the mover's score after the move
    float bestScore = 1;  // the mover's score after the search's best move
    std::string best;     // the search's best move, as the engine writes it
};

struct BookFinding {
    FindingKind kind = FindingKind::Short;
    std::vector<std::string> line;  // the book's texts from the start, this move last
    Side mover = White;
    std::vector<Verdict> verdicts;  // worse and low: the deeper judgement first
    std::string detail;             // what the engine wrote for a refused or misspelt text
};

struct ReviewSummary {
    int32_t moves = 0;      // book moves judged
    int32_t positions = 0;  // positions searched for the best move
    std::vector<BookFinding> findings;
};

// Walks every line below the root from the standard start position, depth first in book order,
// and answers what it found. Below a move found worse or low, the same side's moves on that line
// are not judged again: the line was lost there. Uses the game state and the loaded
// piece-value table; the game is back at the start position afterwards. A progress line goes to
// `progress` after every hundredth move when it is not null.
ReviewSummary reviewBook(const BookNode& root, const ReviewSettings& settings,
                         std::ostream* progress = nullptr);

// The line as a game score: "1. e4 e5 2. Nf3".
std::string gameScore(const std::vector<std::string>& line);

// One readable line for the finding, without its line end.
std::string describeFinding(const BookFinding& finding, const ReviewSettings& settings);

// A line per finding, in book order, then a line of counts.
void writeReport(std::ostream& out, const ReviewSummary& summary, const ReviewSettings& settings);

}  // namespace tarn
