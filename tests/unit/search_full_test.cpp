// The full search: well-known tactics solved at a fixed depth, a perpetual check taken when lost,
// its score transform, the thinking lines after "post", and the interface heard while it thinks.
// In the sanitizer build the engine's invariants are checked after every move it takes back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/search_bench.h"
#include "bench/shipped_data.h"
#include "engine/board/invariants.h"
#include "engine/front/thinking_input.h"
#include "search_test_support.h"

using namespace tarn;
using namespace tarn::test;

namespace {

void useShippedPieceValues() {
    initFixedTables();
    ASSERT_TRUE(loadShippedPieceValues());
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The engine's turn with the full search, as after "setboard" and "sd" (or "st" with a time far
// beyond any test), hearing the input given; answers what it wrote.
std::string fullSearchTurn(const std::string& fen, int32_t depth, bool post,
                           const std::string& input = "") {
    useShippedPieceValues();
    setPosition(fen);
    if (depth > 0) {
        searchToDepth(depth);
    } else {
        for (ThinkingBudget& budget : thinkingBudgets) {
            budget.timedSearch = 1;
            budget.moveTime = 100000000;
        }
    }
    searchChoice.kind = SearchKind::Full;
    loopState.post = post;
    std::istringstream in(input);
    listenTo(in);
    std::string written;
    {
        const CapturedOutput output;
        takeEngineTurn(game.setupSide);
        written = output.text();
    }
    searchChoice = SearchChoice{};
    loopState.post = false;
    return written;
}

// The "Win at Chess" positions 1 to 22 (2 left out: its recorded answer is disputed), with their
// recorded best moves; Stockfish 15.1 chooses the same move in each.
const struct {
    const char* id;
    const char* fen;
    std::vector<const char*> bestMoves;
} Tactics[] = {
    {"WAC.001", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", {"Qg6"}},
    {"WAC.003", "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", {"Rg3"}},
    {"WAC.004", "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", {"Qxh7+"}},
    {"WAC.005", "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", {"Qc4+"}},
    {"WAC.006", "7k/p7/1R5K/6r1/6p1/6P1/8/8 w - - 0 1", {"Rb7"}},
    {"WAC.007", "rnbqkb1r/pppp1ppp/8/4P3/6n1/7P/PPPNPPP1/R1BQKBNR b KQkq - 0 1", {"Ne3"}},
    {"WAC.008", "r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - - 0 1", {"Rf7"}},
    {"WAC.009", "3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", {"Bh2+"}},
    {"WAC.010", "2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - - 0 1", {"Rxh7"}},
    {"WAC.011", "r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq - 0 1", {"Bxc6"}},
    {"WAC.012", "4k1r1/2p3r1/1pR1p3/3pP2p/3P2qP/P4N2/1PQ4P/5R1K b - - 0 1", {"Qxf3+"}},
    {"WAC.013", "5rk1/pp4p1/2n1p2p/2Npq3/2p5/6P1/P3P1BP/R4Q1K w - - 0 1", {"Qxf8+"}},
    {"WAC.014", "r2rb1k1/pp1q1p1p/2n1p1p1/2bp4/5P2/PP1BPR1Q/1BPN2PP/R5K1 w - - 0 1", {"Qxh7+"}},
    {"WAC.015", "1R6/1brk2p1/4p2p/p1P1Pp2/P7/6P1/1P4P1/2R3K1 w - - 0 1", {"Rxb7"}},
    {"WAC.016", "r4rk1/ppp2ppp/2n5/2bqp3/8/P2PB3/1PP1NPPP/R2Q1RK1 w - - 0 1", {"Nc3"}},
    {"WAC.017", "1k5r/pppbn1pp/4q1r1/1P3p2/2NPp3/1QP5/P4PPP/R1B1R1K1 w - - 0 1", {"Ne5"}},
    {"WAC.018", "R7/P4k2/8/8/8/8/r7/6K1 w - - 0 1", {"Rh8"}},
    {"WAC.019", "r1b2rk1/ppbn1ppp/4p3/1QP4q/3P4/N4N2/5PPP/R1B2RK1 w - - 0 1", {"c6"}},
    {"WAC.020", "r2qkb1r/1ppb1ppp/p7/4p3/P1Q1P3/2P5/5PPP/R1B2KNR b kq - 0 1", {"Bb5"}},
    {"WAC.021", "5rk1/1b3p1p/pp3p2/3n1N2/1P6/P1qB1PP1/3Q3P/4R1K1 w - - 0 1", {"Qh6"}},
    {"WAC.022",
     "r1bqk2r/ppp1nppp/4p3/n5N1/2BPp3/P1P5/2P2PPP/R1BQK2R w KQkq - 0 1",
     {"Ba2", "Nxf7"}},
};

// Ten plies: the skewer of WAC.018 needs them, as a node without a table move is searched a ply
// shallower.
constexpr int32_t TacticsDepth = 10;

// Black is a queen and a rook up, but White checks for ever: Qe8+ Kh7 Qh5+ Kg8.
constexpr const char* PerpetualCheck = "6k1/6p1/8/7Q/8/8/qr3PPP/6K1 w - - 0 1";
constexpr const char* Middlegame =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// A thinking line: ply, score, centiseconds, nodes, and a variation of one or more moves.
struct Thinking {
    int32_t ply = 0;
    int32_t score = 0;
    std::vector<std::string> variation;
};

bool isWholeNumber(const std::string& word, bool mayBeNegative) {
    const std::size_t start = mayBeNegative && !word.empty() && word[0] == '-' ? 1 : 0;
    return word.size() > start && word.find_first_not_of("0123456789", start) == std::string::npos;
}

bool readThinking(const std::string& line, Thinking& thinking) {
    const Words words = splitWords(line);
    if (words.size() < 5) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!isWholeNumber(words[i], i == 1)) return false;
    }
    for (std::size_t i = 4; i < words.size(); ++i) {
        if (words[i].empty()) return false;
    }
    thinking.ply = std::stoi(words[0]);
    thinking.score = std::stoi(words[1]);
    thinking.variation.assign(words.begin() + 4, words.end());
    return true;
}

// The first invariant found broken after a take-back, and how many take-backs were checked.
std::string brokenAfterTakeBack;
int64_t takeBacksChecked = 0;

void checkInvariantsAfterTakeBack() {
    ++takeBacksChecked;
    if (!brokenAfterTakeBack.empty()) return;
    brokenAfterTakeBack = findBrokenInvariant(true);
    if (brokenAfterTakeBack.empty() && game.ply != static_cast<int32_t>(game.history.size())) {
        brokenAfterTakeBack = "the ply is out of step with the history";
    }
}

class FullSearch : public testing::Test {
protected:
    void SetUp() override {
        brokenAfterTakeBack.clear();
        takeBacksChecked = 0;
        checkAfterTakeBack = checkInvariantsAfterTakeBack;
    }
    void TearDown() override {
        checkAfterTakeBack = nullptr;
        EXPECT_EQ(brokenAfterTakeBack, "") << "after one of " << takeBacksChecked << " take-backs";
    }
};

}  // namespace

