// The full search: a principal-variation search over whole-number scores with a transposition
// table, null-move pruning, reverse futility pruning, internal iterative reduction, late-move
// reductions, a check extension and a quiescence search of captures. It shares the board, the
// generator, making and taking back moves and the evaluation with the classic search; only its
// scores are differences, not ratios.
#include "engine/search/full_search.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/evaluation/evaluation.h"
#include "engine/front/time_control.h"
#include "engine/notation/notation.h"
#include "engine/search/move_picker.h"
#include "engine/search/ratio_evaluation.h"
#include "engine/search/transposition_table.h"
#include "engine/text/text.h"

namespace tarn {

SearchChoice searchChoice;
void (*checkAfterTakeBack)() = nullptr;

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

// --- Tuning numbers, by technique ----------------------------------------------------------------

// Time management: under a running clock the next iteration is expected to take this many times
// as long as the last, and none is started that could not end by the soft limit.
constexpr int32_t IterationGrowth = 2;
// The soft limit is stretched by these percentages, never past the hard one, after an iteration
// whose score fell this far below the last one's, and after one that changed the best move.
constexpr int32_t ScoreDropMargin = 30;
constexpr int32_t ScoreDropStretch = 50;
constexpr int32_t MoveChangeStretch = 30;

// Reverse futility pruning: with at most this many plies left, a node whose static score stands
// this far per ply above beta returns that score.
constexpr int32_t ReverseFutilityDepth = 3;
constexpr int32_t ReverseFutilityMargin = 120;
// Null-move pruning: tried with this many plies left or more; the pass is searched this many plies
// shallower than a move, and one ply more for every NullMoveDepthStep plies left.
constexpr int32_t NullMoveDepth = 3;
constexpr int32_t NullMoveReduction = 3;
constexpr int32_t NullMoveDepthStep = 6;
// Late-move reductions: a quiet move after the first LateMoveCount, with at least LateMoveDepth
// plies left, is searched LateMoveBase + ln(depth) ln(move number) / LateMoveDivisor plies
// shallower, LateMovePvLess fewer at a node of the principal variation.
constexpr int32_t LateMoveDepth = 3;
constexpr int32_t LateMoveCount = 3;
constexpr double LateMoveBase = 0.75;
constexpr double LateMoveDivisor = 2.25;
constexpr int32_t LateMovePvLess = 1;
// Internal iterative reduction: a node with this many plies left or more and no move from the
// table is searched a ply shallower; its first search is then cheap and leaves a move for the next.
constexpr int32_t InternalReductionDepth = 4;
// History heuristic: a quiet move's cut-off adds the depth squared to its score, up to this limit;
// a new search keeps one part in HistoryAgeDivisor of the scores.
constexpr int32_t HistoryLimit = 1 << 20;
constexpr int32_t HistoryAgeDivisor = 8;

// --- State of the full search --------------------------------------------------------------------

// The running search: what it may say and hear, whether it has stopped, its clock and its count.
struct SearchRun {
    ThinkingChannel channel;
    bool stopped = false;
    // Stops are heeded only after the depth-1 iteration, so a move is always found.
    bool stoppable = false;
    int32_t startTime = 0;
    uint64_t nodes = 0;
    Side rootSide = White;
    // Under a running clock: the time to stop by, unless the running iteration has changed the
    // best move.
    SoftLimit softLimit;
    bool bestMoveChanged = false;
    // The ply of the root: the number of moves of the game before the search.
    int32_t rootPly = 0;
};

// Everything the full search keeps, in one record: built with the table, in full mode only, and
// set up for each search by startSearch. The run, the key path, the killers, the root moves and
// the principal variation are renewed by every search; the history ages from one to the next;
// the reductions are fixed when the record is built.
struct FullSearchState {
    SearchRun run;
    // The keys of the positions of the game and of the line being searched, by ply: a position
    // that stood there since the last capture or pawn move is a repetition.
    std::vector<uint64_t> pathKeys;
    MovePicker pickers[MaxHeight];
    // Killer moves: the last two quiet moves that caused a cut-off at each height.
    Move killers[MaxHeight][2];
    QuietHistory quietHistory;
    // The moves of the root with the score of their last search, best first.
    ScoredMove rootMoves[MaxMoves];
    int32_t rootMoveCount = 0;
    // The principal variation from each height: a triangle, the line of height h in row h.
    Move pvLines[MaxHeight][MaxHeight];
    int32_t pvLength[MaxHeight];
    // Late-move reductions by depth and move number.
    int8_t reductions[MaxDepth + 1][MaxMoves];
};

std::unique_ptr<FullSearchState> state;

const Move NoMove{-1, NoSquare, NoPiece};

int32_t sizedTableMegabytes = 0;

// --- Small helpers -------------------------------------------------------------------------------

bool stopNow() {
    if (state->run.stopped) return true;
    if (!state->run.stoppable) return false;
    if (timeIsUp()) return state->run.stopped = true;
    if (state->run.nodes % InputPollInterval != 0) return false;
    if (searchChoice.nodeLimit != 0 && state->run.nodes >= searchChoice.nodeLimit) {
        return state->run.stopped = true;
    }
    // Time management: the soft limit ends the search unless its best move has just changed.
    if (!state->run.bestMoveChanged && softLimitPassed(state->run.softLimit)) {
        return state->run.stopped = true;
    }
    if (state->run.channel.moveWanted && state->run.channel.moveWanted())
        return state->run.stopped = true;
    return false;
}

// Lone-king mode keeps its own evaluation, which drives the bare king to the edge.
int32_t staticScore(Side side) {
    return loneKingMode.on ? scoreOfRatio(evaluate(side)) : evaluateFull(side);
}

// A null move gains nothing for a side with only its king and pawns: zugzwang is common there.
bool hasPiecesBeyondPawns(Side side) {
    const SideState& range = game.sides[side];
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        const Piece& piece = game.pieces[slot];
        if (piece.colour == side && piece.kind != King && piece.kind != Pawn) return true;
    }
    return false;
}

