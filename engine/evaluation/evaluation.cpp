// The full search's evaluation. One pass over the pieces builds each side's squares as 64-bit
// sets; the terms are then counted per side, each count adding its weight pair for White or
// taking it away for Black. The same counting serves the engine (summing the weights) and the tuner
// (recording the counts).
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "engine/evaluation/evaluation.h"

namespace tarn {

EvaluationWeights evaluationWeights = BuiltInWeights;

namespace {

using Squares = uint64_t;

constexpr Squares FileA = 0x0101010101010101ull;
constexpr Squares FileH = FileA << 7;

constexpr int32_t squareIndex(int32_t rank, int32_t file) { return rank * 8 + file; }
constexpr Squares bit(int32_t rank, int32_t file) { return Squares{1} << squareIndex(rank, file); }

// The number of squares in the set, by adding bits in parallel: a shipped build may not assume
// the processor's own instruction, and the library's fallback is a call.
int32_t count(Squares squares) {
    squares -= (squares >> 1) & 0x5555555555555555ull;
    squares = (squares & 0x3333333333333333ull) + ((squares >> 2) & 0x3333333333333333ull);
    squares = (squares + (squares >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<int32_t>((squares * 0x0101010101010101ull) >> 56);
}

// The squares a knight or a king on each square attacks.
struct StepAttacks {
    Squares knight[64];
    Squares king[64];
};

constexpr StepAttacks makeStepAttacks() {
    constexpr int32_t knightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                           {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    constexpr int32_t kingSteps[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                         {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    StepAttacks attacks{};
    for (int32_t rank = 0; rank < 8; ++rank) {
        for (int32_t file = 0; file < 8; ++file) {
            for (int32_t i = 0; i < 8; ++i) {
                const int32_t knightRank = rank + knightSteps[i][0];
                const int32_t knightFile = file + knightSteps[i][1];
                if (onBoard(knightRank, knightFile))
                    attacks.knight[squareIndex(rank, file)] |= bit(knightRank, knightFile);
                const int32_t kingRank = rank + kingSteps[i][0];
                const int32_t kingFile = file + kingSteps[i][1];
                if (onBoard(kingRank, kingFile))
                    attacks.king[squareIndex(rank, file)] |= bit(kingRank, kingFile);
            }
        }
    }
    return attacks;
}

constexpr StepAttacks stepAttacks = makeStepAttacks();

// The eight rays from each square, the first four towards higher square numbers: north, north-east,
// north-west, east; then south, south-west, south-east, west.
constexpr int32_t RayCount = 8;
constexpr int32_t RaySteps[RayCount][2] = {{1, 0},  {1, 1},   {1, -1}, {0, 1},
                                           {-1, 0}, {-1, -1}, {-1, 1}, {0, -1}};

struct Rays {
    Squares squares[RayCount][64];
};

constexpr Rays makeRays() {
    Rays rays{};
    for (int32_t ray = 0; ray < RayCount; ++ray) {
        for (int32_t rank = 0; rank < 8; ++rank) {
            for (int32_t file = 0; file < 8; ++file) {
                int32_t r = rank + RaySteps[ray][0], f = file + RaySteps[ray][1];
                for (; onBoard(r, f); r += RaySteps[ray][0], f += RaySteps[ray][1])
                    rays.squares[ray][squareIndex(rank, file)] |= bit(r, f);
            }
        }
    }
    return rays;
}

constexpr Rays rays = makeRays();

// The squares along the ray up to and with the first piece on it: the nearest piece is the lowest
// square number on a ray that rises, the highest on one that falls.
Squares rayAttacks(int32_t ray, int32_t square, Squares occupied) {
    const Squares line = rays.squares[ray][square];
    const Squares blockers = line & occupied;
    if (blockers == 0) return line;
    const int32_t first = ray < 4 ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    return line & ~rays.squares[ray][first];
}

Squares bishopAttacks(int32_t square, Squares occupied) {
    return rayAttacks(1, square, occupied) | rayAttacks(2, square, occupied) |
           rayAttacks(5, square, occupied) | rayAttacks(6, square, occupied);
}

Squares rookAttacks(int32_t square, Squares occupied) {
    return rayAttacks(0, square, occupied) | rayAttacks(3, square, occupied) |
           rayAttacks(4, square, occupied) | rayAttacks(7, square, occupied);
}

Squares pieceAttacks(PieceKind kind, int32_t rank, int32_t file, Squares occupied) {
    const int32_t square = squareIndex(rank, file);
    switch (kind) {
        case Knight: return stepAttacks.knight[square];
        case Bishop: return bishopAttacks(square, occupied);
        case Rook: return rookAttacks(square, occupied);
        case Queen: return bishopAttacks(square, occupied) | rookAttacks(square, occupied);
        default: return 0;
    }
}

Squares pawnAttacks(Side side, Squares pawns) {
    const Squares left = pawns & ~FileA, right = pawns & ~FileH;
    return side == White ? (left << 7) | (right << 9) : (left >> 9) | (right >> 7);
}

// The squares of the files in front of a square, seen from the side: the square's own file, and
// the file with its neighbours.
Squares fileAhead(Side side, int32_t rank, int32_t file) {
    const Squares column = FileA << file;
    if (side == White) return rank >= 7 ? 0 : column & (~Squares{0} << squareIndex(rank + 1, 0));
    return rank <= 0 ? 0 : column & ((Squares{1} << squareIndex(rank, 0)) - 1);
}

Squares neighbourFiles(int32_t file) {
    return (file > 0 ? FileA << (file - 1) : 0) | (file < 7 ? FileA << (file + 1) : 0);
}

Squares spanAhead(Side side, int32_t rank, int32_t file) {
    Squares span = fileAhead(side, rank, file);
    if (file > 0) span |= fileAhead(side, rank, file - 1);
    if (file < 7) span |= fileAhead(side, rank, file + 1);
    return span;
}

// The ranks of the side's own half and behind a rank, as the side sees them: that rank and those
// behind it.
Squares ranksUpTo(Side side, int32_t rank) {
    if (side == White)
        return rank >= 7 ? ~Squares{0} : (Squares{1} << squareIndex(rank + 1, 0)) - 1;
    return ~Squares{0} << squareIndex(rank, 0);
}

int32_t distance(int32_t rankA, int32_t fileA, int32_t rankB, int32_t fileB) {
    return std::max(std::abs(rankA - rankB), std::abs(fileA - fileB));
}

// One side's pieces as square sets, with its pawns' attacks and the zone round its king.
struct SideSquares {
    Squares pieces = 0;
    Squares pawns = 0;
    Squares pawnAttacks = 0;
    Squares kingZone = 0;
    int32_t kingRank = 0;
    int32_t kingFile = 0;
    int32_t kinds[6] = {};
    int32_t lightBishops = 0;
    int32_t darkBishops = 0;
};

struct Position {
    SideSquares sides[2];
    Squares occupied = 0;
};

void collectSquares(Position& position) {
    for (const Side side : {White, Black}) {
        SideSquares& own = position.sides[side];
        const SideState& range = game.sides[side];
        for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
            const Piece& piece = game.pieces[slot];
            if (piece.colour != side) continue;
            assert(piece.kind < PromotedPawn);
            const Squares square = bit(piece.rank, piece.file);
            own.pieces |= square;
            ++own.kinds[piece.kind];
            if (piece.kind == Pawn) own.pawns |= square;
            if (piece.kind == Bishop)
                ++((piece.rank + piece.file) % 2 ? own.lightBishops : own.darkBishops);
            if (piece.kind == King) own.kingRank = piece.rank, own.kingFile = piece.file;
        }
        own.pawnAttacks = pawnAttacks(side, own.pawns);
        // The king's square and its neighbours, and the row in front of those.
        Squares zone = stepAttacks.king[squareIndex(own.kingRank, own.kingFile)] |
                       bit(own.kingRank, own.kingFile);
        zone |= side == White ? zone << 8 : zone >> 8;
        own.kingZone = zone;
        position.occupied |= own.pieces;
    }
}

// The terms of the side's pawns that depend on the pawns alone: doubled, isolated, protected,
// backward and passed by rank. Answers the passed pawns.
template <class Sum>
Squares countPawnStructure(Sum& sum, const Position& position, Side side) {
    const SideSquares& own = position.sides[side];
    const SideSquares& other = position.sides[opponent(side)];
    Squares passed = 0;
    for (Squares pawns = own.pawns; pawns; pawns &= pawns - 1) {
        const int32_t square = std::countr_zero(pawns);
        const int32_t pawnRank = square / 8, file = square % 8;
        const int32_t rank = side == White ? pawnRank : 7 - pawnRank;
        const bool doubled = (own.pawns & fileAhead(side, pawnRank, file)) != 0;
        const bool isolated = (own.pawns & neighbourFiles(file)) == 0;
        if (doubled) sum.add(side, weightIndex(PawnStructureBlock, DoubledPawn), 1);
        if (isolated) sum.add(side, weightIndex(PawnStructureBlock, IsolatedPawn), 1);
        if (own.pawnAttacks & bit(pawnRank, file))
            sum.add(side, weightIndex(PawnStructureBlock, ProtectedPawn), 1);
        if (!doubled && (other.pawns & spanAhead(side, pawnRank, file)) == 0) {
            sum.add(side, weightIndex(PassedPawnBlock, rank), 1);
            passed |= bit(pawnRank, file);
            continue;
        }
        // Backward: no pawn beside or behind it on the next files can ever guard it, and an
        // enemy pawn guards the square in front of it.
        const int32_t stopRank = pawnRank + game.sides[side].forward;
        const bool unsupported =
            (own.pawns & neighbourFiles(file) & ranksUpTo(side, pawnRank)) == 0;
        if (!isolated && unsupported && (other.pawnAttacks & bit(stopRank, file)))
            sum.add(side, weightIndex(PawnStructureBlock, BackwardPawn), 1);
    }
    return passed;
}

// The terms of the side's passed pawns that depend on the other pieces: a free path, and the
// kings' distances to the square in front.
template <class Sum>
void countPassedPawns(Sum& sum, const Position& position, Side side, Squares passed) {
    const SideSquares& own = position.sides[side];
    const SideSquares& other = position.sides[opponent(side)];
    for (; passed; passed &= passed - 1) {
        const int32_t square = std::countr_zero(passed);
        const int32_t pawnRank = square / 8, file = square % 8;
        const int32_t rank = side == White ? pawnRank : 7 - pawnRank;
        const int32_t stopRank = pawnRank + game.sides[side].forward;
        if ((position.occupied & fileAhead(side, pawnRank, file)) == 0)
            sum.add(side, weightIndex(FreePassedPawnBlock, rank), 1);
        sum.add(side, weightIndex(PassedOwnKingBlock, rank),
                distance(own.kingRank, own.kingFile, stopRank, file));
        sum.add(side, weightIndex(PassedOtherKingBlock, rank),
                distance(other.kingRank, other.kingFile, stopRank, file));
    }
}

// The own pawn nearest in front of the king on each of its file and the files beside it.
template <class Sum>
void countPawnShield(Sum& sum, const SideSquares& own, Side side) {
    for (int32_t file = std::max(own.kingFile - 1, 0); file <= std::min(own.kingFile + 1, 7);
         ++file) {
        int32_t term = ShieldMissing;
        for (int32_t ahead = 1; ahead <= 3; ++ahead) {
            const int32_t rank = own.kingRank + ahead * game.sides[side].forward;
            if (!onBoard(rank, file)) break;
            if (own.pawns & bit(rank, file)) {
                term = ShieldOneAhead + ahead - 1;
                break;
            }
        }
        sum.add(side, weightIndex(PawnShieldBlock, term), 1);
    }
}

template <class Sum>
void countSide(Sum& sum, const Position& position, Side side) {
    const SideSquares& own = position.sides[side];
    const SideSquares& other = position.sides[opponent(side)];
    const Squares mobilityArea = ~own.pieces & ~other.pawnAttacks;
    const Squares allPawns = own.pawns | other.pawns;
    int32_t kingAttackers = 0;
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        const Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        const int32_t rank = side == White ? piece.rank : 7 - piece.rank;
        sum.add(side, weightIndex(MaterialBlock, piece.kind), 1);
        sum.add(side, weightIndex(SquareBlock, piece.kind * 64 + squareIndex(rank, piece.file)), 1);
        if (piece.kind == Pawn || piece.kind == King) continue;
        if (other.pawnAttacks & bit(piece.rank, piece.file))
            sum.add(opponent(side), weightIndex(PawnThreatBlock, piece.kind), 1);
        const Squares attacks = pieceAttacks(piece.kind, piece.rank, piece.file, position.occupied);
        const int32_t reach = count(attacks & mobilityArea);
        switch (piece.kind) {
            case Knight:
                sum.add(side,
                        weightIndex(KnightMobilityBlock, std::min(reach, KnightMobilityCount - 1)),
                        1);
                break;
            case Bishop:
                sum.add(side,
                        weightIndex(BishopMobilityBlock, std::min(reach, BishopMobilityCount - 1)),
                        1);
                break;
            case Rook: {
                sum.add(side,
                        weightIndex(RookMobilityBlock, std::min(reach, RookMobilityCount - 1)), 1);
                const Squares column = FileA << piece.file;
                if ((allPawns & column) == 0)
                    sum.add(side, weightIndex(PieceBonusBlock, RookOpenFile), 1);
                else if ((own.pawns & column) == 0)
                    sum.add(side, weightIndex(PieceBonusBlock, RookHalfOpenFile), 1);
                break;
            }
            default:
                sum.add(side,
                        weightIndex(QueenMobilityBlock, std::min(reach, QueenMobilityCount - 1)),
                        1);
                break;
        }
        if (const Squares onZone = attacks & other.kingZone) {
            ++kingAttackers;
            sum.add(side, weightIndex(KingZoneAttackBlock, piece.kind), count(onZone));
        }
    }
    sum.add(side, weightIndex(KingZoneAttackBlock, Pawn), count(own.pawnAttacks & other.kingZone));
    sum.add(side, weightIndex(KingAttackersBlock, std::min(kingAttackers, KingAttackersCount - 1)),
            1);
    if (own.kinds[Bishop] >= 2) sum.add(side, weightIndex(PieceBonusBlock, BishopPair), 1);
    countPawnShield(sum, own, side);
}

int32_t phaseOf(const Position& position) {
    int32_t phase = 0;
    for (const SideSquares& own : position.sides)
        phase += own.kinds[Knight] + own.kinds[Bishop] + 2 * own.kinds[Rook] + 4 * own.kinds[Queen];
    return std::min(phase, FullPhase);
}

// Pieces beyond pawns in pawn units: a minor piece 3, a rook 5, a queen 9.
int32_t pieceUnits(const SideSquares& own) {
    return 3 * (own.kinds[Knight] + own.kinds[Bishop]) + 5 * own.kinds[Rook] + 9 * own.kinds[Queen];
}

// The endgame's share, in 64ths, for the side the endgame score favours: none without pawns and
// too little to mate, little without pawns and at most a minor piece ahead; a bishop each on
// squares of other colours scales down, most when nothing else is left.
int32_t endgameScale(const Position& position, int32_t endgame) {
    const Side strong = endgame >= 0 ? White : Black;
    const SideSquares& own = position.sides[strong];
    const SideSquares& other = position.sides[opponent(strong)];
    const int32_t ownUnits = pieceUnits(own), otherUnits = pieceUnits(other);
    if (own.pawns == 0) {
        if (ownUnits <= 3) return 0;
        if (ownUnits == 6 && own.kinds[Knight] == 2) return 0;
        if (ownUnits - otherUnits <= 3) return 16;
    }
    const bool oppositeBishops = own.kinds[Bishop] == 1 && other.kinds[Bishop] == 1 &&
                                 own.lightBishops != other.lightBishops;
    if (oppositeBishops) return ownUnits == 3 && otherUnits == 3 ? 24 : 48;
    return FullScale;
}

// Sums the weights of the counted terms, for White.
struct ScoreSum {
    int32_t middlegame = 0;
    int32_t endgame = 0;
    void add(Side side, int32_t index, int32_t times) {
        const WeightPair& weight = evaluationWeights.pairs[index];
        const int32_t signedTimes = side == White ? times : -times;
        middlegame += weight.middlegame * signedTimes;
        endgame += weight.endgame * signedTimes;
    }
};

// Records the counts, and sums the weights as well for the endgame scale.
struct TraceSum {
    EvaluationTrace& trace;
    ScoreSum score;
    void add(Side side, int32_t index, int32_t times) {
        trace.counts[index] += side == White ? times : -times;
        score.add(side, index, times);
    }
};

template <class Sum>
void countTerms(Sum& sum, const Position& position) {
    for (const Side side : {White, Black}) {
        countSide(sum, position, side);
        countPassedPawns(sum, position, side, countPawnStructure(sum, position, side));
    }
    sum.add(sideToMove(), weightIndex(PieceBonusBlock, Tempo), 1);
}

// The pawn-structure terms of one placing of the pawns, kept as counts (White's less Black's) so
// that they hold whatever the weights: the pawns change far less often than the pieces.
constexpr int32_t PawnTermCount = 4 + 8;

struct PawnEntry {
    Squares pawns[2] = {};
    Squares passed[2] = {};
    int8_t counts[PawnTermCount] = {};
};

// Counts the pawn-structure terms into a PawnEntry.
struct PawnCounts {
    PawnEntry& entry;
    void add(Side side, int32_t index, int32_t times) {
        const int32_t structure = index - WeightBlocks[PawnStructureBlock].offset;
        const int32_t term =
            structure >= 0 ? structure : 4 + index - WeightBlocks[PassedPawnBlock].offset;
        assert(term >= 0 && term < PawnTermCount);
        if (term < 0 || term >= PawnTermCount) return;
        entry.counts[term] =
            static_cast<int8_t>(entry.counts[term] + (side == White ? times : -times));
    }
};

constexpr int32_t PawnTableBits = 14;
PawnEntry pawnTable[1 << PawnTableBits];

const PawnEntry& pawnEntry(const Position& position) {
    const Squares white = position.sides[White].pawns, black = position.sides[Black].pawns;
    const uint64_t hash = white * 0x9e3779b97f4a7c15ull ^ black * 0xc2b2ae3d27d4eb4full;
    PawnEntry& entry = pawnTable[hash >> (64 - PawnTableBits)];
    // A placing without pawns matches the empty entry, whose counts are all 0, as they should be.
    if (entry.pawns[White] == white && entry.pawns[Black] == black) return entry;
    entry = PawnEntry{{white, black}, {}, {}};
    PawnCounts counts{entry};
    for (const Side side : {White, Black})
        entry.passed[side] = countPawnStructure(counts, position, side);
    return entry;
}

int32_t taper(int32_t middlegame, int32_t endgame, int32_t phase, int32_t scale) {
    const int64_t sum =
        int64_t{middlegame} * phase * FullScale + int64_t{endgame} * (FullPhase - phase) * scale;
    return static_cast<int32_t>(sum / (FullPhase * FullScale));
}

}  // namespace

int32_t evaluateFull(Side side) {
    assert(isSide(side));
    Position position;
    collectSquares(position);
    ScoreSum sum;
    const PawnEntry& pawns = pawnEntry(position);
    for (int32_t term = 0; term < PawnTermCount; ++term) {
        const int32_t index = term < 4 ? weightIndex(PawnStructureBlock, term)
                                       : weightIndex(PassedPawnBlock, term - 4);
        sum.middlegame += pawns.counts[term] * evaluationWeights.pairs[index].middlegame;
        sum.endgame += pawns.counts[term] * evaluationWeights.pairs[index].endgame;
    }
    for (const Side side : {White, Black}) {
        countSide(sum, position, side);
        countPassedPawns(sum, position, side, pawns.passed[side]);
    }
    sum.add(sideToMove(), weightIndex(PieceBonusBlock, Tempo), 1);
    const int32_t white =
        taper(sum.middlegame, sum.endgame, phaseOf(position), endgameScale(position, sum.endgame));
    return side == White ? white : -white;
}

void traceEvaluation(EvaluationTrace& trace) {
    trace = EvaluationTrace{};
    Position position;
    collectSquares(position);
    TraceSum sum{trace, {}};
    countTerms(sum, position);
    trace.phase = phaseOf(position);
    trace.endgameScale = endgameScale(position, sum.score.endgame);
}

}  // namespace tarn
