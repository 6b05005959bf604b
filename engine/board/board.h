// The one game position with its history, and the rules of the game: each piece generates its own
// moves, moves are made and taken back by copying piece records, and a move is legal when the
// mover's king is not attacked after it.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

enum PieceKind : int32_t { King, Queen, Bishop, Knight, Rook, Pawn, PromotedPawn, NoPiece };

enum Side : int32_t { White, Black, NoSide };

constexpr Side opponent(Side side) { return static_cast<Side>(1 - side); }

struct Square {
    int32_t rank;
    int32_t file;
    friend constexpr bool operator==(Square, Square) = default;
};

constexpr Square NoSquare{-10, -10};

constexpr bool onBoard(int32_t rank, int32_t file) {
    return static_cast<uint32_t>(rank) < 8 && static_cast<uint32_t>(file) < 8;
}
constexpr bool onBoard(Square square) { return onBoard(square.rank, square.file); }

constexpr bool isSide(Side side) { return side == White || side == Black; }

// One record of the piece array. The target and step fields are the state of the piece's own
// move generator, and the destination when its move is made.
struct Piece {
    PieceKind kind = NoPiece;
    Side colour = NoSide;
    int32_t rank = 0;
    int32_t file = 0;
    int32_t targetRank = 0;
    int32_t targetFile = 0;
    int32_t step = 0;

    Square square() const { return {rank, file}; }
    Square target() const { return {targetRank, targetFile}; }
    friend bool operator==(const Piece&, const Piece&) = default;
};

// 8 x 8 references into the piece array, by rank then file; an empty square holds none.
using Board = Piece* [8][8];

constexpr int32_t PieceSlots = 64;
constexpr int32_t MaxPieces = PieceSlots - 1;  // at least one empty record follows Black's range
constexpr int32_t CastlingRightHeld = 1024;

struct SideState {
    int32_t engineSide = 0;
    int32_t pawnRank = 0;
    int32_t promotionRank = 0;
    int32_t forward = 0;
    int32_t kingSideLimit = -1;
    int32_t queenSideLimit = -1;
    int32_t firstPiece = 0;
    int32_t lastPiece = -1;  // inclusive; always the side's king in a playable position
    int32_t kingSquare = 0;  // slot of the king record whose rank and file are the king's square
};

// Per side, indexed by Side: the sum of the piece-square values of its pieces on the board.
using Worth = std::array<int64_t, 2>;

// Both sides' castling limits, White's then Black's, each the king's wing then the queen's.
using CastlingLimits = std::array<int32_t, 4>;

struct HistoryEntry {
    Piece captured;
    Piece* capturedRef = nullptr;
    Piece after;
    Piece before;
    int32_t savedFifty = 100;
    Worth savedWorth{};
    uint64_t savedKey = 0;
    // The castling limits just before the move, kept for a move that can lower them (a king's
    // move, a rook's, the capture of a rook): taking it back restores them, so that a right lost
    // by a move tried and taken back is held again.
    bool limitsSaved = false;
    CastlingLimits savedLimits;  // read only when limitsSaved

    // A pawn's double step after which a pawn of the other side can legally take it en passant:
    // only then does the position's key hold the en-passant file.
    bool enPassantPossible = false;

    HistoryEntry() = default;
    // The entry of a move about to be made by the piece: nothing captured yet.
    HistoryEntry(const Piece& moving, int32_t fifty, const Worth& worth, uint64_t key)
        : after(moving), before(moving), savedFifty(fifty), savedWorth(worth), savedKey(key) {}
};

// One move as the search handles it: the slot of the moving piece, its target, and for a pawn
// that reaches its promotion rank the kind it becomes (NoPiece for every other move).
struct Move {
    int32_t pieceIndex = 0;
    Square target = NoSquare;
    PieceKind promotion = NoPiece;
    friend constexpr bool operator==(const Move&, const Move&) = default;
};

struct GameState {
    Piece pieces[PieceSlots];
    Board board{};
    SideState sides[2];
    std::vector<HistoryEntry> history;
    int32_t ply = 0;
    int32_t fiftyCounter = 100;
    Side setupSide = White;
    // The en-passant square of the set-up position (NoSquare when it has none); it holds while the
    // history is empty, that is until the first move after the set-up.
    Square setupEnPassant = NoSquare;
    // A pawn of the side to move can legally take en passant in the set-up position.
    bool setupEnPassantPossible = false;
    char pieceLetters[2][7] = {};
    // Each side's sum of pieceSquareValue over its pieces, for the evaluation: counted by
    // countWorth, then kept up to date by making and taking back moves and by setPromotionKind.
    Worth worth{};
    // The Zobrist key of the pieces on their squares, without the side to move, the castling
    // rights or the en-passant square (positionKey adds those): counted by countKey, then kept up
    // to date like the worth.
    uint64_t key = 0;
};