// A repetition since the last capture or pawn move, scored as a draw at once (the table never sees
// it). Where the earlier occurrence lies inside the line searched, after the root, one repeat is
// enough: the side that brought the position back can bring it back again. Where it lies at the
// root or before it, the game draws only at the third occurrence, so two earlier ones are needed.
// Positions are compared by their keys, as the rules of chess compare them: the side to move,
// the castling rights and an en-passant capture that can be made count. The game's end and the
// classic search ask the board's draw rule instead, which compares the pieces' squares alone:
// where a king or rook went out and came back and a castling right was lost on the way, it finds
// a repetition where the keys do not. Inside its tree the full search follows the keys; the
// game's result is the board's rule's, which the front end asks before the search starts.
bool isRepetition(uint64_t key) {
    const int32_t ply = game.ply;
    state->pathKeys[ply] = key;
    const int32_t reversible = std::min(100 - game.fiftyCounter, ply);
    int32_t earlierAtOrBeforeRoot = 0;
    for (int32_t back = 4; back <= reversible; back += 2) {
        if (state->pathKeys[ply - back] != key) continue;
        if (ply - back > state->run.rootPly || ++earlierAtOrBeforeRoot == 2) return true;
    }
    return false;
}

bool isDrawnNode(uint64_t key) {
    return game.fiftyCounter <= 0 || isRepetition(key) || lacksMatingMaterial();
}

void clearPv(int32_t height) { state->pvLength[height] = height; }

void extendPv(int32_t height, const Move& move) {
    state->pvLines[height][height] = move;
    const int32_t childLength = std::max(state->pvLength[height + 1], height + 1);
    for (int32_t i = height + 1; i < childLength; ++i)
        state->pvLines[height][i] = state->pvLines[height + 1][i];
    state->pvLength[height] = childLength;
}

void rememberCutoff(const Move& move, int32_t depth, int32_t height, Side side) {
    if (state->killers[height][0] != move) {
        state->killers[height][1] = state->killers[height][0];
        state->killers[height][0] = move;
    }
    const Piece& piece = game.pieces[move.pieceIndex];
    int32_t& score = state->quietHistory[side][piece.kind][move.target.rank][move.target.file];
    score = std::min(score + depth * depth, HistoryLimit);
}

// The check the tests may set, run after every take-back where assertions are compiled in.
void checkTakenBack() {
#ifndef NDEBUG
    if (checkAfterTakeBack) checkAfterTakeBack();
#endif
}

// Makes the move when it is legal; an illegal one is taken back at once.
bool makeSearchedMove(const Move& move, bool inCheck) {
    if (makeMoveIfLegal(move, inCheck)) return true;
    checkTakenBack();
    return false;
}

void takeBackSearchedMove(const Move& move) {
    takeBackMove(move);
    checkTakenBack();
}

