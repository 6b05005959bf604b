// Alpha-beta search in negamax form over ratio scores: a child's score is worth its reciprocal to
// the parent, and the child gets the reciprocal window with its bounds swapped. Every move is made
// on the one game state and taken back before the next; nothing is allocated or copied.
#include <cassert>
#include <limits>

#include "engine/front/time_control.h"
#include "engine/search/classic_search.h"
#include "engine/search/random.h"
#include "engine/search/ratio_evaluation.h"

namespace tarn {

BestMove bestMove;
bool deepening = false;
uint64_t searchNodes = 0;
int32_t completedDepth = 0;

namespace {

// The score of a mated side at a leaf; with d plies left it is divided by d + 1, so a mate found
// nearer the root weighs more.
constexpr float MatedScore = 0.001f;
// The root's lowest alpha: every move that does not lose to a forced mate reaches it.
constexpr float RootAlpha = 2 * MatedScore;
// An alpha below every score: the root then records the move that resists a forced mate longest.
constexpr float LowestAlpha = std::numeric_limits<float>::min();
constexpr PieceKind PromotionKinds[] = {Queen, Bishop, Knight, Rook};

// Quotients are formed in double precision and rounded once to a single-precision score.
float reciprocal(float score) { return static_cast<float>(1.0 / static_cast<double>(score)); }

float matedScore(int32_t depth) {
    return static_cast<float>(static_cast<double>(MatedScore) / (static_cast<double>(depth) + 1));
}

// Above every mate score that a search of this depth can return.
float mateCeiling(int32_t depth) {
    return static_cast<float>((static_cast<double>(depth) + 1) * 1000);
}

// Set when the root records a move; chooseMove clears it, so it tells whether the running call
// chose a move of the current position.
bool moveRecorded = false;

// A move that promotes nothing leaves the recorded kind as it was.
void recordMove(Move move) {
    bestMove.pieceIndex = move.pieceIndex;
    bestMove.target = move.target;
    if (move.promotion != NoPiece) bestMove.promotion = move.promotion;
    moveRecorded = true;
}

// The previous iteration's best move is searched on its own first; the root skips it after that.
bool isPreviousBest(bool isRoot, int32_t depth, Move move) {
    return isRoot && deepening && depth > 1 && move.pieceIndex == bestMove.pieceIndex &&
           move.target == bestMove.target &&
           (move.promotion == NoPiece || move.promotion == bestMove.promotion);
}

// One node's running state: the window's lower bound and whether a move has reached it.
struct Node {
    Side side;
    int32_t depth;
    float alpha;
    float beta;
    bool isRoot;
    bool alphaReached = false;
};

float searchNode(Side side, int32_t depth, float alpha, float beta, bool isRoot, bool inCheck);

// A node with no depth left: drawn, mated, stalemated or evaluated. Its own function, as most
// nodes are leaves and need none of an inner node's set-up. The evaluation is taken before the
// test for a legal move, which leaves the position as it found it: its division then runs while
// the test makes and takes back a move, instead of after it.
float searchLeaf(Side side, bool inCheck) {
    assert(side == sideToMove());
    ++searchNodes;
    if (isDrawn()) return isCheckmated(side, inCheck) ? MatedScore : 1.0f;
    const float score = evaluate(side);
    if (hasNoLegalMove(side, inCheck)) return inCheck ? MatedScore : 1.0f;
    return score;
}

// Searches the move just made (the piece stands on its target) and takes it back. Answers true
// when the value ends the node at once (a cut-off).
bool searchMadeMove(Node& node, Piece& piece, Move move) {
    // Whether the move gives check is known from the move itself; the child needs it for its
    // legality tests and its mate test.
    const bool check = givesCheck(piece);
    ++game.ply;
    const Side other = opponent(node.side);
    const float v =
        reciprocal(node.depth <= 1 ? searchLeaf(other, check)
                                   : searchNode(other, node.depth - 1, reciprocal(node.beta),
                                                reciprocal(node.alpha), false, check));
    --game.ply;
    takeBack(piece);

    if (node.isRoot) {
        // A value that came back after the deadline means nothing and is dropped.
        if (timeIsUp()) return false;
        if (v > node.alpha) {
            node.alphaReached = true;
            node.alpha = v;
            recordMove(move);
            bestMove.ties = 1;
        } else if (v == node.alpha) {
            node.alphaReached = true;
            // Each of several equally good moves is kept with the same likelihood.
            ++bestMove.ties;
            if (randomNumber() % bestMove.ties == 0) recordMove(move);
        }
        return false;
    }
    if (v > node.alpha) {
        node.alphaReached = true;
        node.alpha = v;
        return node.alpha > node.beta;
    }
    if (v == node.alpha) node.alphaReached = true;
    return false;
}

// The node search, told whether the side to move is in check.
float searchNode(Side side, int32_t depth, float alpha, float beta, bool isRoot, bool inCheck) {
    assert(side == sideToMove());
    if (depth <= 0) return searchLeaf(side, inCheck);
    ++searchNodes;
    if (isDrawn()) return isCheckmated(side, inCheck) ? matedScore(depth) : 1.0f;

    Node node{side, depth, alpha, beta, isRoot};
    bool anyLegalMove = false;
    const int32_t lastSlot = game.sides[side].lastPiece;
    for (int32_t slot = game.sides[side].firstPiece; slot <= lastSlot && !timeIsUp(); ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        for (startMoves(piece); piece.targetRank != NoSquare.rank && !timeIsUp(); nextMove(piece)) {
            const Move move{slot, piece.target(), NoPiece};
            makeMove(piece);
            if (kingAttackedAfterMove(piece, inCheck)) {
                takeBack(piece);
            } else if (piece.kind != PromotedPawn) {
                anyLegalMove = true;
                if (isPreviousBest(isRoot, depth, move)) {
                    takeBack(piece);
                } else if (searchMadeMove(node, piece, move)) {
                    return node.alpha;
                }
            } else {
                anyLegalMove = true;
                // A promotion is searched once per kind; the pawn is made again for each kind
                // after the first.
                for (int32_t j = 0; j < 4; ++j) {
                    if (timeIsUp()) {
                        if (j == 0) takeBack(piece);
                        break;
                    }
                    if (j > 0) makeMove(piece);
                    const Move promotion{slot, move.target, PromotionKinds[j]};
                    if (isPreviousBest(isRoot, depth, promotion)) {
                        takeBack(piece);
                        continue;
                    }
                    setPromotionKind(piece, promotion.promotion);
                    if (searchMadeMove(node, piece, promotion)) return node.alpha;
                }
            }
        }
    }

    if (!anyLegalMove) return inCheck ? matedScore(depth) : 1.0f;
    // Every move scoring below alpha returns half of it: the parent's reciprocal then lies above
    // its beta.
    return node.alphaReached ? node.alpha : static_cast<float>(node.alpha / 2.0);
}

}  // namespace

float search(Side side, int32_t depth, float alpha, float beta, bool isRoot) {
    return searchNode(side, depth, alpha, beta, isRoot, isInCheck(side));
}

bool chooseMove(Side side, const ThinkingBudget& budget) {
    assert(side == sideToMove());
    moveRecorded = false;
    bestMove.ties = 0;
    // The evaluation reads the kept sums; they start from the table as it is now.
    countWorth();
    deadlineActive = 0;
    deepening = false;

    if (!budget.timedSearch) {
        // A depth below one would choose nothing.
        const int32_t depth = budget.searchDepth < 1 ? 1 : budget.searchDepth;
        search(side, depth, RootAlpha, mateCeiling(depth), true);
        // Every move loses to a mate within the depth: play the one that resists longest.
        if (!moveRecorded) search(side, depth, LowestAlpha, mateCeiling(depth), true);
        completedDepth = depth;
        return moveRecorded;
    }

    float score = search(side, 1, RootAlpha, mateCeiling(1), true);
    completedDepth = 1;
    if (!moveRecorded) {
        // Nothing recorded at depth 1: either there is no move to choose, or every move scores
        // below the root's alpha. Deepening would start from a stale move, so it stops here.
        search(side, 1, LowestAlpha, mateCeiling(1), true);
        deadlineActive = 1;
        return moveRecorded;
    }
    deadlineActive = 1;
    deepening = true;
    const int32_t lastDepth =
        budget.depthLimit > 0 ? budget.depthLimit : std::numeric_limits<int32_t>::max();
    for (int32_t depth = 2;
         depth <= lastDepth && !timeIsUp() && score > MatedScore && score < 1000.0f; ++depth) {
        // The previous best move alone first; its score is then the alpha of the other moves.
        Piece& piece = game.pieces[bestMove.pieceIndex];
        moveTo(piece, bestMove.target);
        setPromotionKind(piece, bestMove.promotion);
        bestMove.ties = 1;
        ++game.ply;
        score = reciprocal(search(opponent(side), depth - 1, reciprocal(mateCeiling(depth - 1)),
                                  reciprocal(RootAlpha), false));
        --game.ply;
        takeBack(piece);
        if (!timeIsUp()) {
            const float others = search(side, depth, score > RootAlpha ? score : RootAlpha,
                                        mateCeiling(depth), true);
            if (others > score) score = others;
            if (!timeIsUp()) completedDepth = depth;
        }
    }
    deepening = false;
    return true;
}

}  // namespace tarn