// The one game state of the run.
extern GameState game;

constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The set-up text that stands for the start position, in any letter case.
constexpr const char* NormalPosition = "normal";

// --- Game state ---------------------------------------------------------------------------------

// Sets the piece letters and the per-side constants (pawn rank, promotion rank, forward) and
// reserves the history. Called once at start-up.
void initFixedTables();

// The square the side's king stands on; the side must have its king.
inline Square kingSquare(Side side) {
    assert(isSide(side));
    const Piece& king = game.pieces[game.sides[side].kingSquare];
    assert(king.kind == King && king.colour == side);
    return {king.rank, king.file};
}

// The piece on the square, which must be on the board; none for an empty square.
inline Piece* pieceAt(int32_t rank, int32_t file) {
    assert(onBoard(rank, file));
    return game.board[rank][file];
}
inline Piece* pieceAt(Square square) { return pieceAt(square.rank, square.file); }

// The side to move: the set-up side plus one per history entry.
inline Side sideToMove() { return static_cast<Side>((game.setupSide + game.history.size()) % 2); }

// The last history entry is the piece's move: the piece stands where that move put it. The
// operations that take a move just made assert it.
inline bool madeLastMove(const Piece& piece) {
    if (game.history.empty() || !onBoard(piece.square())) return false;
    const Piece& after = game.history.back().after;
    return after.colour == piece.colour && after.kind == piece.kind &&
           after.square() == piece.square() && game.board[piece.rank][piece.file] == &piece;
}

// Sort key of the piece array: White before Black before empty records; within a side pawns from
// the centre outwards, knights, bishops, queen, rooks, king last. It is also the search's order.
int32_t orderKey(const Piece& piece);

// Sorts the filled piece records by orderKey (stable), sets the side ranges and king slots, and
// rebuilds the board.
void arrangePieces();

// The side's worth counted afresh: the sum of pieceSquareValue over its pieces on the board. A
// pawn awaiting its promotion kind adds nothing: setPromotionKind adds its new kind's value.
int64_t sumWorth(Side side);

// Counts each side's worth afresh from the piece-value table. Set-up and the loading of the table
// call it; so does the search driver, in case the table was changed in between.
void countWorth();

// The side has nothing left but its king.
bool hasOnlyKing(Side side);

// --- Position keys ------------------------------------------------------------------------------

// The random numbers of the Zobrist keys, fixed at compile time so that every run keys alike. A
// pawn awaiting its promotion kind has no number of its own: it counts as nothing until it has one.
struct ZobristNumbers {
    uint64_t pieces[2][7][8][8];  // by colour, kind, rank and file; the PromotedPawn row is zero
    uint64_t blackToMove;
    uint64_t castling[2][2];  // by side, then king's wing and queen's wing
    uint64_t enPassantFile[8];
};

extern const ZobristNumbers zobrist;

inline uint64_t pieceKey(PieceKind kind, Side colour, int32_t rank, int32_t file) {
    return zobrist.pieces[colour][kind][rank][file];
}

// Counts the pieces' key afresh. Set-up calls it through arrangePieces.
void countKey();

// The key of the position before history entry i (of the current position when i is the length
// of the history): the pieces as they stood then, the side to move, the castling rights held at
// that ply and the en-passant file where a pawn can take en passant. Positions that the rules of
// chess count as the same for a repetition have equal keys along the game and the search,
// whatever the moves that led to them; the board's draw rule (isDrawn) compares the pieces'
// squares alone.
uint64_t positionKeyAt(std::size_t entry);
inline uint64_t positionKey() { return positionKeyAt(game.history.size()); }

// --- Move generation ----------------------------------------------------------------------------

// Starts the piece's generator: afterwards its target is its first move, or NoSquare.
void startMoves(Piece& piece);

// The piece's next move after the one on offer, or NoSquare. The board must be as it was when the
// current target was produced.
void nextMove(Piece& piece);

// True when the side has no legal move (mate or stalemate).
bool hasNoLegalMove(Side side);
// The same, for a caller that knows whether the side is in check.
bool hasNoLegalMove(Side side, bool inCheck);

// --- Attacks and legality -----------------------------------------------------------------------

// The piece may move to the square by its movement rules, ignoring its own king's safety.
bool canReach(Piece& piece, Square square);

// Some piece of the other side can reach the side's king.
bool isInCheck(Side side);

// Right after the piece's move was made (the last history entry is its move): its own king is
// attacked, the same answer as isInCheck for its side. Given whether that side was in check
// before the move, most moves are decided by one line from the king.
bool kingAttackedAfterMove(const Piece& piece, bool wasInCheck);

// Right after the piece's move was made (the last history entry is its move, and a promoting
// pawn has its kind): the other side's king is attacked, the same answer as isInCheck for that
// side. Relies on that king not having been attacked before the move, as in every playable
// position.
bool givesCheck(Piece& piece);

