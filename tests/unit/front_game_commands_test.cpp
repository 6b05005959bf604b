// Setting up a game, where the transcripts see only part of it: the recorded set-up text, the
// book switch, the side to move and the emptied records.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/front/front.h"
#include "engine/search/search.h"

using namespace tarn;

// Each row fills the shared game globals with leftovers of an earlier game, calls setUpGame once,
// and compares its return value and those globals with the row. The globals outlive a row, so
// every pass builds its own starting state instead of trusting the one before. The second test
// covers the opposite case, settings that must survive a set-up.
TEST(FrontGameCommands, SetUpRecordsThePositionAndSwitchesTheBook) {
    const std::string other = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1";
    // A limit of 0 leaves the book usable from the first ply, while -1 is already below ply 0. A
    // changed move number alone (0 2 instead of 0 1) is enough to keep the full text and give -1.
    const struct {
        const char* name;
        std::string position;
        const char* bookFile;
        std::string setupText;
        int32_t bookPlyLimit;
        Side sideToMove;
        bool playing;
    } rows[] = {
        {"normal", "normal", "open01.dat", "normal", 0, White, true},
        {"normal in any case", "NorMAL", "open01.dat", "normal", 0, White, true},
        {"start position written out", StartPosition, "open01.dat", "normal", 0, White, true},
        {"start position with another clock",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2", "open01.dat",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2", -1, White, true},
        {"other position", other, "open01.dat", other, -1, Black, true},
        {"book that failed to load", "normal", "Corrupt", "normal", -1, White, true},
        {"unplayable position", "4k3/8/8/8/8/8/8/8 b - - 0 1", "open01.dat",
         "4k3/8/8/8/8/8/8/8 b - - 0 1", -1, Black, false},
    };
    for (const auto& row : rows) {
        initFixedTables();
        // The name must be in place before the set-up under test: with "Corrupt" the same normal
        // position gives -1 instead of 0.
        copyBounded(row.bookFile, bookFileName);
        setUpGame("normal");
        game.history.emplace_back();  // a move and its text from the game before
        playedMoves = {"e4"};
        // No row expects 5, so a set-up that left the limit untouched would fail everywhere.
        bookPlyLimit = 5;
        loopState.playing = false;
        loneKingMode = {1, White};

        EXPECT_EQ(setUpGame(row.position), row.playing) << row.name;
        // The position without a white king is still recorded, with its text and side to move;
        // only the playing flags turn false.
        EXPECT_EQ(setupText, row.setupText) << row.name;
        EXPECT_EQ(bookPlyLimit, row.bookPlyLimit) << row.name;
        EXPECT_EQ(loopState.sideToMove, row.sideToMove) << row.name;
        EXPECT_EQ(loopState.playing, row.playing) << row.name;
        EXPECT_EQ(loopState.positionPlayable, row.playing) << row.name;
        EXPECT_TRUE(game.history.empty()) << row.name;
        EXPECT_TRUE(playedMoves.empty()) << row.name;
        EXPECT_EQ(loneKingMode.on, 0) << row.name;
        EXPECT_EQ(loneKingMode.strongSide, -1) << row.name;
    }
}

TEST(FrontGameCommands, SetUpKeepsTheSidesTheEnginePlays) {
    initFixedTables();
    // The sides get different values, so a set-up that made them equal would fail one check.
    game.sides[White].engineSide = 1;
    game.sides[Black].engineSide = 0;
    setUpGame("normal");
    EXPECT_EQ(game.sides[White].engineSide, 1);
    EXPECT_EQ(game.sides[Black].engineSide, 0);
}
