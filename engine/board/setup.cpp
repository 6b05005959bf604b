// Position set-up from Forsyth-Edwards Notation. The reader is lenient: it skips what it does not
// expect and reads only the fields it needs. It never places a piece off the board or beyond the
// piece array, and it reports whether the position it built can be played.
#include "engine/board/board.h"
#include "engine/text/text.h"

#include <algorithm>
#include <string_view>

namespace tarn {

namespace {

enum Field { Placement, SideToMove, Castling, EnPassant, HalfMoveClock };

// A castling right needs the king on its home square and the wing's rook on its corner.
void dropCastlingWithoutHomeSquares() {
    for (int side = White; side <= Black; ++side) {
        SideState& state = game.sides[side];
        const int32_t homeRank = 7 * side;
        const auto holds = [&](int32_t file, PieceKind kind) {
            const Piece* piece = game.board[homeRank][file];
            return piece && piece->kind == kind && piece->colour == side;
        };
        if (!holds(4, King)) {
            state.kingSideLimit = state.queenSideLimit = -1;
            continue;
        }
        if (!holds(7, Rook)) state.kingSideLimit = -1;
        if (!holds(0, Rook)) state.queenSideLimit = -1;
    }
}

// The set-up's en-passant square, when it could follow a double step just played: the side to move
// is the one that may capture, the other side's pawn stands just beyond the square, and the square
// and the one the pawn came from are empty. Anything else stands for no square.
Square checkedEnPassant(Square square, Side side) {
    const int32_t forward = game.sides[side].forward;
    const int32_t captureRank = side == White ? 5 : 2;
    if (square.rank != captureRank || !onBoard(square)) return NoSquare;
    const Piece* pawn = game.board[square.rank - forward][square.file];
    const bool doubleStepped = pawn && pawn->kind == Pawn && pawn->colour == opponent(side);
    const bool passedOver =
        !game.board[square.rank][square.file] && !game.board[square.rank + forward][square.file];
    return doubleStepped && passedOver ? square : NoSquare;
}

bool hasOneKing(Side side) {
    const SideState& range = game.sides[side];
    int kings = 0;
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot)
        kings += game.pieces[slot].kind == King;
    return kings == 1;
}

}  // namespace

Piece pieceFromLetter(char letter, int32_t rank, int32_t file) {
    Piece piece;
    piece.rank = rank;
    piece.file = file;
    for (int side = White; side <= Black; ++side) {
        const char* row = game.pieceLetters[side];
        const char* found = std::find(row, row + 6, letter);
        if (found != row + 6) {
            piece.kind = static_cast<PieceKind>(found - row);
            piece.colour = static_cast<Side>(side);
        }
    }
    return piece;
}

bool setUpPosition(const std::string& text) {
    game.history.clear();
    for (Piece& piece : game.pieces) piece = Piece{};
    const std::string& position =
        toLowerAscii(text) == NormalPosition ? std::string(StartPosition) : text;
    for (SideState& side : game.sides) side.kingSideLimit = side.queenSideLimit = -1;

    int field = Placement;
    int32_t rank = 7, file = 0, count = 0, clock = 0;
    Side side = White;
    Square enPassant = NoSquare;
    bool cutOff = false;  // a piece that would stand off the board or beyond the piece array
    for (char c : position) {
        if (c == ' ') {
            ++field;
            continue;
        }
        switch (field) {
            case Placement:
                if (c == '/') {
                    --rank;
                    file = 0;
                } else if (c >= '1' && c <= '8') {
                    file += c - '0';
                } else if (std::string_view("BKNPQRbknpqr").find(c) != std::string_view::npos) {
                    if (onBoard(rank, file) && count < MaxPieces) {
                        game.pieces[count++] = pieceFromLetter(c, rank, file);
                    } else {
                        cutOff = true;
                    }
                    ++file;
                }
                // Keep the counters small whatever the text's length.
                rank = std::max(rank, -1);
                file = std::min(file, 9);
                break;
            case SideToMove:
                if (c == 'w') side = White;
                if (c == 'b') side = Black;
                break;
            case Castling:
                if (c == 'K') game.sides[White].kingSideLimit = CastlingRightHeld;
                if (c == 'Q') game.sides[White].queenSideLimit = CastlingRightHeld;
                if (c == 'k') game.sides[Black].kingSideLimit = CastlingRightHeld;
                if (c == 'q') game.sides[Black].queenSideLimit = CastlingRightHeld;
                break;
            case EnPassant:
                if (c >= 'a' && c <= 'h') enPassant.file = c - 'a';
                if (c >= '1' && c <= '8') enPassant.rank = c - '1';
                break;
            case HalfMoveClock:
                // Any clock of 100 or more is already a draw; capping it keeps the countdown exact
                // for every meaningful value and free of overflow.
                if (c >= '0' && c <= '9') clock = std::min(clock * 10 + (c - '0'), 1000000);
                break;
            default: break;
        }
    }

    arrangePieces();
    dropCastlingWithoutHomeSquares();
    game.ply = 0;
    game.fiftyCounter = 100 - clock;
    game.setupSide = side;
    game.setupEnPassant = checkedEnPassant(enPassant, side);
    const bool playable =
        !cutOff && hasOneKing(White) && hasOneKing(Black) && !isInCheck(opponent(side));
    // The capture's trial needs both kings.
    game.setupEnPassantPossible = playable && canTakeEnPassant();
    return playable;
}

}  // namespace tarn