// After moving the piece to the square its own king is attacked. Makes the move and takes it back;
// the piece's target is left on the square.
bool leavesKingAttacked(Piece& piece, Square square);

// The one castling test of the generator and of the attack test: the king may castle two files
// towards the offset's side (2 the king's side, -2 the queen's) when the right is held at this ply,
// the squares between king and rook are empty, and the king neither stands in check nor passes an
// attacked square. The cheap tests come first; the trial move to the passing square runs only when
// they pass, and leaves the king's target there. Inline, as the generator asks it for every king.
inline bool castlingAllowed(Piece& king, int32_t fileDelta) {
    assert(king.kind == King && isSide(king.colour) && (fileDelta == 2 || fileDelta == -2));
    const SideState& side = game.sides[king.colour];
    const int32_t rank = king.rank, file = king.file;
    const int32_t toward = fileDelta > 0 ? 1 : -1;
    if (game.ply > (toward > 0 ? side.kingSideLimit : side.queenSideLimit)) return false;
    // Empty between king and rook: two squares on the king's side, three on the queen's.
    if (game.board[rank][file + toward] || game.board[rank][file + 2 * toward]) return false;
    if (toward < 0 && game.board[rank][file - 3]) return false;
    return !leavesKingAttacked(king, {rank, file + toward}) && !isInCheck(king.colour);
}

// --- Making and taking back moves ---------------------------------------------------------------

// Sets the piece's target to the square, then makes the move.
void moveTo(Piece& piece, Square square);

// Plays the piece's move to its current target and records it in the history. A pawn reaching its
// promotion rank is left a PromotedPawn for the caller to give its new kind.
void makeMove(Piece& piece);

// Gives a pawn whose move has just brought it to its promotion rank (kind PromotedPawn, its move
// the last history entry) the chosen kind, in the piece and in the entry's after copy. Does
// nothing for any other piece.
void setPromotionKind(Piece& piece, PieceKind kind);

// Undoes the last history entry, which must be this piece's move: everything the move changed,
// the castling limits included, is as it was before it.
void takeBack(Piece& piece);

// Makes the move when it is legal, given whether its side is in check now: a promoting pawn gets
// the move's kind. When the move leaves the mover's king attacked it is taken back at once and
// the answer is false.
bool makeMoveIfLegal(const Move& move, bool inCheck);

// Takes back the move, the last one made.
inline void takeBackMove(const Move& move) { takeBack(game.pieces[move.pieceIndex]); }

// The side to move passes: a history entry that moves nothing, so that the side to move and the
// en-passant square follow from the history as after any move. It starts a new reversible
// stretch (the countdown restarts), so no repetition is found across it.
void makeNullMove();

// Takes back the null move, the last entry of the history.
void takeBackNullMove();

// The entry is a null move's.
inline bool isNullMove(const HistoryEntry& entry) { return entry.before.kind == NoPiece; }

// The square a pawn may capture en passant now, or NoSquare: the square a double step just passed
// over, or before any move the set-up position's own.
Square enPassantSquare();

// A pawn of the side to move can take en passant now without leaving its king attacked: each
// candidate capture is made, the king looked at, and the capture taken back. Board, pieces
// (their generator fields included) and history are left as they were. Making a double step asks
// it, and so does the set-up, for the position's key.
bool canTakeEnPassant();

// --- Draws --------------------------------------------------------------------------------------

// The current position counts as drawn: fifty-move rule, repetition or lack of mating material.
bool isDrawn();

// The side to move, told whether it is in check, is mated. The searches ask it of a position that
// isDrawn calls drawn: a mate given by the move that reaches the fifty-move limit stands, as at
// the game's end. (No other draw can meet a mate: a repeated position had legal moves the first
// time, and a mate needs mating material.) Asked only in check, it costs nothing elsewhere.
inline bool isCheckmated(Side side, bool inCheck) { return inCheck && hasNoLegalMove(side, true); }

// Neither side can mate: only kings, a single knight, or bishops all on squares of one colour.
// Material only shrinks by captures, so this answers true only right after one.
bool lacksMatingMaterial();

// --- Set-up -------------------------------------------------------------------------------------

// Replaces the position with the one a FEN text describes ("normal", in any case, stands for the
// start position). Lenient: unknown characters are skipped. The en-passant field is kept only when
// it fits the placement. Never writes outside the board or the piece array. Answers whether the
// position is playable: exactly one king per side, nothing cut off or overfilled, and the side not
// to move not in check. The history is emptied.
bool setUpPosition(const std::string& text);

// A piece of the letter's colour and kind on the square; a letter of no kind gives NoPiece.
Piece pieceFromLetter(char letter, int32_t rank, int32_t file);

}  // namespace tarn
