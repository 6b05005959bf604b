// The full search: a principal-variation search over whole-number scores with a transposition
// table, null-move pruning, late-move reductions, a check extension and a quiescence search of
// captures. It shares the board, the generator, making and taking back moves and the evaluation
// with the classic search; only its scores are differences, not ratios.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/front/time_control.h"
#include "engine/notation/notation.h"
#include "engine/search/move_picker.h"
#include "engine/search/search.h"
#include "engine/search/transposition_table.h"
#include "engine/text/text.h"

namespace tarn {

SearchChoice searchChoice;

namespace {

// Plies from the root, searched and quiescent, that the per-height records hold.
constexpr int32_t MaxHeight = 128;
constexpr int32_t MaxDepth = 64;
constexpr int32_t Infinity = MateScore + 1;
constexpr int32_t DrawScore = 0;
// The transform of the ratio r: Scale * (r - 1) / (r + 1). A pawn up in the opening (115 of
// about 4200 worth a side with the shipped table) reads about 100.
constexpr double EvaluationScale = 7300.0;
// The stop question is asked at every node; waiting input and the node limit are looked at every
// this many nodes.
constexpr uint64_t InputPollInterval = 4096;
// A null move is tried from this depth on, and saves this many plies and more as depth grows.
constexpr int32_t NullMoveDepth = 3;
// The search below a node with little depth left trusts the static score this far.
constexpr int32_t FutilityMargin = 120;

// --- State of one search -------------------------------------------------------------------------

struct SearchRun {
    ThinkingChannel channel;
    bool stopped = false;
    // Stops are heeded only after the depth-1 iteration, so a move is always found.
    bool stoppable = false;
    int32_t startTime = 0;
    uint64_t nodes = 0;
    Side rootSide = White;
};

SearchRun run;

// The keys of the positions of the game and of the line being searched, by ply: a position that
// stood there since the last capture or pawn move is a repetition.
std::vector<uint64_t> pathKeys;

MovePicker pickers[MaxHeight];
Move killers[MaxHeight][2];
QuietHistory quietHistory;
// Late-move reductions by depth and move number.
int8_t reductions[MaxDepth + 1][MaxMoves];

// The principal variation from each height: a triangle, the line of height h in row h.
Move pvLines[MaxHeight][MaxHeight];
int32_t pvLength[MaxHeight];

const Move NoMove{-1, NoSquare, NoPiece};

// The moves of the root with the score of their last search, best first.
ScoredMove rootMoves[MaxMoves];
int32_t rootMoveCount = 0;

int32_t sizedTableMegabytes = 0;

// --- Small helpers -------------------------------------------------------------------------------

bool stopNow() {
    if (run.stopped) return true;
    if (!run.stoppable) return false;
    if (timeIsUp()) return run.stopped = true;
    if (run.nodes % InputPollInterval != 0) return false;
    if (searchChoice.nodeLimit != 0 && run.nodes >= searchChoice.nodeLimit) {
        return run.stopped = true;
    }
    if (run.channel.moveWanted && run.channel.moveWanted()) return run.stopped = true;
    return false;
}

int32_t staticScore(Side side) { return scoreOfRatio(evaluate(side)); }

// A null move gains nothing for a side with only its king and pawns: zugzwang is common there.
bool hasPiecesBeyondPawns(Side side) {
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        const Piece& piece = game.pieces[slot];
        if (piece.colour == side && piece.kind != King && piece.kind != Pawn) return true;
    }
    return false;
}

// A position that stood on the board before, since the last capture or pawn move, in the game or
// on the line searched, is scored as a draw at once: the table never sees it.
bool isRepetition(uint64_t key) {
    const int32_t ply = game.ply;
    pathKeys[ply] = key;
    const int32_t reversible = std::min(100 - game.fiftyCounter, ply);
    for (int32_t back = 4; back <= reversible; back += 2) {
        if (pathKeys[ply - back] == key) return true;
    }
    return false;
}

bool isDrawnNode(uint64_t key) {
    return game.fiftyCounter <= 0 || isRepetition(key) || lacksMatingMaterial();
}

void clearPv(int32_t height) { pvLength[height] = height; }

void extendPv(int32_t height, const Move& move) {
    pvLines[height][height] = move;
    const int32_t childLength = std::max(pvLength[height + 1], height + 1);
    for (int32_t i = height + 1; i < childLength; ++i) pvLines[height][i] = pvLines[height + 1][i];
    pvLength[height] = childLength;
}

void rememberCutoff(const Move& move, int32_t depth, int32_t height, Side side) {
    if (killers[height][0] != move) {
        killers[height][1] = killers[height][0];
        killers[height][0] = move;
    }
    const Piece& piece = game.pieces[move.pieceIndex];
    int32_t& score = quietHistory[side][piece.kind][move.target.rank][move.target.file];
    score = std::min(score + depth * depth, 1 << 20);
}

// --- Quiescence ----------------------------------------------------------------------------------

// Captures and queen promotions until the position is quiet, with the static score as the floor
// the side may stand on. At the first quiescent ply a side in check tries every move instead.
int32_t quiesce(Side side, int32_t alpha, int32_t beta, int32_t height, bool inCheck,
                bool firstPly) {
    ++searchNodes;
    ++run.nodes;
    clearPv(height);
    if (stopNow()) return DrawScore;
    if (isDrawnNode(positionKey())) return DrawScore;
    if (height >= MaxHeight - 1) return staticScore(side);

    const bool evading = inCheck && firstPly;
    int32_t best = -Infinity;
    if (!evading) {
        best = staticScore(side);
        if (best >= beta) return best;
        alpha = std::max(alpha, best);
    }
    MovePicker& picker = pickers[height];
    if (evading) {
        startPicker(picker, side, nullptr, killers[height], quietHistory);
    } else {
        startCapturePicker(picker, side);
    }
    bool anyLegalMove = false;
    Move move;
    while (nextPickedMove(picker, move)) {
        if (!makeMoveIfLegal(move, inCheck)) continue;
        anyLegalMove = true;
        const bool check = givesCheck(game.pieces[move.pieceIndex]);
        ++game.ply;
        const int32_t score = -quiesce(opponent(side), -beta, -alpha, height + 1, check, false);
        --game.ply;
        takeBackMove(move);
        if (run.stopped) return DrawScore;
        if (score <= best) continue;
        best = score;
        if (score > alpha) {
            alpha = score;
            extendPv(height, move);
            if (score >= beta) break;
        }
    }
    if (evading && !anyLegalMove) return -MateScore + height;
    return best;
}

// --- Main search ---------------------------------------------------------------------------------

int32_t searchNode(Side side, int32_t depth, int32_t alpha, int32_t beta, int32_t height,
                   bool inCheck, bool nullAllowed);

// Searches the legal move just made from a node with the window (alpha, beta): the first move
// with the whole window, the others with a null window first, reduced when they are quiet and
// late, and again in full when they beat alpha.
int32_t searchMadeMove(Side side, int32_t depth, int32_t alpha, int32_t beta, int32_t height,
                       int32_t moveNumber, int32_t reduction, bool check) {
    const int32_t newDepth = depth - 1 + (check ? 1 : 0);
    const Side other = opponent(side);
    ++game.ply;
    int32_t score;
    if (moveNumber == 1) {
        score = -searchNode(other, newDepth, -beta, -alpha, height + 1, check, true);
    } else {
        score =
            -searchNode(other, newDepth - reduction, -alpha - 1, -alpha, height + 1, check, true);
        if (score > alpha && reduction > 0) {
            score = -searchNode(other, newDepth, -alpha - 1, -alpha, height + 1, check, true);
        }
        if (score > alpha && score < beta) {
            score = -searchNode(other, newDepth, -beta, -alpha, height + 1, check, true);
        }
    }
    --game.ply;
    return score;
}

int32_t lateMoveReduction(int32_t depth, int32_t moveNumber, bool pvNode) {
    const int32_t r = reductions[std::min(depth, MaxDepth)][std::min(moveNumber, MaxMoves - 1)];
    return std::clamp(r - (pvNode ? 1 : 0), 0, depth - 2);
}

int32_t searchNode(Side side, int32_t depth, int32_t alpha, int32_t beta, int32_t height,
                   bool inCheck, bool nullAllowed) {
    if (depth <= 0) return quiesce(side, alpha, beta, height, inCheck, true);
    ++searchNodes;
    ++run.nodes;
    clearPv(height);
    if (stopNow()) return DrawScore;
    const uint64_t key = positionKey();
    if (isDrawnNode(key)) return DrawScore;
    if (height >= MaxHeight - 1) return staticScore(side);
    // No line from here can beat a mate already found nearer the root.
    alpha = std::max(alpha, -MateScore + height);
    beta = std::min(beta, MateScore - height - 1);
    if (alpha >= beta) return alpha;

    const bool pvNode = beta - alpha > 1;
    Move tableMoveHere = NoMove;
    bool hasTableMove = false;
    if (const TableEntry* entry = probeTable(key)) {
        hasTableMove = tableMove(*entry, tableMoveHere);
        const int32_t score = scoreFromTable(entry->score, height);
        if (!pvNode && entry->depth >= depth &&
            (entry->bound == ExactBound || (entry->bound == LowerBound && score >= beta) ||
             (entry->bound == UpperBound && score <= alpha))) {
            return score;
        }
    }

    const int32_t eval = inCheck ? -Infinity : staticScore(side);
    // So far ahead that one quiet ply will not bring the score back below beta.
    if (!pvNode && !inCheck && depth <= 3 && eval - FutilityMargin * depth >= beta &&
        std::abs(beta) < MateBound) {
        return eval;
    }
    if (!pvNode && !inCheck && nullAllowed && depth >= NullMoveDepth && eval >= beta &&
        hasPiecesBeyondPawns(side)) {
        const int32_t r = 3 + depth / 6;
        makeNullMove();
        ++game.ply;
        const int32_t score =
            -searchNode(opponent(side), depth - 1 - r, -beta, -beta + 1, height + 1, false, false);
        --game.ply;
        takeBackNullMove();
        if (run.stopped) return DrawScore;
        if (score >= beta) return score > MateBound ? beta : score;
    }

    MovePicker& picker = pickers[height];
    startPicker(picker, side, hasTableMove ? &tableMoveHere : nullptr, killers[height],
                quietHistory);
    const int32_t originalAlpha = alpha;
    int32_t best = -Infinity;
    Move bestMoveHere = NoMove;
    int32_t moveNumber = 0;
    Move move;
    while (nextPickedMove(picker, move)) {
        const bool quiet = !isCaptureOrPromotion(move);
        if (!makeMoveIfLegal(move, inCheck)) continue;
        ++moveNumber;
        const bool check = givesCheck(game.pieces[move.pieceIndex]);
        const bool killer = move == killers[height][0] || move == killers[height][1];
        const int32_t reduction =
            quiet && !inCheck && !check && !killer && depth >= 3 && moveNumber > 3
                ? lateMoveReduction(depth, moveNumber, pvNode)
                : 0;
        const int32_t score =
            searchMadeMove(side, depth, alpha, beta, height, moveNumber, reduction, check);
        takeBackMove(move);
        if (run.stopped) return DrawScore;
        if (score <= best) continue;
        best = score;
        bestMoveHere = move;
        if (score <= alpha) continue;
        alpha = score;
        extendPv(height, move);
        if (score >= beta) {
            if (quiet) rememberCutoff(move, depth, height, side);
            break;
        }
    }
    if (moveNumber == 0) return inCheck ? -MateScore + height : DrawScore;

    const Bound bound = best >= beta ? LowerBound : best > originalAlpha ? ExactBound : UpperBound;
    storeInTable(key, depth, scoreToTable(best, height), bound,
                 bound == UpperBound ? nullptr : &bestMoveHere);
    return best;
}

// --- Root ----------------------------------------------------------------------------------------

void generateRootMoves(Side side) {
    const bool inCheck = isInCheck(side);
    MovePicker& picker = pickers[0];
    const TableEntry* entry = probeTable(positionKey());
    Move stored = NoMove;
    const bool hasStored = entry && tableMove(*entry, stored);
    startPicker(picker, side, hasStored ? &stored : nullptr, killers[0], quietHistory);
    rootMoveCount = 0;
    Move move;
    while (nextPickedMove(picker, move)) {
        if (!makeMoveIfLegal(move, inCheck)) continue;
        takeBackMove(move);
        rootMoves[rootMoveCount++] = {move, 0};
    }
}

// Centipawns as the protocol shows them: a mate in n moves as 100000 + n, mated as -100000 - n.
int32_t protocolScore(int32_t score) {
    if (score > MateBound) return 100000 + (MateScore - score + 1) / 2;
    if (score < -MateBound) return -100000 - (MateScore + score) / 2;
    return score;
}

// The principal variation in algebraic notation: each move made to write it, then all taken back.
std::string principalVariation(Side side) {
    std::string text;
    int32_t made = 0;
    for (int32_t i = 0; i < pvLength[0]; ++i) {
        const Move& move = pvLines[0][i];
        if (!isMoveOfPosition(move, side) || !makeMoveIfLegal(move, isInCheck(side))) break;
        if (!text.empty()) text += ' ';
        text += writeMove(side);
        ++game.ply;
        ++made;
        side = opponent(side);
    }
    for (int32_t i = made - 1; i >= 0; --i) {
        --game.ply;
        takeBackMove(pvLines[0][i]);
    }
    return text;
}

void writeThinking(int32_t depth, int32_t score) {
    if (!run.channel.post) return;
    const int32_t centiseconds = (programClock() - run.startTime) / 10;
    writeLine(std::to_string(depth) + ' ' + std::to_string(protocolScore(score)) + ' ' +
              std::to_string(centiseconds) + ' ' + std::to_string(run.nodes) + ' ' +
              principalVariation(run.rootSide));
}

// One iteration over the root moves, the best of the last iteration first. A move that beats the
// best so far goes to the front and is written as the new best; a stop keeps what was finished.
int32_t searchRoot(Side side, int32_t depth, int32_t alpha, int32_t beta) {
    const bool inCheck = isInCheck(side);
    int32_t best = -Infinity;
    for (int32_t i = 0; i < rootMoveCount; ++i) {
        const Move move = rootMoves[i].move;
        makeMoveIfLegal(move, inCheck);
        const bool check = givesCheck(game.pieces[move.pieceIndex]);
        const int32_t score = searchMadeMove(side, depth, alpha, beta, 0, i + 1, 0, check);
        takeBackMove(move);
        if (run.stopped) break;
        if (score <= best) continue;
        best = score;
        if (score <= alpha) continue;
        // The new best move leads the list and the line.
        std::rotate(rootMoves, rootMoves + i, rootMoves + i + 1);
        rootMoves[0].score = score;
        extendPv(0, move);
        if (score > alpha) alpha = score;
        bestMove.pieceIndex = move.pieceIndex;
        bestMove.target = move.target;
        bestMove.promotion = move.promotion;
        if (i > 0 && depth > 1) writeThinking(depth, score);
        if (score >= beta) break;
    }
    return best;
}

void prepareSearch(Side side, const ThinkingChannel& channel) {
    sizeFullSearchTable();
    startTableGeneration();
    run = SearchRun{};
    run.channel = channel;
    run.startTime = programClock();
    run.rootSide = side;
    // The evaluation reads the kept sums; they start from the table as it is now.
    countWorth();
    pathKeys.assign(game.history.size() + MaxHeight + 1, 0);
    for (std::size_t i = 0; i <= game.history.size(); ++i) pathKeys[i] = positionKeyAt(i);
    for (auto& pair : killers) pair[0] = pair[1] = NoMove;
    // Older cut-offs count for less in a new search.
    for (auto& kinds : quietHistory) {
        for (auto& ranks : kinds) {
            for (auto& files : ranks) {
                for (int32_t& score : files) score /= 8;
            }
        }
    }
    static const bool reductionsReady = [] {
        for (int32_t depth = 0; depth <= MaxDepth; ++depth) {
            for (int32_t number = 0; number < MaxMoves; ++number) {
                const double r =
                    depth > 0 && number > 0 ? 0.75 + std::log(depth) * std::log(number) / 2.25 : 0;
                reductions[depth][number] = static_cast<int8_t>(std::min(r, 60.0));
            }
        }
        return true;
    }();
    (void)reductionsReady;
}

}  // namespace

