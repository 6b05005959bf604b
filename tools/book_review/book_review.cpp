// Walking an opening book on the engine's own game state: every text is read by the engine's move
// reader, as a game would play it, and judged by the engine's search at two fixed depths.
#include <iostream>
#include <limits>
#include <sstream>

#include "engine/board/board.h"
#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"
#include "tools/book_review/book_review.h"

namespace tarn {

namespace {

// A window that holds every score: the root then records its best move however bad it is.
constexpr float LowestScore = std::numeric_limits<float>::min();
float highestScore(int32_t depth) {
    return static_cast<float>((static_cast<double>(depth) + 1) * 1000);
}

float reciprocal(float score) { return static_cast<float>(1.0 / static_cast<double>(score)); }

struct Choice {
    bool found = false;
    std::string move;
    float score = 1;
};

// The search's best move for the side in the current position and its score, as a fixed-depth
// search of the engine's turn finds it.
Choice bestChoice(Side side, int32_t depth) {
    game.ply = static_cast<int32_t>(game.history.size());
    updateLoneKingMode();
    bestMove.ties = 0;
    bestMove.target = NoSquare;
    Choice choice;
    choice.score = search(side, depth, LowestScore, highestScore(depth), true);
    // Nothing is recorded in a drawn position or one without a move.
    if (bestMove.target == NoSquare) return choice;
    choice.found = true;
    Piece& piece = game.pieces[bestMove.pieceIndex];
    moveTo(piece, bestMove.target);
    setPromotionKind(piece, bestMove.promotion);
    choice.move = writeMove(side);
    takeBack(piece);
    return choice;
}

// The score of the move just made for the side that made it: the opponent's reply searched one
// ply less, so that its leaves lie as deep as those of the best move's search.
float scoreAfterMove(Side mover, int32_t depth) {
    game.ply = static_cast<int32_t>(game.history.size());
    updateLoneKingMode();
    return reciprocal(search(opponent(mover), depth - 1, LowestScore, highestScore(depth), false));
}

class Walk {
public:
    Walk(const ReviewSettings& settings, ReviewSummary& summary, std::ostream* progress)
        : settings_(settings), summary_(summary), progress_(progress) {
        depths_.push_back(settings.depth);
        if (settings.depth >= 2) depths_.push_back(settings.depth - 1);
    }

    void reviewChildren(const BookNode& node) {
        const Side side = sideToMove();
        std::vector<Choice> best;
        for (const BookNode& child : node.children) {
            line_.push_back(child.text);
            if (child.text.empty()) {
                add(FindingKind::Unreachable, side);
            } else {
                if (best.empty()) {
                    for (const int32_t depth : depths_) best.push_back(bestChoice(side, depth));
                    ++summary_.positions;
                }
                reviewMove(child, side, best);
            }
            line_.pop_back();
        }
    }

private:
    BookFinding& add(FindingKind kind, Side mover) {
        BookFinding& finding = summary_.findings.emplace_back();
        finding.kind = kind;
        finding.line = line_;
        finding.mover = mover;
        return finding;
    }

    // Plays the child's text as a game would; false, with a finding, when no game can follow it.
    bool play(const BookNode& child, Side side) {
        game.ply = static_cast<int32_t>(game.history.size());
        // The reader answers a text it refuses with an error line, which goes into the finding.
        std::ostringstream reply;
        std::streambuf* const console = std::cout.rdbuf(reply.rdbuf());
        const bool played = readMove(child.text, side, played_, bookPlyLimit_);
        std::cout.rdbuf(console);
        if (!played) {
            std::string text = reply.str();
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            add(FindingKind::Refused, side).detail = text;
            return false;
        }
        if (played_.back() != child.text) {
            // A game's move is looked up by the engine's own text, which never equals this one.
            add(FindingKind::Misspelt, side).detail = played_.back();
            takeBackMove();
            return false;
        }
        return true;
    }

    void takeBackMove() {
        takeBack(*pieceAt(game.history.back().after.square()));
        played_.pop_back();
    }

    void reviewMove(const BookNode& child, Side side, const std::vector<Choice>& best) {
        if (!play(child, side)) return;
        ++summary_.moves;
        if (progress_ && summary_.moves % 100 == 0)
            *progress_ << summary_.moves << " moves judged, at " << gameScore(line_) << std::endl;
        std::vector<Verdict> verdicts;
        bool worse = true, low = true;
        for (size_t i = 0; i < depths_.size(); ++i) {
            Verdict& verdict = verdicts.emplace_back();
            verdict.depth = depths_[i];
            verdict.score = scoreAfterMove(side, depths_[i]);
            verdict.bestScore = best[i].score;
            verdict.best = best[i].move;
            worse = worse && best[i].found &&
                    verdict.score < verdict.bestScore * (1 - settings_.worseBy);
            low = low && verdict.score < settings_.lowBelow;
        }
        // Below a move already found wanting for this side, its line was lost there.
        const bool flaggedBefore = flagged_[side];
        if (!flaggedBefore && (worse || low)) {
            add(worse ? FindingKind::Worse : FindingKind::Low, side).verdicts = verdicts;
            flagged_[side] = true;
        }
        if (child.children.empty()) {
            if (static_cast<int32_t>(line_.size()) < settings_.shortBefore)
                add(FindingKind::Short, side);
        } else {
            reviewChildren(child);
        }
        flagged_[side] = flaggedBefore;
        takeBackMove();
    }

    const ReviewSettings& settings_;
    ReviewSummary& summary_;
    std::ostream* progress_;
    // The depths of each judgement, the deeper first.
    std::vector<int32_t> depths_;
    std::vector<std::string> line_;
    // The front end's records that the move reader keeps in step.
    std::vector<std::string> played_;
    int32_t bookPlyLimit_ = 0;
    // A worse or low move of the side lies above on the current line.
    bool flagged_[2] = {false, false};
};

}  // namespace

ReviewSummary reviewBook(const BookNode& root, const ReviewSettings& settings,
                         std::ostream* progress) {
    ReviewSummary summary;
    setUpGame(NormalPosition);
    // The evaluation reads the kept sums; they start from the table loaded now. No deadline:
    // every search runs to its depth.
    countWorth();
    deadlineActive = 0;
    // The same best move among equals on every run.
    seedRandom(1);
    Walk walk(settings, summary, progress);
    walk.reviewChildren(root);
    return summary;
}

}  // namespace tarn
