// Each piece generates its own moves, one at a time, from its kind's pattern table. The whole
// generator state is the piece's target and step fields; no move lists are built.
#include <cassert>

#include "engine/board/board.h"

namespace tarn {

namespace {

// A pattern step as offsets from the piece's square; the rank offset is in units of the side's
// forward direction, so one table serves both colours.
struct PatternStep {
    int8_t rank;
    int8_t file;
};

struct Pattern {
    const PatternStep* steps;
    int32_t count;
};

constexpr PatternStep KingSteps[] = {{1, 1},  {1, 0}, {1, -1}, {-1, -1}, {-1, 0},
                                     {-1, 1}, {0, 1}, {0, 2},  {0, -1},  {0, -2}};
constexpr PatternStep QueenRays[] = {{1, 0},  {1, 1},  {1, -1}, {0, 1},
                                     {0, -1}, {-1, 1}, {-1, 0}, {-1, -1}};
constexpr PatternStep BishopRays[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr PatternStep KnightSteps[] = {{2, 1}, {2, -1}, {-2, -1}, {-2, 1},
                                       {1, 2}, {1, -2}, {-1, -2}, {-1, 2}};
constexpr PatternStep RookRays[] = {{1, 0}, {0, 1}, {0, -1}, {-1, 0}};
constexpr PatternStep PawnSteps[] = {{1, 1}, {1, -1}, {1, 0}, {2, 0}};

constexpr int32_t KingStepCount = 10;

constexpr Pattern Patterns[] = {
    {KingSteps, 10},  {QueenRays, 8}, {BishopRays, 4},
    {KnightSteps, 8}, {RookRays, 4},  {PawnSteps, 4},
};

constexpr int32_t CastleKingSideStep = 7;
constexpr int32_t CastleQueenSideStep = 9;
constexpr int32_t PawnPushStep = 2;
constexpr int32_t PawnDoublePushStep = 3;

enum class StepResult { Offer, Skip, EndList };

void setTarget(Piece& piece, int32_t rank, int32_t file) {
    piece.targetRank = rank;
    piece.targetFile = file;
}

// On the board and empty or holding a piece of the other colour.
bool passesTargetTest(const Piece& piece, int32_t rank, int32_t file) {
    if (!onBoard(rank, file)) return false;
    const Piece* occupant = game.board[rank][file];
    return !occupant || occupant->colour != piece.colour;
}

// Castling is offered as the king's move two files sideways. The probe of the passing square moves
// the target, which is set back before the move is offered.
bool castlingOffered(Piece& king, int32_t fileDelta) {
    if (!castlingAllowed(king, fileDelta)) return false;
    setTarget(king, king.rank, king.file + fileDelta);
    return true;
}

StepResult kingStep(Piece& king, int32_t step) {
    if (step == CastleKingSideStep)
        return castlingOffered(king, 2) ? StepResult::Offer : StepResult::Skip;
    if (step == CastleQueenSideStep)
        return castlingOffered(king, -2) ? StepResult::Offer : StepResult::EndList;
    return passesTargetTest(king, king.targetRank, king.targetFile) ? StepResult::Offer
                                                                    : StepResult::Skip;
}

// The king's steps, castling among them, one at a time through kingStep.
void nextKingStep(Piece& king) {
    const int32_t forward = game.sides[king.colour].forward;
    for (;;) {
        const int32_t step = king.step++;
        if (step >= KingStepCount) break;
        const PatternStep offset = KingSteps[step];
        setTarget(king, king.rank + offset.rank * forward, king.file + offset.file);
        const StepResult result = kingStep(king, step);
        if (result == StepResult::Offer) return;
        if (result == StepResult::EndList) break;
    }
    setTarget(king, NoSquare.rank, NoSquare.file);
}

// The pawn's steps: two captures (or en passant), then the push and the double push, each of which
// ends the list when it is not offered.
void nextPawnStep(Piece& pawn) {
    const SideState& side = game.sides[pawn.colour];
    const int32_t rank = pawn.rank + side.forward;
    // Only a pawn on its fifth rank can take en passant; the others need not ask for the square.
    const bool onFifthRank = pawn.rank == side.pawnRank + 3 * side.forward;
    int32_t step = pawn.step;
    for (; step < PawnPushStep; ++step) {
        const int32_t file = pawn.file + PawnSteps[step].file;
        if (!onBoard(rank, file)) continue;
        const Piece* occupant = game.board[rank][file];
        if (occupant ? occupant->colour != pawn.colour
                     : onFifthRank && Square{rank, file} == enPassantSquare()) {
            pawn.step = step + 1;
            setTarget(pawn, rank, file);
            return;
        }
    }
    if (step == PawnPushStep) {
        pawn.step = step + 1;
        if (onBoard(rank, pawn.file) && !game.board[rank][pawn.file]) {
            setTarget(pawn, rank, pawn.file);
            return;
        }
    } else if (step == PawnDoublePushStep) {
        pawn.step = step + 1;
        const int32_t twoAhead = rank + side.forward;
        if (onBoard(twoAhead, pawn.file) && !game.board[twoAhead][pawn.file] &&
            pawn.rank == side.pawnRank) {
            setTarget(pawn, twoAhead, pawn.file);
            return;
        }
    } else {
        pawn.step = step + 1;  // after the double push the list is exhausted
    }
    setTarget(pawn, NoSquare.rank, NoSquare.file);
}

// Knights, and the first square of each ray of the sliders: the target test alone decides.
void nextPlainStep(Piece& piece) {
    const Pattern& pattern = Patterns[piece.kind];
    const int32_t forward = game.sides[piece.colour].forward;
    for (int32_t step = piece.step; step < pattern.count; ++step) {
        const PatternStep offset = pattern.steps[step];
        const int32_t rank = piece.rank + offset.rank * forward, file = piece.file + offset.file;
        if (passesTargetTest(piece, rank, file)) {
            piece.step = step + 1;
            setTarget(piece, rank, file);
            return;
        }
    }
    // The step that finds the list exhausted is consumed as well.
    piece.step = pattern.count + 1;
    setTarget(piece, NoSquare.rank, NoSquare.file);
}

// Consumes pattern steps until one yields a target, or the steps run out. Inline: it only picks
// the kind's stepping loop, and startMoves and nextMove call it for every move.
inline void nextStep(Piece& piece) {
    switch (piece.kind) {
        case King: nextKingStep(piece); return;
        case Pawn: nextPawnStep(piece); return;
        default: nextPlainStep(piece); return;
    }
}

}  // namespace

void startMoves(Piece& piece) {
    assert(isSide(piece.colour) && piece.kind < PromotedPawn && onBoard(piece.square()));
    piece.step = 0;
    nextStep(piece);
}

void nextMove(Piece& piece) {
    assert(onBoard(piece.target()));
    if (piece.kind != Queen && piece.kind != Bishop && piece.kind != Rook) {
        nextStep(piece);
        return;
    }
    // A slider runs along its ray until a capture or a blocked square ends it.
    if (game.board[piece.targetRank][piece.targetFile]) {
        nextStep(piece);
        return;
    }
    const PatternStep offset = Patterns[piece.kind].steps[piece.step - 1];
    const int32_t rank = piece.targetRank + offset.rank * game.sides[piece.colour].forward;
    const int32_t file = piece.targetFile + offset.file;
    if (passesTargetTest(piece, rank, file)) {
        setTarget(piece, rank, file);
    } else {
        nextStep(piece);
    }
}

bool hasNoLegalMove(Side side) { return hasNoLegalMove(side, isInCheck(side)); }

namespace {

// Some move of the piece is legal: each is made, the king looked at, and the move taken back.
bool hasLegalMove(Piece& piece, bool inCheck) {
    for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
        // The legality probe of leavesKingAttacked, with the test that knows the move.
        ++game.ply;
        makeMove(piece);
        const bool attacked = kingAttackedAfterMove(piece, inCheck);
        takeBack(piece);
        --game.ply;
        if (!attacked) return true;
    }
    return false;
}

}  // namespace

bool hasNoLegalMove(Side side, bool inCheck) {
    assert(inCheck == isInCheck(side));
    const SideState& range = game.sides[side];
    // In check most moves leave the king attacked, and its own steps are the likeliest way out, so
    // the king is asked first then. The order does not change the answer.
    const int32_t kingSlot = inCheck ? range.kingSquare : -1;
    if (inCheck && hasLegalMove(game.pieces[kingSlot], inCheck)) return false;
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side || slot == kingSlot) continue;
        if (hasLegalMove(piece, inCheck)) return false;
    }
    return true;
}

}  // namespace tarn
