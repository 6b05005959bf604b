// The game state's invariants, checked from the outside: a reader of the state that changes
// nothing, for the tests and the fuzz targets.
#include "engine/board/invariants.h"

#include "engine/board/board.h"
#include "engine/data/data.h"

namespace tarn {

namespace {

// A square on the board gets its chess name, so rank 3 and file 4 read "e4". Other squares are
// spelled out in numbers, since a broken state may hold coordinates that have no letter or digit.
std::string name(Square square) {
    if (onBoard(square)) {
        return {static_cast<char>('a' + square.file), static_cast<char>('1' + square.rank)};
    }
    std::string text = "rank ";
    text += std::to_string(square.rank);
    text += " file ";
    text += std::to_string(square.file);
    return text;
}

std::string slotName(int32_t slot) { return "slot " + std::to_string(slot); }

// Relies on the order of the kinds from King to Pawn. NoPiece and PromotedPawn both fail, so a
// state between makeMove and setPromotionKind does not pass.
bool isPieceKind(PieceKind kind) { return kind >= King && kind <= Pawn; }

bool isSlot(const Piece* piece) { return piece >= game.pieces && piece < game.pieces + PieceSlots; }

// Pointer subtraction has meaning only inside the array, so callers ask isSlot first.
int32_t slotOf(const Piece* piece) { return static_cast<int32_t>(piece - game.pieces); }

// The side whose range holds the slot, or NoSide beyond both ranges.
Side ownerOfSlot(int32_t slot) {
    // White's range is tested first and Black's starts right after it, so the two ends are enough.
    // With lone kings the ends are 0 and 1: slot 0 is White's, slot 1 Black's and slot 2 nobody's.
    if (slot <= game.sides[White].lastPiece) return White;
    if (slot <= game.sides[Black].lastPiece) return Black;
    return NoSide;
}

std::string checkRanges() {
    const SideState& white = game.sides[White];
    const SideState& black = game.sides[Black];
    if (white.firstPiece != 0) return "White's range starts at " + slotName(white.firstPiece);
    // An empty range ends one slot before it starts. White without pieces therefore has a last
    // slot of -1, and Black's range then starts at 0.
    if (white.lastPiece < -1 || black.firstPiece != white.lastPiece + 1) {
        return "Black's range does not follow White's";
    }
    if (black.lastPiece < black.firstPiece - 1 || black.lastPiece >= MaxPieces) {
        return "Black's range ends at " + slotName(black.lastPiece);
    }
    for (int32_t slot = 0; slot < PieceSlots; ++slot) {
        const Piece& piece = game.pieces[slot];
        const Side owner = ownerOfSlot(slot);
        if (owner == NoSide) {
            // A captured piece loses its colour but keeps its kind, so testing both fields also
            // finds a captured record that has slipped out of its range.
            if (piece.kind != NoPiece || piece.colour != NoSide) {
                return slotName(slot) + " lies beyond the ranges but is filled";
            }
            continue;
        }
        if (!isPieceKind(piece.kind)) {
            return slotName(slot) + " holds kind " + std::to_string(piece.kind);
        }
        // NoSide is allowed because removeCaptured leaves the record in its slot, and takeBack
        // later restores it there.
        if (piece.colour != owner && piece.colour != NoSide) {
            return slotName(slot) + " holds a piece of the other side";
        }
        // Captured records are held to this as well, since they keep the square they were taken
        // on. The later checks look up the board by these coordinates.
        if (!onBoard(piece.square())) return slotName(slot) + " stands off the board";
    }
    return {};
}

std::string checkBoard() {
    for (int32_t rank = 0; rank < 8; ++rank) {
        for (int32_t file = 0; file < 8; ++file) {
            const Piece* piece = game.board[rank][file];
            if (!piece) continue;
            const Square square{rank, file};
            // Comes before any read through the pointer, which could otherwise lead outside the
            // array.
            if (!isSlot(piece)) return name(square) + " references no slot of the piece array";
            if (piece->colour == NoSide) {
                return name(square) + " references the captured " + slotName(slotOf(piece));
            }
            // Finds a reference left behind on a square that its piece has since moved away from.
            if (piece->square() != square) {
                return name(square) + " references " + slotName(slotOf(piece)) +
                       ", which stands on " + name(piece->square());
            }
        }
    }
    // With every reference pointing at a live piece on its own square, a piece referenced by its
    // square is referenced by no other.
    for (int32_t slot = 0; slot < PieceSlots; ++slot) {
        const Piece& piece = game.pieces[slot];
        // Captured records are skipped: their old square may be empty or hold another piece by
        // now.
        if (piece.colour != NoSide && pieceAt(piece.square()) != &piece) {
            return slotName(slot) + " is not referenced by its square " + name(piece.square());
        }
    }
    return {};
}

std::string checkKings(bool playable) {
    for (Side side : {White, Black}) {
        const SideState& range = game.sides[side];
        const char* sideName = side == White ? "White" : "Black";
        // A side whose pieces were all captured still has a range; only a side set up without
        // pieces is empty.
        const bool empty = range.lastPiece < range.firstPiece;
        if (range.kingSquare < 0 || range.kingSquare >= PieceSlots) {
            return std::string(sideName) + "'s king reference is " + slotName(range.kingSquare);
        }
        // For an empty side arrangePieces points the reference at the last slot, whose record is
        // empty. Otherwise the king sorts to the end of its range: orderKey gives it 50 above the
        // side's base, while a rook on the last file reaches only 47.
        if (empty ? game.pieces[range.kingSquare].kind != NoPiece
                  : range.kingSquare != range.lastPiece) {
            return std::string(sideName) + "'s king reference is " + slotName(range.kingSquare);
        }
        // Positions that need not be playable may have no king or several, so only the reference
        // itself is checked for them.
        if (!playable) continue;
        int32_t kings = 0;
        for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
            // Colour is not looked at here, so a captured king counts too and gets its own message
            // below.
            kings += game.pieces[slot].kind == King;
        }
        const Piece& king = game.pieces[range.kingSquare];
        if (kings != 1 || empty || king.kind != King) {
            return std::string(sideName) + " has no king in its last slot";
        }
        if (king.colour != side) return std::string(sideName) + "'s king has been captured";
    }
    return {};
}

std::string checkHistory() {
    const auto moves = static_cast<int32_t>(game.history.size());
    for (int32_t i = 0; i < moves; ++i) {
        const HistoryEntry& entry = game.history[i];
        const std::string move = "move " + std::to_string(i + 1);
        // White is 0 and Black 1, so with Black to move at set-up entry 0 is Black's and entry 1
        // gives (1 + 1) % 2, White's. Null moves take an entry and so keep the alternation.
        const Side mover = static_cast<Side>((game.setupSide + i) % 2);
        if (isNullMove(entry)) {
            // The search's pass moves and captures nothing.
            if (entry.capturedRef || entry.after.kind != NoPiece)
                return move + " is a null move that moves";
            continue;
        }
        if (entry.before.colour != mover || entry.after.colour != mover) {
            return move + " is not a move of the side to move";
        }
        if (!isPieceKind(entry.before.kind) || !onBoard(entry.before.square()) ||
            !onBoard(entry.after.square())) {
            return move + " has no piece or square";
        }
        // The before copy still says Pawn, while setPromotionKind has written the chosen kind into
        // the after copy. A promotion still waiting for its kind fails here.
        const bool promotion =
            entry.before.kind == Pawn && entry.after.rank == game.sides[mover].promotionRank;
        const bool kindKept = promotion ? entry.after.kind >= Queen && entry.after.kind <= Rook
                                        : entry.after.kind == entry.before.kind;
        if (!kindKept) return move + " changes the kind of its piece";
        if (!entry.capturedRef) {
            if (entry.captured.kind != NoPiece) {
                return move + " keeps a captured piece without a reference";
            }
            continue;
        }
        if (!isSlot(entry.capturedRef)) return move + " captures outside the piece array";
        const int32_t slot = slotOf(entry.capturedRef);
        // The record in the array has lost its colour, so its slot tells whose it was. The saved
        // copy was made before the colour was cleared and must agree.
        if (ownerOfSlot(slot) != opponent(mover) || entry.captured.colour != opponent(mover)) {
            return move + " captures no piece of the opponent";
        }
        if (entry.captured.kind == King) return move + " captures a king";
        // Only takeBack revives a captured piece, and it removes the entry as well. A live record
        // here means that piece array and history have drifted apart.
        if (entry.capturedRef->colour != NoSide) {
            return move + " captured " + slotName(slot) + ", which is on the board again";
        }
    }
    // Only the last move can be compared with the board, as pieces moved earlier may have moved
    // again or been captured.
    if (moves > 0 && !isNullMove(game.history.back())) {
        const Piece& after = game.history.back().after;
        const Piece* piece = pieceAt(after.square());
        if (!piece || piece->kind != after.kind || piece->colour != after.colour) {
            return "the last move's piece is not on its destination " + name(after.square());
        }
    }
    return {};
}

std::string checkFiftyCounter() {
    // The first entry saved the countdown the game started with, which need not be 100. From there
    // the moves are replayed: at 100 a knight move leaves 99, and a pawn move after it brings back
    // 100.
    int32_t fifty = game.history.empty() ? game.fiftyCounter : game.history.front().savedFifty;
    for (std::size_t i = 0; i < game.history.size(); ++i) {
        const HistoryEntry& entry = game.history[i];
        if (entry.savedFifty != fifty) {
            return "move " + std::to_string(i + 1) + " saved the countdown " +
                   std::to_string(entry.savedFifty);
        }
        // A null move starts a new reversible stretch, as a capture does.
        const bool resets = entry.capturedRef || entry.before.kind == Pawn || isNullMove(entry);
        fifty = resets ? 100 : fifty - 1;
    }
    if (game.fiftyCounter != fifty) {
        return "the countdown is " + std::to_string(game.fiftyCounter) + " after the moves";
    }
    // Replayed moves either set 100 or subtract one, so only a starting value above 100 leads
    // here.
    if (fifty > 100) return "the countdown exceeds 100";
    return {};
}

std::string checkCastlingLimits() {
    // Taken from the history's length because the ply counter may lag behind it.
    const auto nextPly = static_cast<int32_t>(game.history.size());
    for (Side side : {White, Black}) {
        const SideState& state = game.sides[side];
        // White's home rank is 0, Black's is 7.
        const int32_t home = 7 * side;
        const auto holds = [&](int32_t file, PieceKind kind) {
            const Piece* piece = game.board[home][file];
            return piece && piece->kind == kind && piece->colour == side;
        };
        const std::string sideName = side == White ? "White" : "Black";
        if (state.kingSideLimit < -1 || state.queenSideLimit < -1) {
            return sideName + "'s castling limit is below -1";
        }
        // A limit is the ply at which the right ended. A king moving at ply 4 lowers it to 4; the
        // next ply is 5, so the right is gone and nothing is required. A limit of -1 lies below
        // every ply and means no right at all.
        if (state.kingSideLimit >= nextPly && !(holds(4, King) && holds(7, Rook))) {
            return sideName + " may castle king side without king and rook at home";
        }
        if (state.queenSideLimit >= nextPly && !(holds(4, King) && holds(0, Rook))) {
            return sideName + " may castle queen side without king and rook at home";
        }
    }
    return {};
}

std::string checkWorth() {
    for (Side side : {White, Black}) {
        // makeMove keeps the worth by adding and subtracting differences. This sum starts afresh
        // from all slots, so any slip in those steps shows up. Captured and empty records have no
        // side and add nothing.
        int64_t worth = 0;
        for (const Piece& piece : game.pieces) {
            if (piece.colour == side) worth += pieceSquareValue(piece);
        }
        if (game.worth[side] != worth) {
            return std::string(side == White ? "White" : "Black") + "'s kept worth is " +
                   std::to_string(game.worth[side]) + ", its pieces are worth " +
                   std::to_string(worth);
        }
    }
    return {};
}

// The kept key is the key of the pieces as they stand.
std::string checkKey() {
    // The XOR makes the order of the slots irrelevant. Side to move and en-passant file are not
    // part of this key.
    uint64_t key = 0;
    for (const Piece& piece : game.pieces) {
        if (piece.colour != NoSide)
            key ^= pieceKey(piece.kind, piece.colour, piece.rank, piece.file);
    }
    if (game.key != key) return "the kept key does not match the pieces on the board";
    return {};
}

// Before the first move the set-up's en-passant square, if any, lies just behind a pawn of the
// side not to move, with the pawn's start square empty as after its double step.
std::string checkSetupEnPassant() {
    const Square square = game.setupEnPassant;
    // Once a move has been made, enPassantSquare reads the last history entry and no longer the
    // set-up's square.
    if (!game.history.empty() || square == NoSquare) return {};
    const Side side = game.setupSide;
    const int32_t forward = game.sides[side].forward;
    if (square.rank != (side == White ? 5 : 2) || !onBoard(square)) {
        return "the set-up's en-passant square " + name(square) + " lies on the wrong rank";
    }
    // With White to move the square is on rank 5, Black's pawn on rank 4 and its start square on
    // rank 6. With Black to move the ranks are 2, 3 and 1. The rank test above keeps these lookups
    // on the board.
    const Piece* pawn = game.board[square.rank - forward][square.file];
    const bool passedOver =
        !game.board[square.rank][square.file] && !game.board[square.rank + forward][square.file];
    if (!pawn || pawn->kind != Pawn || pawn->colour != opponent(side) || !passedOver) {
        return "the set-up's en-passant square " + name(square) + " follows no double step";
    }
    return {};
}

}  // namespace

std::string findBrokenInvariant(bool playable) {
    // In this order: each check may rely on the ones before it.
    std::string broken = checkRanges();
    // An empty text means the check passed, so the first failure skips the rest and is the one
    // returned. checkBoard, for example, looks pieces up by squares that checkRanges has found to
    // be on the board.
    if (broken.empty()) broken = checkBoard();
    if (broken.empty()) broken = checkKings(playable);
    if (broken.empty()) broken = checkHistory();
    if (broken.empty()) broken = checkFiftyCounter();
    if (broken.empty()) broken = checkCastlingLimits();
    if (broken.empty()) broken = checkWorth();
    if (broken.empty()) broken = checkKey();
    if (broken.empty()) broken = checkSetupEnPassant();
    return broken;
}

}  // namespace tarn
