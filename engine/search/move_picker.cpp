// The staged move picker. The generator works piece by piece, so the table move is checked by its
// own piece's generator alone, and every other stage shares one pass over all the side's pieces.
#include "engine/search/move_picker.h"

#include <limits>

#include "engine/search/static_exchange.h"

namespace tarn {

namespace {

// Victims by worth and attackers by cheapness, by kind: King, Queen, Bishop, Knight, Rook, Pawn.
constexpr int32_t VictimOrder[] = {0, 9, 3, 3, 5, 1, 1};
constexpr int32_t AttackerOrder[] = {6, 5, 3, 2, 4, 1, 1};
constexpr int32_t CaptureBase = 1000;
// A queen promotion ranks like taking a queen less a pawn's worth of risk.
constexpr int32_t PromotionBonus = 8 * 16;
// Under-promotions come after every other quiet move.
constexpr int32_t UnderPromotionScore = std::numeric_limits<int32_t>::min() / 2;
constexpr PieceKind UnderPromotions[] = {Knight, Rook, Bishop};

}  // namespace

bool isMoveOfPosition(const Move& move, Side side) {
    const SideState& range = game.sides[side];
    if (move.pieceIndex < range.firstPiece || move.pieceIndex > range.lastPiece) return false;
    Piece& piece = game.pieces[move.pieceIndex];
    if (piece.colour != side || piece.kind == PromotedPawn) return false;
    const bool promotes = piece.kind == Pawn && move.target.rank == range.promotionRank;
    if (promotes ? move.promotion < Queen || move.promotion > Rook : move.promotion != NoPiece)
        return false;
    for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
        if (piece.target() == move.target) return true;
    }
    return false;
}

namespace {

void add(ScoredMove* list, int32_t& count, int32_t slot, Square target, PieceKind promotion,
         int32_t score) {
    if (count < MaxMoves) list[count++] = {{slot, target, promotion}, score};
}

// One pass over the side's pieces: captures and queen promotions into the first list, the rest
// into the second (unless only captures are wanted).
void generateMoves(MovePicker& picker) {
    const SideState& range = game.sides[picker.side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != picker.side) continue;
        for (startMoves(piece); piece.targetRank != NoSquare.rank; nextMove(piece)) {
            const Square target = piece.target();
            const Piece* victim = pieceAt(target);
            const bool pawn = piece.kind == Pawn;
            // A pawn's sideways step onto an empty square takes en passant.
            const bool capture = victim || (pawn && target.file != piece.file);
            const bool promotes = pawn && target.rank == range.promotionRank;
            if (capture || promotes) {
                const int32_t score = CaptureBase +
                                      16 * VictimOrder[victim ? victim->kind : Pawn] * capture -
                                      AttackerOrder[piece.kind] + (promotes ? PromotionBonus : 0);
                add(picker.captures, picker.captureCount, slot, target, promotes ? Queen : NoPiece,
                    score);
                if (promotes && !picker.capturesOnly) {
                    for (PieceKind kind : UnderPromotions) {
                        add(picker.quiets, picker.quietCount, slot, target, kind,
                            UnderPromotionScore);
                    }
                }
            } else if (!picker.capturesOnly) {
                add(picker.quiets, picker.quietCount, slot, target, NoPiece,
                    (*picker.history)[picker.side][piece.kind][target.rank][target.file]);
            }
        }
    }
}

// Moves the best-scored remaining entry to the front of the remaining ones and answers it.
const Move& takeBest(ScoredMove* list, int32_t count, int32_t& next) {
    int32_t best = next;
    for (int32_t i = next + 1; i < count; ++i) {
        if (list[i].score > list[best].score) best = i;
    }
    std::swap(list[best], list[next]);
    return list[next++].move;
}

bool isTableMove(const MovePicker& picker, const Move& move) {
    return picker.hasTableMove && move == picker.tableMove;
}

// A killer among the remaining quiet moves, moved to the front of them and answered.
bool takeKiller(MovePicker& picker, const Move& killer, Move& move) {
    if (killer.pieceIndex < 0 || isTableMove(picker, killer)) return false;
    for (int32_t i = picker.quietNext; i < picker.quietCount; ++i) {
        if (picker.quiets[i].move != killer) continue;
        std::swap(picker.quiets[i], picker.quiets[picker.quietNext]);
        move = picker.quiets[picker.quietNext++].move;
        return true;
    }
    return false;
}

}  // namespace

void startPicker(MovePicker& picker, Side side, const Move* tableMove, const Move killers[2],
                 const QuietHistory& history) {
    picker.side = side;
    picker.capturesOnly = false;
    picker.stage = PickStage::TableMove;
    picker.hasTableMove = tableMove && isMoveOfPosition(*tableMove, side);
    if (picker.hasTableMove) picker.tableMove = *tableMove;
    picker.killers[0] = killers[0];
    picker.killers[1] = killers[1];
    picker.killerNext = 0;
    picker.history = &history;
    picker.captureCount = picker.captureNext = 0;
    picker.quietCount = picker.quietNext = 0;
    picker.losingCount = picker.losingNext = 0;
}

void startCapturePicker(MovePicker& picker, Side side) {
    picker.side = side;
    picker.capturesOnly = true;
    picker.stage = PickStage::Generate;
    picker.hasTableMove = false;
    picker.captureCount = picker.captureNext = 0;
    picker.quietCount = picker.quietNext = 0;
    picker.losingCount = picker.losingNext = 0;
}

bool nextPickedMove(MovePicker& picker, Move& move) {
    switch (picker.stage) {
        case PickStage::TableMove:
            picker.stage = PickStage::Generate;
            if (picker.hasTableMove) {
                move = picker.tableMove;
                return true;
            }
            [[fallthrough]];
        case PickStage::Generate:
            generateMoves(picker);
            picker.stage = PickStage::Captures;
            [[fallthrough]];
        case PickStage::Captures:
            while (picker.captureNext < picker.captureCount) {
                move = takeBest(picker.captures, picker.captureCount, picker.captureNext);
                if (isTableMove(picker, move)) continue;
                if (exchangeAtLeast(move, 0)) return true;
                picker.losingCaptures[picker.losingCount++] = move;
            }
            if (picker.capturesOnly) break;
            picker.stage = PickStage::Killers;
            [[fallthrough]];
        case PickStage::Killers:
            while (picker.killerNext < 2) {
                if (takeKiller(picker, picker.killers[picker.killerNext++], move)) return true;
            }
            picker.stage = PickStage::Quiets;
            [[fallthrough]];
        case PickStage::Quiets:
            while (picker.quietNext < picker.quietCount) {
                move = takeBest(picker.quiets, picker.quietCount, picker.quietNext);
                if (!isTableMove(picker, move)) return true;
            }
            picker.stage = PickStage::LosingCaptures;
            [[fallthrough]];
        case PickStage::LosingCaptures:
            if (picker.losingNext < picker.losingCount) {
                move = picker.losingCaptures[picker.losingNext++];
                return true;
            }
            break;
        case PickStage::Done: break;
    }
    picker.stage = PickStage::Done;
    return false;
}

bool isCaptureOrPromotion(const Move& move) {
    const Piece& piece = game.pieces[move.pieceIndex];
    if (pieceAt(move.target)) return true;
    return piece.kind == Pawn && (move.target.file != piece.file ||
                                  move.target.rank == game.sides[piece.colour].promotionRank);
}

}  // namespace tarn