// --- Quiescence ----------------------------------------------------------------------------------

// Quiescence search: captures and queen promotions until the position is quiet, with the static
// score as the floor the side may stand on (stand pat). At the first quiescent ply a side in
// check tries every move instead.
int32_t quiesce(Side side, int32_t alpha, int32_t beta, int32_t height, bool inCheck,
                bool firstPly) {
    ++searchNodes;
    ++state->run.nodes;
    clearPv(height);
    if (stopNow()) return DrawScore;
    if (isDrawnNode(positionKey()))
        return isCheckmated(side, inCheck) ? -MateScore + height : DrawScore;
    if (height >= MaxHeight - 1) return staticScore(side);

    const bool evading = inCheck && firstPly;
    int32_t best = -Infinity;
    if (!evading) {
        best = staticScore(side);
        if (best >= beta) return best;
        alpha = std::max(alpha, best);
    }
    MovePicker& picker = state->pickers[height];
    if (evading) {
        startPicker(picker, side, nullptr, state->killers[height], state->quietHistory);
    } else {
        startCapturePicker(picker, side);
    }
    bool anyLegalMove = false;
    Move move;
    while (nextPickedMove(picker, move)) {
        if (!makeSearchedMove(move, inCheck)) continue;
        anyLegalMove = true;
        const bool check = givesCheck(game.pieces[move.pieceIndex]);
        ++game.ply;
        const int32_t score = -quiesce(opponent(side), -beta, -alpha, height + 1, check, false);
        --game.ply;
        takeBackSearchedMove(move);
        if (state->run.stopped) return DrawScore;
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

// Principal variation search of the legal move just made from a node with the window (alpha,
// beta): the first move with the whole window, the others with a null window first, reduced when
// they are quiet and late (late-move reductions), and again in full when they beat alpha. A move
// that gives check is searched a ply deeper (check extension).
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

// Late-move reductions: the plies a late quiet move is searched shallower, leaving it at least one.
int32_t lateMoveReduction(int32_t depth, int32_t moveNumber, bool pvNode) {
    const int32_t r =
        state->reductions[std::min(depth, MaxDepth)][std::min(moveNumber, MaxMoves - 1)];
    return std::clamp(r - (pvNode ? LateMovePvLess : 0), 0, depth - 2);
}

int32_t searchNode(Side side, int32_t depth, int32_t alpha, int32_t beta, int32_t height,
                   bool inCheck, bool nullAllowed) {
    if (depth <= 0) return quiesce(side, alpha, beta, height, inCheck, true);
    ++searchNodes;
    ++state->run.nodes;
    clearPv(height);
    if (stopNow()) return DrawScore;
    const uint64_t key = positionKey();
    if (isDrawnNode(key)) return isCheckmated(side, inCheck) ? -MateScore + height : DrawScore;
    if (height >= MaxHeight - 1) return staticScore(side);
    // Mate distance pruning: no line from here can beat a mate already found nearer the root.
    alpha = std::max(alpha, -MateScore + height);
    beta = std::min(beta, MateScore - height - 1);
    if (alpha >= beta) return alpha;

    const bool pvNode = beta - alpha > 1;
    // Transposition table: a result at least as deep that bounds the window ends the node, away
    // from the principal variation; the stored move is tried first.
    Move tableMoveHere = NoMove;
    bool hasTableMove = false;
    const TableEntry* entry = probeTable(key);
    const int32_t tableScore = entry ? scoreFromTable(entry->score, height) : 0;
    if (entry) {
        hasTableMove = tableMove(*entry, tableMoveHere);
        if (!pvNode && entry->depth >= depth &&
            (entry->bound == ExactBound || (entry->bound == LowerBound && tableScore >= beta) ||
             (entry->bound == UpperBound && tableScore <= alpha))) {
            return tableScore;
        }
    }

    // The table keeps the full evaluation's static score; lone-king mode works out its own.
    const bool tableKnowsEval = entry && entry->staticScore != NoStaticScore && !loneKingMode.on;
    const int32_t staticEval = inCheck          ? -Infinity
                               : tableKnowsEval ? entry->staticScore
                                                : staticScore(side);
    // A table score that bounds the position on the far side of the static score is the better
    // guess of it, for the pruning below.
    int32_t eval = staticEval;
    if (entry && !inCheck && std::abs(tableScore) < MateBound &&
        (entry->bound == ExactBound || (entry->bound == LowerBound && tableScore > eval) ||
         (entry->bound == UpperBound && tableScore < eval))) {
        eval = tableScore;
    }
    // Reverse futility pruning: so far ahead that one quiet ply will not bring the score back
    // below beta.
    if (!pvNode && !inCheck && depth <= ReverseFutilityDepth &&
        eval - ReverseFutilityMargin * depth >= beta && std::abs(beta) < MateBound) {
        return eval;
    }
    // Null-move pruning: a side that stays above beta even after passing is above it after its
    // best move too; a null-window search of the pass, some plies shallower, tells.
    if (!pvNode && !inCheck && nullAllowed && depth >= NullMoveDepth && eval >= beta &&
        hasPiecesBeyondPawns(side)) {
        const int32_t r = NullMoveReduction + depth / NullMoveDepthStep;
        makeNullMove();
        ++game.ply;
        const int32_t score =
            -searchNode(opponent(side), depth - 1 - r, -beta, -beta + 1, height + 1, false, false);
        --game.ply;
        takeBackNullMove();
        checkTakenBack();
        if (state->run.stopped) return DrawScore;
        if (score >= beta) return score > MateBound ? beta : score;
    }

    // Internal iterative reduction: without a table move the move order is a guess, and a
    // shallower search costs less than it loses.
    if (!hasTableMove && depth >= InternalReductionDepth) --depth;

    // The moves in the picker's order: the table's move, captures by victim and attacker, the
    // killer moves, the other quiet moves by their history.
    MovePicker& picker = state->pickers[height];
    startPicker(picker, side, hasTableMove ? &tableMoveHere : nullptr, state->killers[height],
                state->quietHistory);
    const int32_t originalAlpha = alpha;
    int32_t best = -Infinity;
    Move bestMoveHere = NoMove;
    int32_t moveNumber = 0;
    Move move;
    while (nextPickedMove(picker, move)) {
        const bool quiet = !isCaptureOrPromotion(move);
        if (!makeSearchedMove(move, inCheck)) continue;
        ++moveNumber;
        const bool check = givesCheck(game.pieces[move.pieceIndex]);
        const bool killer = move == state->killers[height][0] || move == state->killers[height][1];
        const int32_t reduction = quiet && !inCheck && !check && !killer &&
                                          depth >= LateMoveDepth && moveNumber > LateMoveCount
                                      ? lateMoveReduction(depth, moveNumber, pvNode)
                                      : 0;
        const int32_t score =
            searchMadeMove(side, depth, alpha, beta, height, moveNumber, reduction, check);
        takeBackSearchedMove(move);
        if (state->run.stopped) return DrawScore;
        if (score <= best) continue;
        best = score;
        bestMoveHere = move;
        if (score <= alpha) continue;
        alpha = score;
        extendPv(height, move);
        if (score >= beta) {
            // Killer moves and the history heuristic learn from a quiet move's cut-off.
            if (quiet) rememberCutoff(move, depth, height, side);
            break;
        }
    }
    if (moveNumber == 0) return inCheck ? -MateScore + height : DrawScore;

    const Bound bound = best >= beta ? LowerBound : best > originalAlpha ? ExactBound : UpperBound;
    storeInTable(key, depth, scoreToTable(best, height), bound,
                 bound == UpperBound ? nullptr : &bestMoveHere,
                 inCheck || loneKingMode.on ? NoStaticScore : staticEval);
    return best;
}

// --- Root ----------------------------------------------------------------------------------------

void generateRootMoves(Side side) {
    const bool inCheck = isInCheck(side);
    MovePicker& picker = state->pickers[0];
    const TableEntry* entry = probeTable(positionKey());
    Move stored = NoMove;
    const bool hasStored = entry && tableMove(*entry, stored);
    startPicker(picker, side, hasStored ? &stored : nullptr, state->killers[0],
                state->quietHistory);
    state->rootMoveCount = 0;
    Move move;
    while (nextPickedMove(picker, move)) {
        if (!makeSearchedMove(move, inCheck)) continue;
        takeBackSearchedMove(move);
        state->rootMoves[state->rootMoveCount++] = {move, 0};
    }
}

// Centipawns as the protocol shows them: a mate in n moves as 100000 + n, mated as -100000 - n.
int32_t protocolScore(int32_t score) {
    if (score > MateBound) return 100000 + (MateScore - score + 1) / 2;
    if (score < -MateBound) return -100000 - (MateScore + score) / 2;
    return score;
}

// The principal variation in algebraic notation, or in coordinate form for UCI: each move made to
// write it, then all taken back.
std::string principalVariation(Side side, bool coordinates) {
    std::string text;
    int32_t made = 0;
    for (int32_t i = 0; i < state->pvLength[0]; ++i) {
        const Move& move = state->pvLines[0][i];
        if (!isMoveOfPosition(move, side) || !makeSearchedMove(move, isInCheck(side))) break;
        if (!text.empty()) text += ' ';
        text += coordinates ? writeLastCoordinateMove() : writeMove(side);
        ++game.ply;
        ++made;
        side = opponent(side);
    }
    for (int32_t i = made - 1; i >= 0; --i) {
        --game.ply;
        takeBackSearchedMove(state->pvLines[0][i]);
    }
    return text;
}

// UCI's score: centipawns, or the moves to a mate, negative when the side to move is mated.
std::string uciScore(int32_t score) {
    if (score > MateBound) return "mate " + std::to_string((MateScore - score + 1) / 2);
    if (score < -MateBound) return "mate -" + std::to_string((MateScore + score) / 2);
    return "cp " + std::to_string(score);
}

void writeUciThinking(int32_t depth, int32_t score) {
    const SearchRun& run = state->run;
    const int32_t milliseconds = programClock() - run.startTime;
    const uint64_t nodesPerSecond =
        run.nodes * 1000 / static_cast<uint64_t>(std::max(milliseconds, 1));
    writeLine("info depth " + std::to_string(depth) + " score " + uciScore(score) + " nodes " +
              std::to_string(run.nodes) + " nps " + std::to_string(nodesPerSecond) + " time " +
              std::to_string(milliseconds) + " pv " + principalVariation(run.rootSide, true));
}

void writeThinking(int32_t depth, int32_t score) {
    if (!state->run.channel.post) return;
    if (state->run.channel.style == ThinkingStyle::Uci) return writeUciThinking(depth, score);
    const int32_t centiseconds = (programClock() - state->run.startTime) / 10;
    writeLine(std::to_string(depth) + ' ' + std::to_string(protocolScore(score)) + ' ' +
              std::to_string(centiseconds) + ' ' + std::to_string(state->run.nodes) + ' ' +
              principalVariation(state->run.rootSide, false));
}

// One iteration over the root moves, the best of the last iteration first. A move that beats the
// best so far goes to the front and is written as the new best; a stop keeps what was finished.
int32_t searchRoot(Side side, int32_t depth, int32_t alpha, int32_t beta) {
    const bool inCheck = isInCheck(side);
    int32_t best = -Infinity;
    for (int32_t i = 0; i < state->rootMoveCount; ++i) {
        const Move move = state->rootMoves[i].move;
        makeSearchedMove(move, inCheck);
        const bool check = givesCheck(game.pieces[move.pieceIndex]);
        const int32_t score = searchMadeMove(side, depth, alpha, beta, 0, i + 1, 0, check);
        takeBackSearchedMove(move);
        if (state->run.stopped) break;
        if (score <= best) continue;
        best = score;
        if (score <= alpha) continue;
        // The new best move leads the list and the line.
        std::rotate(state->rootMoves, state->rootMoves + i, state->rootMoves + i + 1);
        state->rootMoves[0].score = score;
        extendPv(0, move);
        if (score > alpha) alpha = score;
        bestMove.pieceIndex = move.pieceIndex;
        bestMove.target = move.target;
        bestMove.promotion = move.promotion;
        if (i > 0) state->run.bestMoveChanged = true;
        if (i > 0 && depth > 1) writeThinking(depth, score);
        if (score >= beta) break;
    }
    return best;
}

// Late-move reductions by depth and move number, fixed when the record is built.
void fillReductions(FullSearchState& built) {
    for (int32_t depth = 0; depth <= MaxDepth; ++depth) {
        for (int32_t number = 0; number < MaxMoves; ++number) {
            const double r =
                depth > 0 && number > 0
                    ? LateMoveBase + std::log(depth) * std::log(number) / LateMoveDivisor
                    : 0;
            built.reductions[depth][number] =
                static_cast<int8_t>(std::min(r, static_cast<double>(MaxDepth)));
        }
    }
}

// Sets the record up for a new search of the side to move: the one place where a search begins.
void startSearch(Side side, const ThinkingChannel& channel) {
    sizeFullSearchTable();
    startTableGeneration();
    FullSearchState& next = *state;
    next.run = SearchRun{};
    next.run.channel = channel;
    next.run.startTime = programClock();
    next.run.rootSide = side;
    next.run.rootPly = static_cast<int32_t>(game.history.size());
    // The evaluation reads the kept sums; they start from the table as it is now.
    countWorth();
    next.pathKeys.assign(game.history.size() + MaxHeight + 1, 0);
    for (std::size_t i = 0; i <= game.history.size(); ++i) next.pathKeys[i] = positionKeyAt(i);
    for (auto& pair : next.killers) pair[0] = pair[1] = NoMove;
    // Older cut-offs count for less in a new search.
    for (auto& kinds : next.quietHistory) {
        for (auto& ranks : kinds) {
            for (auto& files : ranks) {
                for (int32_t& score : files) score /= HistoryAgeDivisor;
            }
        }
    }
}

}  // namespace

int32_t scoreOfRatio(float ratio) {
    const double r = ratio;
    return static_cast<int32_t>(std::lround(EvaluationScale * (r - 1.0) / (r + 1.0)));
}

void sizeFullSearchTable() {
    if (!state) {
        state = std::make_unique<FullSearchState>();
        fillReductions(*state);
    }
    if (sizedTableMegabytes == searchChoice.tableMegabytes) return;
    resizeTable(searchChoice.tableMegabytes);
    sizedTableMegabytes = searchChoice.tableMegabytes;
}

void clearFullSearch() {
    sizeFullSearchTable();
    clearTable();
    for (auto& kinds : state->quietHistory) {
        for (auto& ranks : kinds) {
            for (auto& files : ranks) {
                for (int32_t& score : files) score = 0;
            }
        }
    }
}

bool chooseFullMove(Side side, const ThinkingBudget& budget, const ThinkingChannel& channel) {
    startSearch(side, channel);
    deadlineActive = 0;
    generateRootMoves(side);
    if (state->rootMoveCount == 0) return false;
    // A node limit holds from the first node: a position whose captures explode could otherwise
    // keep the first iteration going for minutes. A legal move then stands from the start.
    if (searchChoice.nodeLimit != 0) {
        const Move& first = state->rootMoves[0].move;
        bestMove.pieceIndex = first.pieceIndex;
        bestMove.target = first.target;
        bestMove.promotion = first.promotion;
        state->run.stoppable = true;
    }

    const int32_t lastDepth = !budget.timedSearch     ? std::clamp(budget.searchDepth, 1, MaxDepth)
                              : budget.depthLimit > 0 ? std::min(budget.depthLimit, MaxDepth)
                                                      : MaxDepth;
    if (budget.timedSearch) state->run.softLimit = splitMoveDeadline(state->run.startTime);
    const int32_t plannedSoftTime = state->run.softLimit.deadline - state->run.startTime;
    int32_t previousScore = 0;
    for (int32_t depth = 1; depth <= lastDepth; ++depth) {
        const int32_t iterationStart = programClock();
        state->run.bestMoveChanged = false;
        const int32_t score = searchRoot(side, depth, -Infinity, Infinity);
        if (state->run.stopped) break;
        completedDepth = depth;
        writeThinking(depth, score);
        // From the second iteration on, the deadline and the interface may stop the search.
        deadlineActive = budget.timedSearch;
        state->run.stoppable = true;
        if (stopNow()) break;
        // A mate is found and no deeper search would find a quicker one.
        if (std::abs(score) > MateBound && depth > MateScore - std::abs(score) + 1) break;
        // Time management: no iteration is started that cannot be expected to end by the soft
        // limit.
        if (state->run.softLimit.active) {
            // More time where the score drops or the best move changes.
            int32_t stretch = 100;
            if (depth > 1 && score < previousScore - ScoreDropMargin) stretch += ScoreDropStretch;
            if (depth > 1 && state->run.bestMoveChanged) stretch += MoveChangeStretch;
            state->run.softLimit.deadline = static_cast<int32_t>(std::min<int64_t>(
                moveDeadline, state->run.startTime + int64_t{plannedSoftTime} * stretch / 100));
            const int32_t now = programClock();
            if (now + (now - iterationStart) * IterationGrowth > state->run.softLimit.deadline)
                break;
        }
        previousScore = score;
    }
    return true;
}

}  // namespace tarn
