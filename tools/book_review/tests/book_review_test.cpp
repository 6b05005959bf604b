// The book review on a tiny book: a queen left hanging, the lines that follow it, a line that ends
// early, and texts that no game can follow.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/board/board.h"
#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"
#include "tests/unit/data_files_test.h"
#include "tools/book_review/book_review.h"

namespace tarn {
namespace {

class BookReviewTest : public test::DataFolder {
protected:
    void SetUp() override {
        test::DataFolder::SetUp();
        initFixedTables();
        bookRoot = BookNode{};
    }
    void TearDown() override {
        bookRoot = BookNode{};
        test::DataFolder::TearDown();
    }

    // Loads the table through the engine's loader: the shipped one, or with an empty name the
    // built-in values, on which only material counts.
    void loadTable(bool shipped) {
        NameBuffer name("");
        if (shipped) {
            writeFile("table.dat", test::readWholeFile(shippedDataFile("points01.dat")));
            name = NameBuffer("table.dat");
        }
        loadPieceValueFile(name.text);
    }

    void loadBook(const std::string& bytes) {
        bookRoot = BookNode{};
        writeFile("book.dat", bytes);
        NameBuffer name("book.dat");
        loadOpeningBook(name.text);
        ASSERT_EQ(name.str(), "book.dat");
    }
};

TEST_F(BookReviewTest, ReportsTheTinyBooksFindingsInBookOrder) {
    loadTable(false);
    loadBook(test::readWholeFile(TARN_REVIEW_DATA "/tiny.dat"));
    ReviewSettings settings;
    settings.depth = 4;
    const ReviewSummary summary = reviewBook(bookRoot, settings);
    std::ostringstream report;
    writeReport(report, summary, settings);
    // Qh4 leaves the queen to Nxh4: 900 off Black's 4220, at either depth. (At depth 4 even the
    // search's best loses a pawn at the horizon, where White moves last.) Black's later moves on
    // that line are below the low ratio too, but the line was lost at Qh4 and they are not listed.
    EXPECT_EQ(
        report.str(),
        "worse       1. e4 e5 2. Nf3 Qh4: Black 0.787 after it, 0.976 after Qe7 (19.4% less); "
        "at depth 3 0.787 after it, 1.024 after Qf6 (23.2% less)\n"
        "refused     1. e4 e5 2. Nf4: not played: Error (ambiguous move): Nf4\n"
        "misspelt    1. e4 e5 2. Ngf3: the engine writes Nf3, so no game follows this line\n"
        "short       1. e4 c5: ends at ply 2, before ply 8\n"
        "unreachable 1. d4 Nf6 2. (empty): an empty placeholder, so no game follows the lines "
        "below it\n"
        "23 moves judged in 19 positions at depth 4: 1 worse, 0 low, 1 short, 1 refused, 1 "
        "misspelt, "
        "1 unreachable\n");
    // The walk leaves the game at the start position.
    EXPECT_TRUE(game.history.empty());
}

TEST_F(BookReviewTest, BelowAFlaggedMoveTheSameSidesLineIsNotJudgedAgain) {
    // Above balance every move is low: on each line the first move of each side is listed, and
    // a line of its own begins afresh.
    loadTable(false);
    loadBook("1\nd4\n\td5\n\t\tNf3\n\t\t\tNf6\ne4\n\te5\n");
    ReviewSettings settings;
    settings.depth = 2;
    settings.lowBelow = 1.01;
    settings.shortBefore = 0;
    const ReviewSummary summary = reviewBook(bookRoot, settings);
    std::vector<std::string> lines;
    for (const BookFinding& finding : summary.findings) {
        EXPECT_EQ(finding.kind, FindingKind::Low) << gameScore(finding.line);
        lines.push_back(gameScore(finding.line));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"1. d4", "1. d4 d5", "1. e4", "1. e4 e5"}));
}

TEST_F(BookReviewTest, AMoveIsFlaggedOnlyWhenBothDepthsAgree) {
    // 1...f5 leaves the pawn to exf5 for good. At depth 2 the search sees the capture, at depth 1
    // not; at depths 3 and 2 both do.
    loadTable(false);
    loadBook("1\ne4\n\tf5\n");
    const struct {
        int32_t depth;
        std::vector<std::string> low;
    } rows[] = {
        {2, {}},
        {3, {"1. e4 f5"}},
    };
    for (const auto& row : rows) {
        ReviewSettings settings;
        settings.depth = row.depth;
        settings.lowBelow = 0.99;
        settings.shortBefore = 0;
        std::vector<std::string> low;
        for (const BookFinding& finding : reviewBook(bookRoot, settings).findings) {
            EXPECT_EQ(finding.kind, FindingKind::Low) << row.depth;
            low.push_back(gameScore(finding.line));
        }
        EXPECT_EQ(low, row.low) << "depth " << row.depth;
    }
}

TEST_F(BookReviewTest, TheSearchsOwnMovesAreNeverWorseThanItsBest) {
    // A line of the engine's own fixed-depth choices: after each the mover's score must equal the
    // best move's, or the two searches do not look equally deep.
    loadTable(true);
    for (const int32_t depth : {1, 2, 3, 4}) {
        setUpGame(NormalPosition);
        for (ThinkingBudget& budget : thinkingBudgets) {
            budget.timedSearch = 0;
            budget.searchDepth = depth;
        }
        std::string book = "1\n";
        for (int32_t ply = 0; ply < 8; ++ply) {
            game.ply = static_cast<int32_t>(game.history.size());
            const Side side = sideToMove();
            ASSERT_TRUE(chooseMove(side, thinkingBudgets[side]));
            Piece& piece = game.pieces[bestMove.pieceIndex];
            moveTo(piece, bestMove.target);
            setPromotionKind(piece, bestMove.promotion);
            book += std::string(ply, '\t') + writeMove(side) + "\n";
        }
        loadBook(book);
        ReviewSettings settings;
        settings.depth = depth;
        settings.worseBy = 0;
        settings.lowBelow = 0;
        const ReviewSummary summary = reviewBook(bookRoot, settings);
        EXPECT_EQ(summary.moves, 8) << "depth " << depth;
        EXPECT_TRUE(summary.findings.empty())
            << "depth " << depth << ": " << describeFinding(summary.findings[0], settings);
    }
}

}  // namespace
}  // namespace tarn
