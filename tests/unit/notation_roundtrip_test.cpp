// The writer and the reader agree: every legal move, written in the engine's notation, reads back
// as exactly that move. Positions rich in rivals, pins, promotions, castling and en passant.
#include <gtest/gtest.h>

#include <vector>

#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

struct LegalMove {
    int32_t slot;
    Square from;
    Square to;
    PieceKind kind;  // the kind after the move: the promotion's choice for a promoting pawn
};

std::vector<LegalMove> legalMoves(Side side) {
    std::vector<LegalMove> moves;
    for (int32_t slot = game.sides[side].firstPiece; slot <= game.sides[side].lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        for (startMoves(piece); piece.target() != NoSquare; nextMove(piece)) {
            const Square to = piece.target();
            if (leavesKingAttacked(piece, to)) continue;
            const bool promotes = piece.kind == Pawn && to.rank == game.sides[side].promotionRank;
            if (!promotes) {
                moves.push_back({slot, piece.square(), to, piece.kind});
                continue;
            }
            for (PieceKind kind : {Queen, Bishop, Knight, Rook})
                moves.push_back({slot, piece.square(), to, kind});
        }
    }
    return moves;
}

// Makes the move as the front end plays one: ply at the number of moves played, a promotion's
// kind written into the piece and the history.
Piece& play(const LegalMove& move) {
    game.ply = static_cast<int32_t>(game.history.size());
    Piece& piece = game.pieces[move.slot];
    moveTo(piece, move.to);
    setPromotionKind(piece, move.kind);
    return piece;
}

void checkEveryMoveReadsBack(const std::string& where) {
    const Side side = sideToMove();
    for (const LegalMove& move : legalMoves(side)) {
        Piece& piece = play(move);
        const std::string text = writeMove(side);
        takeBack(piece);

        playedMoves.assign(game.history.size(), "");
        const CapturedOutput output;
        ASSERT_TRUE(readMove(text, side, playedMoves, bookPlyLimit))
            << where << ": " << text << " refused: " << output.text();
        const HistoryEntry& played = game.history.back();
        EXPECT_EQ(played.before.square(), move.from) << where << ": " << text;
        EXPECT_EQ(played.after.square(), move.to) << where << ": " << text;
        EXPECT_EQ(played.after.kind, move.kind) << where << ": " << text;
        EXPECT_EQ(playedMoves.back(), text) << where;
        takeBack(*pieceAt(played.after.square()));
    }
}

TEST(Notation, EveryLegalMoveReadsBackAsItself) {
    const char* positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "1k6/8/8/8/4Q2Q/8/K7/4Q3 w - - 0 1",       // queens sharing file and rank
        "7k/8/8/2N1N3/8/2N1N3/8/K7 w - - 0 1",     // four knights around d4
        "4r2k/8/8/8/8/2N1N3/8/4K3 w - - 0 1",      // a pinned rival
        "1r1n1n1k/P1P1P3/8/8/8/8/8/K7 w - - 0 1",  // promotions with and without capture
    };
    for (const char* fen : positions) {
        ASSERT_TRUE(setPosition(fen)) << fen;
        checkEveryMoveReadsBack(fen);
        // One ply deeper: the replies of the other side, en passant and castling among them.
        for (const LegalMove& move : legalMoves(sideToMove())) {
            Piece& piece = play(move);
            checkEveryMoveReadsBack(std::string(fen) + " after " +
                                    writeMove(opponent(sideToMove())));
            takeBack(piece);
        }
    }
    playedMoves.clear();
}

}  // namespace
