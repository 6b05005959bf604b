// The exchange is played out on the mailbox: the squares of the pieces already spent in it are
// marked in a mask, so that a slider looks through them to the piece behind (an x-ray).
#include "engine/search/static_exchange.h"

#include <algorithm>

namespace tarn {

namespace {

// By kind: King, Queen, Bishop, Knight, Rook, Pawn, PromotedPawn, NoPiece.
constexpr int32_t ExchangeValues[] = {20000, 900, 330, 320, 500, 100, 100, 0};

struct Offset {
    int32_t rank;
    int32_t file;
};

constexpr Offset KnightJumps[] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                  {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Offset KingSteps[] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr Offset Diagonals[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Offset Lines[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

uint64_t bitOf(int32_t rank, int32_t file) { return uint64_t{1} << (rank * 8 + file); }

// The piece on the square unless it is spent.
Piece* standing(int32_t rank, int32_t file, uint64_t spent) {
    Piece* piece = pieceAt(rank, file);
    return piece && !(spent & bitOf(rank, file)) ? piece : nullptr;
}

// The side's least valuable piece that attacks the square, the spent ones left out; nullptr when
// none does.
const Piece* leastAttacker(Square target, Side side, uint64_t spent) {
    const int32_t pawnRank = target.rank - game.sides[side].forward;
    for (int32_t file : {target.file - 1, target.file + 1}) {
        if (!onBoard(pawnRank, file)) continue;
        Piece* piece = standing(pawnRank, file, spent);
        if (piece && piece->colour == side && piece->kind == Pawn) return piece;
    }
    for (const Offset& jump : KnightJumps) {
        const int32_t rank = target.rank + jump.rank, file = target.file + jump.file;
        if (!onBoard(rank, file)) continue;
        Piece* piece = standing(rank, file, spent);
        if (piece && piece->colour == side && piece->kind == Knight) return piece;
    }
    // The first standing piece along each ray, then the cheapest of the side's sliders among them.
    Piece* best = nullptr;
    auto consider = [&](const Offset* rays, PieceKind slider) {
        for (int32_t i = 0; i < 4; ++i) {
            int32_t rank = target.rank + rays[i].rank, file = target.file + rays[i].file;
            for (; onBoard(rank, file); rank += rays[i].rank, file += rays[i].file) {
                Piece* piece = standing(rank, file, spent);
                if (!piece) continue;
                if (piece->colour == side && (piece->kind == slider || piece->kind == Queen) &&
                    (!best || ExchangeValues[piece->kind] < ExchangeValues[best->kind])) {
                    best = piece;
                }
                break;
            }
        }
    };
    consider(Diagonals, Bishop);
    if (best && best->kind == Bishop) return best;
    consider(Lines, Rook);
    if (best) return best;
    for (const Offset& step : KingSteps) {
        const int32_t rank = target.rank + step.rank, file = target.file + step.file;
        if (!onBoard(rank, file)) continue;
        Piece* piece = standing(rank, file, spent);
        if (piece && piece->colour == side && piece->kind == King) return piece;
    }
    return nullptr;
}

}  // namespace

int32_t exchangeValue(PieceKind kind) { return ExchangeValues[kind]; }

int32_t staticExchange(const Move& move) {
    const Piece& mover = game.pieces[move.pieceIndex];
    const Square target = move.target;
    uint64_t spent = bitOf(mover.rank, mover.file);
    const Piece* victim = pieceAt(target);
    int32_t gain[40];
    gain[0] = victim ? ExchangeValues[victim->kind] : 0;
    if (!victim && mover.kind == Pawn && target.file != mover.file) {
        // En passant: the pawn taken stands beside the mover, not on the target.
        gain[0] = ExchangeValues[Pawn];
        spent |= bitOf(mover.rank, target.file);
    }
    // The piece that stands on the target square and may be taken next.
    int32_t onTarget = ExchangeValues[mover.kind];
    if (move.promotion != NoPiece) {
        gain[0] += ExchangeValues[move.promotion] - ExchangeValues[Pawn];
        onTarget = ExchangeValues[move.promotion];
    }
    Side side = opponent(mover.colour);
    int32_t depth = 0;
    while (depth < 38) {
        ++depth;
        // If the side can take, it gains the piece on the target less what it had lost so far.
        gain[depth] = onTarget - gain[depth - 1];
        const Piece* attacker = leastAttacker(target, side, spent);
        if (!attacker) break;
        onTarget = ExchangeValues[attacker->kind];
        spent |= bitOf(attacker->rank, attacker->file);
        side = opponent(side);
    }
    // The last gain was only supposed; each side takes only where that beats standing pat.
    while (--depth > 0) gain[depth - 1] = -std::max(-gain[depth - 1], gain[depth]);
    return gain[0];
}

bool exchangeAtLeast(const Move& move, int32_t threshold) {
    const Piece& mover = game.pieces[move.pieceIndex];
    const Piece* victim = pieceAt(move.target);
    // Whatever is taken back, the mover keeps at least the victim less itself.
    if (victim && move.promotion == NoPiece && mover.kind != King &&
        ExchangeValues[victim->kind] - ExchangeValues[mover.kind] >= threshold) {
        return true;
    }
    return staticExchange(move) >= threshold;
}

}  // namespace tarn
