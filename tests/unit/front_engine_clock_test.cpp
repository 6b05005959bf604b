// The engine's own clock under "level": the share of it one move may take, how the commands set
// and reset it, how a move is booked, the deadline it caps, and scripted sessions that show it
// never runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/front/front.h"
#include "test_position.h"

using namespace tarn;

namespace {

// Runs one protocol line as a pass of the main loop does, without the engine's turn.
void run(const std::string& line) {
    game.ply = static_cast<int32_t>(game.history.size());
    dispatchCommand(splitWords(line));
    if (loopState.playing) loopState.sideToMove = sideToMove();
}

class EngineClockTest : public testing::Test {
protected:
    void SetUp() override { initFixedTables(); }
    // Back to the start-up budget: 7 s a move, no clock.
    void TearDown() override { resetTimeControl(); }
};

EngineClock clockWith(int64_t remaining, int64_t increment = 0, int32_t movesPerControl = 0,
                      int32_t movesMade = 0) {
    EngineClock clock;
    clock.running = true;
    clock.remaining = remaining;
    clock.base = 30000;
    clock.increment = increment;
    clock.movesPerControl = movesPerControl;
    clock.movesMade = movesMade;
    return clock;
}

}  // namespace

TEST_F(EngineClockTest, AllowanceIsAShareOfTheClockAboveTheReserve) {
    // The reserve is 200 ms, and 25 ms of lag for every move planned (less the increment); a game
    // without periods plans on 30 more moves and half as many as it has played; no move takes
    // more than half of what is left over the reserve.
    const struct {
        const char* name;
        EngineClock clock;
        int64_t allowance;
    } rows[] = {
        {"sudden death, full clock", clockWith(30000), (30000 - 200 - 30 * 25) / 30},
        {"a long game plans on more moves", clockWith(30000, 0, 0, 100),
         (30000 - 200 - 80 * 25) / 80},
        {"nearly empty", clockWith(980), 1},
        {"at the reserve and the lag to come", clockWith(950), 0},
        {"below them", clockWith(900), 0},
        {"empty", clockWith(0), 0},
        {"overdrawn", clockWith(-500), 0},
        {"huge clock", clockWith(int64_t{2147483647} * 1000),
         (int64_t{2147483647} * 1000 - 950) / 30},
        {"increment", clockWith(30000, 1000), 29800 / 30 + 1000},
        {"increment smaller than the lag", clockWith(30000, 10), (30000 - 200 - 30 * 15) / 30 + 10},
        {"increment larger than the clock", clockWith(1000, 5000), 800 / 2},
        {"increment on an empty clock", clockWith(0, 5000), 0},
        {"first move of a period of 40", clockWith(30000, 0, 40, 0), (29800 - 40 * 25) / 40},
        {"half-way through the period", clockWith(30000, 0, 40, 20), (29800 - 20 * 25) / 20},
        {"last move of the period", clockWith(30000, 0, 40, 39), (29800 - 25) / 2},
        {"first move of the next period", clockWith(30000, 0, 40, 40), (29800 - 40 * 25) / 40},
        {"one move per period", clockWith(30000, 0, 1, 7), (29800 - 25) / 2},
    };
    for (const auto& row : rows) EXPECT_EQ(clockAllowance(row.clock), row.allowance) << row.name;
}