int32_t scoreOfRatio(float ratio) {
    const double r = ratio;
    return static_cast<int32_t>(std::lround(EvaluationScale * (r - 1.0) / (r + 1.0)));
}

void sizeFullSearchTable() {
    if (sizedTableMegabytes == searchChoice.tableMegabytes) return;
    resizeTable(searchChoice.tableMegabytes);
    sizedTableMegabytes = searchChoice.tableMegabytes;
}

void clearFullSearch() {
    clearTable();
    for (auto& kinds : quietHistory) {
        for (auto& ranks : kinds) {
            for (auto& files : ranks) {
                for (int32_t& score : files) score = 0;
            }
        }
    }
}

bool chooseFullMove(Side side, const ThinkingBudget& budget, const ThinkingChannel& channel) {
    prepareSearch(side, channel);
    deadlineActive = 0;
    generateRootMoves(side);
    if (rootMoveCount == 0) return false;

    const int32_t lastDepth = !budget.timedSearch     ? std::clamp(budget.searchDepth, 1, MaxDepth)
                              : budget.depthLimit > 0 ? std::min(budget.depthLimit, MaxDepth)
                                                      : MaxDepth;
    for (int32_t depth = 1; depth <= lastDepth; ++depth) {
        const int32_t score = searchRoot(side, depth, -Infinity, Infinity);
        if (run.stopped) break;
        completedDepth = depth;
        writeThinking(depth, score);
        // From the second iteration on, the deadline and the interface may stop the search.
        deadlineActive = budget.timedSearch;
        run.stoppable = true;
        if (stopNow()) break;
        // A mate is found and no deeper search would find a quicker one.
        if (std::abs(score) > MateBound && depth > MateScore - std::abs(score) + 1) break;
    }
    return true;
}

}  // namespace tarn
