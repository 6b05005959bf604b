// The static evaluation: the worth of one side divided by its opponent's. Normal mode sums the
// piece-square values; lone-king mode drives a bare king to the edge and the strong king to it.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/search/ratio_evaluation.h"

namespace tarn {

namespace {

int32_t kingDistance() {
    const Square white = kingSquare(White), black = kingSquare(Black);
    return std::max(std::abs(white.rank - black.rank), std::abs(white.file - black.file));
}

bool isCentral(const Piece& piece) {
    return piece.rank >= 2 && piece.rank <= 5 && piece.file >= 2 && piece.file <= 5;
}

// Fixed material of the strong side, with a bonus for a central king close to the lone king.
int32_t strongWorth(Side strong) {
    const SideState& range = game.sides[strong];
    int32_t worth = 0;
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        const Piece& piece = game.pieces[slot];
        if (piece.colour != strong) continue;
        const bool backRank = piece.rank == 0 || piece.rank == 7;
        switch (piece.kind) {
            case King: worth += isCentral(piece) ? 350 - 10 * kingDistance() : 0; break;
            case Queen: worth += 900; break;
            case Bishop: worth += backRank ? 250 : 310; break;
            case Knight: worth += backRank ? 250 : 300; break;
            case Rook: worth += 500; break;
            case Pawn: worth += 70 + 10 * (strong == White ? piece.rank : 7 - piece.rank); break;
            default: break;
        }
    }
    return worth;
}

// The lone king is worth more the farther it stands from the edges: 240 in a corner, 300 in
// the centre.
int32_t loneKingWorth(Side lone) {
    const Square king = kingSquare(lone);
    return 240 + 10 * std::min(king.rank, 7 - king.rank) + 10 * std::min(king.file, 7 - king.file);
}

float ratio(double worth, double opponentWorth) {
    return static_cast<float>(worth / opponentWorth);
}

}  // namespace

int32_t sideValue(Side side) {
    return static_cast<int32_t>(
        std::min<int64_t>(sumWorth(side), std::numeric_limits<int32_t>::max()));
}

float evaluate(Side side) {
    assert(isSide(side));
    if (!loneKingMode.on) {
        return ratio(static_cast<double>(game.worth[side]),
                     static_cast<double>(game.worth[opponent(side)]));
    }
    const Side strong = static_cast<Side>(loneKingMode.strongSide);
    const int32_t d = strongWorth(strong);
    // Nothing to divide by: two bare kings with the strong king off the centre. Balance.
    if (d == 0) return 1.0f;
    const int32_t g = loneKingWorth(opponent(strong));
    return side == strong ? ratio(d, g) : ratio(g, d);
}

}  // namespace tarn