TEST_F(EngineClockTest, LevelSetsTheClockAndNewGamesResetIt) {
    run("level 40 0:30 5");
    EXPECT_TRUE(engineClock.running);
    EXPECT_EQ(engineClock.remaining, 30000);
    EXPECT_EQ(engineClock.base, 30000);
    EXPECT_EQ(engineClock.increment, 5000);
    EXPECT_EQ(engineClock.movesPerControl, 40);
    EXPECT_EQ(engineClock.movesMade, 0);
    EXPECT_EQ(thinkingBudgets[White].moveTime, 650);  // the fixed budget stays as it was

    for (const char* setUp :
         {"new", "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "level 40 0:30 5"}) {
        engineClock.remaining = 1234;
        engineClock.movesMade = 17;
        run(setUp);
        EXPECT_EQ(engineClock.remaining, 30000) << setUp;
        EXPECT_EQ(engineClock.movesMade, 0) << setUp;
        EXPECT_TRUE(engineClock.running) << setUp;
    }

    run("level");  // every part missing: an empty clock, still running
    EXPECT_TRUE(engineClock.running);
    EXPECT_EQ(engineClock.remaining, 0);
    EXPECT_EQ(engineClock.increment, 0);
    EXPECT_EQ(engineClock.movesPerControl, 0);

    // xboard writes a fractional increment as a decimal: 0.1 s, not the 1 s of its digits.
    run("level 0 0:05 0.1");
    EXPECT_EQ(engineClock.increment, 100);
    EXPECT_EQ(thinkingBudgets[White].moveTime, 62);  // 5 / 80 + 0.1 - 0.1 s

    run("level 1 99999999999999 99999999999999");  // clamped to 32 bits of seconds, no overflow
    EXPECT_EQ(engineClock.remaining, int64_t{2147483647} * 1000);
    EXPECT_EQ(engineClock.increment, int64_t{2147483647} * 1000);
}

TEST_F(EngineClockTest, TakingMovesBackLeavesTheClock) {
    run("new");
    run("level 0 0:30 0");
    run("force");
    run("e4");
    run("e5");
    run("Nf3");
    engineClock.remaining = 12345;
    engineClock.movesMade = 3;
    run("undo");
    run("remove");
    EXPECT_TRUE(game.history.empty());
    EXPECT_EQ(engineClock.remaining, 12345);
    EXPECT_EQ(engineClock.movesMade, 3);
}

TEST_F(EngineClockTest, StStopsTheClockAndSdLeavesIt) {
    run("level 0 0:30 0");
    run("st 5");
    EXPECT_FALSE(engineClock.running);
    // "sd" limits the depth beside the clock.
    run("level 0 0:30 0");
    run("sd 6");
    EXPECT_TRUE(engineClock.running);
    run("st");  // without an argument nothing changes
    run("sd");
    EXPECT_TRUE(engineClock.running);
}

TEST_F(EngineClockTest, TimeLineReplacesTheOwnCount) {
    const struct {
        const char* line;
        int64_t remaining;
    } rows[] = {
        {"time 1234", 12340},  // centiseconds
        {"time 0", 0},
        {"time -50", 0},  // the interface's clock has run out
        {"time x", 0},    // no digits
        {"time", 777},    // no figure: nothing changes
        {"time 99999999999", int64_t{2147483647} * 10},
        {"otim 1234", 777},  // the opponent's clock is not used
    };
    for (const auto& row : rows) {
        run("level 0 0:30 0");
        engineClock.remaining = 777;
        run(row.line);
        EXPECT_EQ(engineClock.remaining, row.remaining) << row.line;
        EXPECT_TRUE(engineClock.running) << row.line;
    }
}

TEST_F(EngineClockTest, AMoveCostsItsTimeAndGainsTheIncrementAndThePeriod) {
    run("level 2 1 3");  // two moves a minute, 3 s increment
    turnStart = 1000;
    chargeEngineMove(1500);  // 500 ms and the 25 ms of the interface's lag
    EXPECT_EQ(engineClock.remaining, 60000 - 525 + 3000);
    EXPECT_EQ(engineClock.movesMade, 1);
    EXPECT_EQ(turnStart, 1500);  // an own turn that follows at once starts here
    turnStart = 9000;
    chargeEngineMove(9100);
    EXPECT_EQ(engineClock.remaining, 60000 - 525 + 3000 - 125 + 3000 + 60000);  // the second period
    EXPECT_EQ(engineClock.movesMade, 2);

    run("st 5");  // without a clock a move books nothing
    engineClock.remaining = 100;
    turnStart = 0;
    chargeEngineMove(5000);
    EXPECT_EQ(engineClock.remaining, 100);
    EXPECT_EQ(turnStart, 5000);
}

TEST_F(EngineClockTest, ClockCapsTheDeadlineAndTheFixedBudgetBoundsIt) {
    const struct {
        const char* name;
        const char* level;
        int64_t remaining;
        int32_t turnStart, now;
        int32_t deadline;
    } rows[] = {
        // "level 0 0:30 0" thinks 275 ms a move; the clock allows (29800 - 30 * 25) / 30 = 968.
        {"the fixed budget is the bound", "level 0 0:30 0", 30000, 1000, 1000, 1275},
        // With 3950 ms left the clock allows (3950 - 200 - 750) / 30 = 100 ms, counted from the
        // start of the turn.
        {"the clock is the bound", "level 0 0:30 0", 3950, 1000, 1000, 1100},
        {"counted from the start of the turn", "level 0 0:30 0", 3950, 1000, 1040, 1100},
        {"no time left: the first search only", "level 0 0:30 0", 900, 1000, 1000, 1000},
        {"a period of 40 moves", "level 40 5 0", 300000, 0, 0, 7400},
        {"a period of 40 moves, little left", "level 40 0:40 0", 1900, 500, 500, 500 + 700 / 40},
    };
    for (const auto& row : rows) {
        run(row.level);
        engineClock.remaining = row.remaining;
        turnStart = row.turnStart;
        setMoveDeadline(White, row.now);
        EXPECT_EQ(moveDeadline, row.deadline) << row.name;
    }
    // "st" keeps no clock: its budget counts from now, whatever a former clock held.
    run("level 0 0:30 0");
    engineClock.remaining = 100;
    run("st 2");
    turnStart = 0;
    setMoveDeadline(Black, 300);
    EXPECT_EQ(moveDeadline, 2300);
}

TEST_F(EngineClockTest, FullSearchBudgetsFromTheClockWithASoftAndAHardLimit) {
    const struct {
        const char* name;
        const char* level;
        int64_t remaining;
        int32_t turnStart, now;
        int32_t soft, hard;
    } rows[] = {
        // 60 s for 40 moves: (60000 - 200 - 40 * 25) / 40 = 1470 ms a move, the soft limit 1.4
        // times that, the hard one 3 times; the settings' 1.4 s a move plays no part.
        {"a period of 40 moves", "level 40 1 0", 60000, 1000, 1000, 3058, 5410},
        {"counted from the turn's start", "level 40 1 0", 60000, 1000, 1010, 3058, 5410},
        // (10000 - 200 - 250) / 10 = 955 ms; three times that passes a quarter of 9550.
        {"the hard limit at most a quarter", "level 10 0:10 0", 10000, 1000, 1000, 2337, 3387},
        // 4800 / 30 + 100 = 260 ms a move, where the settings give 62.
        {"5 s and 0.1 s a move", "level 0 0:05 0.1", 5000, 1000, 1000, 1364, 1780},
        {"an increment of a second", "level 0 0:30 1", 30000, 1000, 1000, 3790, 6979},
        // (30000 - 200 - 30 * 25) / 30 = 968 ms, neither limit beyond.
        {"sudden death without increment", "level 0 0:30 0", 30000, 1000, 1000, 1968, 1968},
        {"no time left: the first search only", "level 0 0:30 0", 900, 1000, 1010, 1010, 1010},
        // The last move of a period may take half of what is usable, and no more.
        {"last move of a period", "level 1 0:02 0", 2000, 0, 0, 1775 / 2, 1775 / 2},
    };
    for (const auto& row : rows) {
        run(row.level);
        engineClock.remaining = row.remaining;
        turnStart = row.turnStart;
        setMoveDeadline(White, row.turnStart);
        const SoftLimit limit = splitMoveDeadline(row.now);
        EXPECT_TRUE(limit.active) << row.name;
        EXPECT_EQ(limit.deadline, row.soft) << row.name;
        EXPECT_EQ(moveDeadline, row.hard) << row.name;
    }
    // "st" keeps no clock: its deadline stays as it is, and there is no soft limit.
    run("st 2");
    setMoveDeadline(Black, 300);
    EXPECT_FALSE(splitMoveDeadline(300).active);
    EXPECT_EQ(moveDeadline, 2300);
}

namespace {

struct Session {
    int64_t thinking = 0;           // the engine's time over all its moves, as its count books it
    int64_t leastLeft = INT64_MAX;  // the least the interface's clock showed after an engine move
};

// Plays the engine's moves on a scripted program clock against the interface's clock. Each turn
// starts when the opponent's move is read; the engine sets its deadline a millisecond later and
// writes its move 2 ms after the deadline (the search's stop), or 3 ms after the turn began when
// the deadline leaves time only for the first search. The interface's clock runs on beyond the
// engine's count by 45 ms and 5 ms in turn: on average the lag the count books, and on every
// other move nearly twice the lag seen on average over a game under xboard on a loaded machine.
// With `toHardLimit` the deadline is the full search's hard limit, as if every move thought on
// past its soft limit.
Session playScripted(const std::string& level, int32_t moves, int64_t base, int64_t increment,
                     int32_t movesPerControl, bool toHardLimit = false) {
    run("new");
    run(level);
    Session session;
    int64_t interfaceClock = base;
    int32_t now = 1000;
    for (int32_t move = 1; move <= moves; ++move) {
        turnStart = now;
        setMoveDeadline(Black, now + 1);
        if (toHardLimit) splitMoveDeadline(now + 1);
        const int32_t written = std::max(moveDeadline + 2, now + 3);
        session.thinking += written - now;
        interfaceClock -= written - now + (move % 2 == 0 ? 45 : 5);
        session.leastLeft = std::min(session.leastLeft, interfaceClock);
        chargeEngineMove(written);
        interfaceClock += increment;
        if (movesPerControl > 0 && move % movesPerControl == 0) interfaceClock += base;
        now = written + 700;  // the opponent thinks
    }
    return session;
}

}  // namespace

TEST_F(EngineClockTest, ScriptedSuddenDeathOf20SecondsLasts150Moves) {
    const Session session = playScripted("level 0 0:20 0", 150, 20000, 0, 0);
    EXPECT_LT(session.thinking, 20000);
    EXPECT_GT(session.leastLeft, 0);
}

TEST_F(EngineClockTest, ScriptedSessionsNeverRunOutOfTime) {
    const struct {
        const char* level;
        int32_t moves;
        int64_t base, increment;
        int32_t movesPerControl;
    } rows[] = {
        {"level 0 0:30 0", 200, 30000, 0, 0},    {"level 0 0:30 1", 300, 30000, 1000, 0},
        {"level 0 2 12", 300, 120000, 12000, 0},  // the fixed budget alone would take 13.4 s
        {"level 40 0:30 0", 300, 30000, 0, 40},  {"level 1 0:05 0", 100, 5000, 0, 1},
        {"level 0 0:01 5", 300, 1000, 5000, 0},  // an increment larger than the clock
    };
    for (const auto& row : rows) {
        for (const bool toHardLimit : {false, true}) {
            const Session session = playScripted(row.level, row.moves, row.base, row.increment,
                                                 row.movesPerControl, toHardLimit);
            EXPECT_GT(session.leastLeft, 0) << row.level << (toHardLimit ? ", hard limit" : "");
        }
    }
}

TEST_F(EngineClockTest, TheEnginesTurnBooksItsMoveOnTheClock) {
    // A second with no fixed budget to speak of: the engine plays its first search at once. (No
    // "quit": one waiting while the engine thinks would end the run without the move.)
    const std::string output = test::runEngineOn("new\nlevel 0 0:01 0\ngo\nforce\nundo\n");
    EXPECT_EQ(output.rfind("feature done=0\nmove ", 0), 0u) << output;
    EXPECT_TRUE(engineClock.running);
    EXPECT_EQ(engineClock.movesMade, 1);  // and "undo" left it so
    EXPECT_LE(engineClock.remaining, 1000 - 25);
    EXPECT_GT(engineClock.remaining, 0);
}
