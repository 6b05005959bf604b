// The move reader: finds the one legal move a text stands for, in algebraic or coordinate form,
// plays it and records it in the engine's own notation. The scanner is lenient: it picks out the
// characters it knows and skips every other one, so capture, check and annotation marks may be
// present or not.
#include <cassert>

#include "engine/notation/notation.h"
#include "engine/text/protocol_texts.h"
#include "engine/text/text.h"

namespace tarn {

namespace {

// What the scanner picked out of a move text.
struct ScannedMove {
    PieceKind kind = NoPiece;  // NoPiece: the text names no piece
    PieceKind promotion = Queen;
    int32_t castlingMarks = 0;
    Square squares[2] = {NoSquare, NoSquare};  // origin and destination, filled field by field
};

constexpr bool hasRank(Square square) { return square.rank != NoSquare.rank; }
constexpr bool hasFile(Square square) { return square.file != NoSquare.file; }

PieceKind kindOfLetter(char letter) {
    switch (letter) {
        case 'K': return King;
        case 'Q': return Queen;
        case 'B': return Bishop;
        case 'N': return Knight;
        case 'R': return Rook;
        default: return NoPiece;
    }
}

ScannedMove scan(const std::string& text) {
    ScannedMove move;
    bool promotionMarked = false;
    int32_t index = 0;  // the square the next file letter or rank digit fills; once 1 it stays 1
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == 'K') {
            move.kind = King;
        } else if (c == 'Q' || c == 'B' || c == 'N' || c == 'R') {
            if (promotionMarked) {
                move.promotion = kindOfLetter(c);
            } else {
                move.kind = kindOfLetter(c);
            }
        } else if (c == '=') {
            promotionMarked = true;
        } else if (c == '0' || c == 'O' || c == 'o') {
            move.kind = King;
            ++move.castlingMarks;
        } else if (c >= 'a' && c <= 'h') {
            // The "e" of an "ep" suffix is no file letter.
            if (c == 'e' && i + 1 < text.size() && text[i + 1] == 'p') continue;
            if (hasRank(move.squares[0]) || hasFile(move.squares[0])) index = 1;
            move.squares[index].file = c - 'a';
        } else if (c >= '1' && c <= '8') {
            if (hasRank(move.squares[0])) index = 1;
            move.squares[index].rank = c - '1';
        }
    }
    return move;
}

// The one piece of the side that can legally go to the destination and fits what the text gave of
// the origin; none when there is no such piece or more than one. When the text names no piece, a
// pawn is preferred to any other piece.
Piece* findMover(const ScannedMove& move, Side side) {
    const Square origin = move.squares[0], destination = move.squares[1];
    const bool anyKind = move.kind == NoPiece;
    Piece* candidate = nullptr;
    bool ambiguous = false;
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side || (!anyKind && piece.kind != move.kind)) continue;
        if ((hasRank(origin) && piece.rank != origin.rank) ||
            (hasFile(origin) && piece.file != origin.file)) {
            continue;
        }
        if (!canReach(piece, destination) || leavesKingAttacked(piece, destination)) continue;

        if (!candidate) {
            candidate = &piece;
            ambiguous = false;
        } else if (anyKind && piece.kind == Pawn && candidate->kind != Pawn) {
            candidate = &piece;
            ambiguous = false;
        } else if (anyKind && piece.kind != Pawn && candidate->kind != Pawn) {
            ambiguous = true;
        } else if (piece.kind == candidate->kind) {
            ambiguous = true;
        }
    }
    return ambiguous ? nullptr : candidate;
}

}  // namespace

const char* findMoveOfText(const std::string& text, Side side, Move& found) {
    assert(side == sideToMove());
    ScannedMove move = scan(text);
    Square& origin = move.squares[0];
    Square& destination = move.squares[1];

    const bool castling = move.kind == King && (move.castlingMarks == 2 || move.castlingMarks == 3);
    if (castling) {
        // Whatever else the text held is dropped.
        origin = {7 * side, 4};
        destination = {7 * side, move.castlingMarks == 2 ? 6 : 2};
    } else {
        if (destination == NoSquare) {
            if (origin == NoSquare) return UnknownCommandReply;
            // A single square is the destination.
            destination = origin;
            origin = NoSquare;
        }
        if (!onBoard(destination)) return NotLegalNowReply;
        const Piece* mover = findMover(move, side);
        if (!mover) return AmbiguousMoveReply;
        origin = mover->square();
    }

    // A castling text needs the king on its start square: no other piece standing there may make
    // the move in its place.
    Piece* piece = onBoard(origin) ? pieceAt(origin) : nullptr;
    if (!piece || piece->colour != side || (castling && piece->kind != King) ||
        !canReach(*piece, destination) || leavesKingAttacked(*piece, destination)) {
        return AmbiguousMoveReply;
    }
    const bool promotes = piece->kind == Pawn && destination.rank == game.sides[side].promotionRank;
    found = {static_cast<int32_t>(piece - game.pieces), destination,
             promotes ? move.promotion : NoPiece};
    return nullptr;
}

void playRecordedMove(const Move& move, Side side, std::vector<std::string>& playedMoves,
                      int32_t& bookPlyLimit) {
    assert(side == sideToMove());
    Piece& piece = game.pieces[move.pieceIndex];
    moveTo(piece, move.target);
    if (move.promotion != NoPiece) setPromotionKind(piece, move.promotion);

    // The book stays in use while it has been followed up to the move before this one; a limit of
    // -1 (book off) stays.
    const int32_t moves = static_cast<int32_t>(game.history.size());
    if (bookPlyLimit >= moves - 1) bookPlyLimit = moves;

    // After an undo the list may still hold the moves taken back: replaying the same move keeps
    // them, another move replaces them.
    const std::string written = writeMove(side);
    const std::size_t earlier = static_cast<std::size_t>(moves - 1);
    if (playedMoves.size() > earlier) {
        if (playedMoves[earlier] != written) {
            playedMoves.resize(earlier);
            playedMoves.push_back(written);
        }
    } else {
        playedMoves.push_back(written);
    }
}

bool readMove(const std::string& text, Side side, std::vector<std::string>& playedMoves,
              int32_t& bookPlyLimit) {
    Move move;
    if (const char* reason = findMoveOfText(text, side, move)) {
        writeLine(reason + text);
        return false;
    }
    playRecordedMove(move, side, playedMoves, bookPlyLimit);
    return true;
}

}  // namespace tarn
