// Soak test: a few hundred games of the engine against an opponent that plays random legal moves
// and mixes in "undo" and "remove", all through the engine's real main loop: the classic search at
// fixed depth 1, and in every third game the full search at depth 3, where its null move and its
// reductions come into play.
// The opponent answers each time the loop reads a line, so it sees the engine exactly as an
// interface would; before every answer it checks the engine's invariants. Between games it
// notes the bytes the program holds on the heap, which must not grow from game to game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/shipped_data.h"
#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"
#include "tests/support/engine_invariants.h"
#include "tests/support/legal_moves.h"

// --- Heap bytes in use, counted by the program's own allocation functions ------------------------

namespace {

std::atomic<long long> heapBytes{0};
constexpr std::size_t Header = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    void* block = std::malloc(size + Header);
    if (!block) std::abort();
    *static_cast<std::size_t*>(block) = size;
    heapBytes += static_cast<long long>(size);
    return static_cast<char*>(block) + Header;
}

void release(void* pointer) {
    if (!pointer) return;
    char* block = static_cast<char*>(pointer) - Header;
    heapBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }

using namespace tarn;

namespace {

constexpr int Games = 300;
constexpr int LongestGame = 160;  // plies; a longer game is given up for a new one
constexpr int WarmUpGames = Games / 4;
// Room for the move-text list to grow to the longest game once, and for the streams' buffers.
constexpr long long HeapSlack = 8 * 1024;

// Positions with castling on both wings, en passant, promotions and a lone king.
const char* const SetUpPositions[] = {
    "r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
    "4k3/1P4p1/8/3pP3/8/8/1p4P1/4K3 w - - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "8/2k5/8/8/8/8/5K2/7Q w - - 0 1",
};

// The input stream of the engine: each time the engine wants a line, the opponent writes one.
class Opponent : public std::streambuf {
public:
    Opponent() : random_(20261222), saved_(std::cout.rdbuf(output_.rdbuf())) {}
    ~Opponent() override { std::cout.rdbuf(saved_); }

    std::vector<std::string> failures;
    std::vector<long long> heapAtGameStart;
    int games = 0;
    int engineMoves = 0;
    int fullSearchMoves = 0;

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        line_ = nextLine() + '\n';
        setg(line_.data(), line_.data(), line_.data() + line_.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string nextLine() {
        checkEngine();
        if (!failures.empty()) return "quit";
        if (!queued_.empty()) {
            std::string line = queued_.front();
            queued_.pop_front();
            return line;
        }
        if (!inGame_ || gameIsOver() || game.history.size() >= LongestGame) return startGame();
        const std::size_t moves = game.history.size();
        const int roll = chance(100);
        if (roll < 6 && moves >= 1) return "undo";
        if (roll < 10 && moves >= 2) return "remove";
        return randomLegalMove();
    }

    void checkEngine() {
        const std::string broken = test::findBrokenEngineInvariant();
        if (!broken.empty()) failures.push_back(broken);
        // The loop reads only at the top of a pass, where the ply is the number of moves.
        if (game.ply != static_cast<int32_t>(game.history.size()))
            failures.push_back("ply out of step");
        std::istringstream written(output_.str());
        for (std::string line; std::getline(written, line);) {
            if (line.rfind("move ", 0) == 0) {
                ++engineMoves;
                if (searchChoice.kind == SearchKind::Full) ++fullSearchMoves;
            }
            // Every line the opponent sends is a command that is legal now or a legal move.
            if (line.rfind("Error", 0) == 0 || line.rfind("tellusererror", 0) == 0) {
                failures.push_back("the engine refused a line: " + line);
            }
        }
        output_.str("");
    }

    bool gameIsOver() {
        const Side side = sideToMove();
        return hasNoLegalMove(side) || isDrawn();
    }

    std::string startGame() {
        heapAtGameStart.push_back(heapBytes.load());
        if (games == Games) return "quit";
        ++games;
        inGame_ = true;
        // As tarn.ini's search and hash keys would choose, with a small table.
        const bool fullSearch = games % 3 == 0;
        searchChoice.kind = fullSearch ? SearchKind::Full : SearchKind::Classic;
        searchChoice.tableMegabytes = 1;
        // The engine plays Black, White, both sides' opponent or neither, as the game's lines say.
        const char* role = nullptr;
        switch (chance(8)) {
            case 0:
            case 1: role = "go"; break;
            case 2:
            case 3: role = "playother"; break;
            case 4: role = "force"; break;
            default: break;
        }
        queued_ = {chance(3) == 0 ? std::string("setboard ") +
                                        SetUpPositions[chance(std::size(SetUpPositions))]
                                  : "new"};
        if (role) queued_.push_back(role);
        return fullSearch ? "sd 3" : "sd 1";
    }

    std::string randomLegalMove() {
        const Side side = sideToMove();
        const std::vector<test::LegalMove> moves = test::legalMovesOf(side);
        const test::LegalMove& move = moves[chance(moves.size())];
        const Piece& piece = game.pieces[move.slot];
        const Square from = piece.square();
        std::string text =
            squareName(from.rank, from.file) + squareName(move.target.rank, move.target.file);
        if (piece.kind == Pawn && move.target.rank == game.sides[side].promotionRank) {
            text += std::string("=") + "QBNR"[chance(4)];
        }
        return text;
    }

    int chance(std::size_t outcomes) {
        return static_cast<int>(
            std::uniform_int_distribution<std::size_t>(0, outcomes - 1)(random_));
    }

    std::mt19937 random_;
    std::ostringstream output_;
    std::streambuf* saved_;
    std::string line_;
    std::deque<std::string> queued_;
    bool inGame_ = false;
};

TEST(Soak, HundredsOfGamesKeepTheEngineSoundAndItsMemoryFlat) {
    // The shipped data files, so that book moves and only moves come up too.
    ASSERT_EQ(chdir(shippedDataFile("").c_str()), 0);
    Opponent opponent;
    std::istream in(&opponent);
    runEngine(in);

    for (const std::string& failure : opponent.failures) ADD_FAILURE() << failure;
    EXPECT_EQ(opponent.games, Games);
    EXPECT_GT(opponent.engineMoves, Games * 10);
    EXPECT_GT(opponent.fullSearchMoves, Games / 3 * 10);
    const std::vector<long long>& heap = opponent.heapAtGameStart;
    ASSERT_EQ(heap.size(), static_cast<std::size_t>(Games + 1));
    for (std::size_t game = WarmUpGames; game < heap.size(); ++game) {
        EXPECT_LE(heap[game], heap[WarmUpGames] + HeapSlack) << "heap grew by game " << game;
    }
}

}  // namespace
