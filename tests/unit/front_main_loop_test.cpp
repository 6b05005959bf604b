// The whole run on an input stream, where the transcripts cannot reach: interface lines ending in
// CR LF, and the interrupt that an interface sends before it knows the engine's features.
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sstream>

#include "engine/front/front.h"
#include "test_position.h"

using namespace tarn;

TEST(FrontMainLoop, ReadsCrLfLinesLikeLfLines) {
    const std::string expected =
        "feature done=0\n"
        "\n"
        "Error (ambiguous move): e5\n"
        "Error (command not legal now): undo\n"
        "tellusererror Illegal position\n"
        "Error (illegal command): e4\n";
    const std::string lines[] = {"bk", "e5",   "new", "undo", "setboard 8/8/8/8/8/8/8/8 w - - 0 1",
                                 "e4", "quit", "e4"};
    std::string lf, crlf;
    for (const std::string& line : lines) {
        lf += line + "\n";
        crlf += line + "\r\n";
    }
    EXPECT_EQ(test::runEngineOn(lf), expected);
    EXPECT_EQ(test::runEngineOn(crlf), expected);
}

TEST(FrontMainLoop, EndsAtTheEndOfInputWithoutQuit) {
    EXPECT_EQ(test::runEngineOn("new\r\nundo"),
              "feature done=0\nError (command not legal now): undo\n");
    EXPECT_EQ(test::runEngineOn(""), "feature done=0\n");
}

TEST(FrontStartUp, IgnoresInterrupts) {
    test::runEngineOn("quit\n");
    std::raise(SIGINT);  // would end the test program if start-up had not ignored it
    EXPECT_EQ(std::signal(SIGINT, SIG_DFL), SIG_IGN);
}