TEST_F(FullSearch, SolvesWellKnownTacticsAtAFixedDepth) {
    useShippedPieceValues();
    for (const auto& row : Tactics) {
        SearchRun run;
        ASSERT_TRUE(runFixedDepthSearch(row.fen, TacticsDepth, run, SearchKind::Full)) << row.id;
        EXPECT_NE(std::find(row.bestMoves.begin(), row.bestMoves.end(), run.move),
                  row.bestMoves.end())
            << row.id << " played " << run.move;
    }
#ifndef NDEBUG
    EXPECT_GT(takeBacksChecked, 0) << "a build with assertions checks every take-back";
#endif
}

TEST_F(FullSearch, TakesAPerpetualCheckWhenLost) {
    const std::vector<std::string> lines = linesOf(fullSearchTurn(PerpetualCheck, 10, true));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "move Qe8+");
    Thinking thinking;
    ASSERT_TRUE(readThinking(lines[lines.size() - 2], thinking)) << lines[lines.size() - 2];
    EXPECT_EQ(thinking.ply, 10);
    EXPECT_EQ(thinking.score, 0) << "the repetition scores as a draw";
}

TEST_F(FullSearch, WritesAThinkingLineForEachIterationAfterPost) {
    const std::vector<std::string> lines = linesOf(fullSearchTurn(Middlegame, 6, true));
    ASSERT_GE(lines.size(), 7u);
    int32_t lastPly = 0;
    Thinking thinking;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(readThinking(lines[i], thinking)) << lines[i];
        EXPECT_TRUE(thinking.ply == lastPly || thinking.ply == lastPly + 1) << lines[i];
        lastPly = thinking.ply;
    }
    EXPECT_EQ(lastPly, 6);
    // The move played leads the last line's variation.
    EXPECT_EQ("move " + thinking.variation[0], lines.back());
}

TEST_F(FullSearch, ShowsAMateAsTheProtocolDoes) {
    // Qg6 mates in two moves: 100000 plus the moves to the mate.
    const std::vector<std::string> lines = linesOf(fullSearchTurn(Tactics[0].fen, 6, true));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "move Qg6");
    Thinking thinking;
    ASSERT_TRUE(readThinking(lines[lines.size() - 2], thinking)) << lines[lines.size() - 2];
    EXPECT_EQ(thinking.score, 100002);
}

TEST_F(FullSearch, WritesNoThinkingWithoutPostNorInTheClassicSearch) {
    EXPECT_EQ(fullSearchTurn(Middlegame, 4, false), "move Bxa6\n");
    // The classic search after "post": the move alone.
    useShippedPieceValues();
    setPosition(Middlegame);
    searchToDepth(3);
    loopState.post = true;
    std::string written;
    {
        const CapturedOutput output;
        takeEngineTurn(White);
        written = output.text();
    }
    loopState.post = false;
    EXPECT_EQ(linesOf(written).size(), 1u) << written;
}

TEST_F(FullSearch, MovesAtOnceOnMoveNowAndKeepsTheOtherLines) {
    // Without "?" a search of this budget would run for more than a day.
    const std::vector<std::string> lines =
        linesOf(fullSearchTurn(Middlegame, 0, false, "force\n?\nbk\n"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("move ", 0), 0u) << lines[0];
    Words words;
    ASSERT_TRUE(takeKeptLine(words));
    EXPECT_EQ(words, Words{"force"});
    ASSERT_TRUE(takeKeptLine(words));
    EXPECT_EQ(words, Words{"bk"});
    EXPECT_FALSE(takeKeptLine(words));
}

TEST_F(FullSearch, EndsAtOnceOnQuitWithoutAMove) {
    EXPECT_EQ(fullSearchTurn(Middlegame, 0, true, "quit\nnew\n").find("move "), std::string::npos);
    EXPECT_TRUE(quitWhileThinking());
    Words words;
    ASSERT_TRUE(takeKeptLine(words));
    EXPECT_EQ(words, Words{"quit"});
    // Nothing after "quit" is read.
    EXPECT_FALSE(takeKeptLine(words));
}

TEST_F(FullSearch, ScoresTheRatioAsAnAntisymmetricNumber) {
    EXPECT_EQ(scoreOfRatio(1.0f), 0);
    for (float ratio : {0.5f, 0.9f, 1.03f, 2.0f, 7.2f})
        EXPECT_EQ(scoreOfRatio(1.0f / ratio), -scoreOfRatio(ratio));
    EXPECT_LT(scoreOfRatio(1.03f), scoreOfRatio(1.04f));
    // A pawn up in the opening reads about 100.
    useShippedPieceValues();
    setPosition("rnbqkbnr/ppp1pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    countWorth();
    const int32_t score = scoreOfRatio(evaluate(White));
    EXPECT_GT(score, 80);
    EXPECT_LT(score, 120);
}

TEST(TranspositionTable, KeepsTheDeepestResultAndGivesOlderSearchesWay) {
    resizeTable(1);
    // Keys that differ only above the bucket index share a bucket.
    const uint64_t a = 5, b = a + (uint64_t{1} << 40), c = a + (uint64_t{2} << 40),
                   d = a + (uint64_t{3} << 40);
    const Move move{3, {2, 4}, Queen};
    storeInTable(a, 8, 50, ExactBound, &move, 35);
    storeInTable(b, 3, -20, UpperBound, nullptr, NoStaticScore);
    storeInTable(c, 2, 10, LowerBound, nullptr, NoStaticScore);
    ASSERT_NE(probeTable(a), nullptr);
    EXPECT_EQ(probeTable(a)->depth, 8);
    Move stored;
    ASSERT_TRUE(tableMove(*probeTable(a), stored));
    EXPECT_TRUE(stored.pieceIndex == 3 && stored.target == (Square{2, 4}) &&
                stored.promotion == Queen);
    EXPECT_EQ(probeTable(a)->staticScore, 35);
    EXPECT_EQ(probeTable(b), nullptr) << "the shallower result gave way to the latest";
    ASSERT_NE(probeTable(c), nullptr);
    EXPECT_EQ(probeTable(c)->score, 10);
    // A shallow result of a new search replaces the deep one of an older search.
    startTableGeneration();
    storeInTable(d, 1, 7, LowerBound, nullptr, NoStaticScore);
    EXPECT_EQ(probeTable(a), nullptr);
    ASSERT_NE(probeTable(d), nullptr);
    EXPECT_EQ(probeTable(d)->depth, 1);
    clearTable();
    EXPECT_EQ(probeTable(d), nullptr);
    resizeTable(DefaultTableMegabytes);
}

TEST(TranspositionTable, StartsEmptyAtEverySize) {
    // A zeroed table holds no entry, and a resize to the same size or another one forgets all.
    const Move move{3, {2, 4}, Queen};
    for (const int32_t megabytes : {2, 2, 1, 4, DefaultTableMegabytes}) {
        resizeTable(megabytes);
        for (uint64_t key : {uint64_t{0}, uint64_t{1}, uint64_t{12345}, ~uint64_t{0}}) {
            EXPECT_EQ(probeTable(key), nullptr) << megabytes << " MiB, key " << key;
            storeInTable(key, 4, 9, LowerBound, nullptr, NoStaticScore);
            ASSERT_NE(probeTable(key), nullptr);
            Move stored;
            EXPECT_FALSE(tableMove(*probeTable(key), stored)) << "no move was stored";
            storeInTable(key, 5, 9, ExactBound, &move, NoStaticScore);
        }
    }
    resizeTable(DefaultTableMegabytes);
}

TEST(TranspositionTable, KeepsMateScoresTrueAtAnyHeight) {
    // A mate found 3 plies below a node at height 5 is stored as 3 plies from that node.
    const int32_t mateAtHeight8 = MateScore - 8;
    const int32_t stored = scoreToTable(mateAtHeight8, 5);
    EXPECT_EQ(stored, MateScore - 3);
    EXPECT_EQ(scoreFromTable(stored, 10), MateScore - 13);
    EXPECT_EQ(scoreFromTable(scoreToTable(-mateAtHeight8, 5), 2), -(MateScore - 5));
    EXPECT_EQ(scoreToTable(250, 7), 250);
    EXPECT_EQ(scoreFromTable(-250, 7), -250);
}
