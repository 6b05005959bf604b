// The opening-book file and tree: depths by tabs, filler nodes for skipped levels, lines that are
// skipped or ignored, texts kept exactly, and the files that cannot be used. The shipped book is
// walked line by line: every text must be a legal move written exactly as the move writer does.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "data_files_test.h"
#include "engine/board/board.h"
#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"
#include "test_position.h"

using namespace tarn;
using namespace tarn::test;

namespace {

// The tree as text: each node's text in brackets, followed by its children in parentheses.
std::string shape(const BookNode& node) {
    std::string text = "[" + node.text + "]";
    if (node.children.empty()) return text;
    text += "(";
    for (const BookNode& child : node.children) text += shape(child);
    return text + ")";
}

class OpeningBookFile : public DataFolder {
protected:
    void SetUp() override {
        DataFolder::SetUp();
        bookRoot = BookNode{};
    }
    void TearDown() override {
        bookRoot = BookNode{};
        DataFolder::TearDown();
    }

    // Loads the bytes as "open01.dat" into an empty tree; answers the name buffer afterwards.
    std::string load(const std::string& bytes) {
        bookRoot = BookNode{};
        writeFile("open01.dat", bytes);
        NameBuffer name("open01.dat");
        loadOpeningBook(name.text);
        return name.str();
    }
};

const std::string ExampleBook = "1\ne4\n\te5\n\t\tNf3\n\tc5\nd4\n\t\tc4\n";
const std::string ExampleShape = "[]([e4]([e5]([Nf3])[c5])[d4]([]([c4])))";

}  // namespace

TEST_F(OpeningBookFile, BuildsTheTreeByTabs) {
    EXPECT_EQ(load(ExampleBook), "open01.dat");
    EXPECT_EQ(shape(bookRoot), ExampleShape);
}

TEST_F(OpeningBookFile, LinesThatChangeNothing) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR LF line ends", "1\r\ne4\r\n\te5\r\n\t\tNf3\r\n\tc5\r\nd4\r\n\t\tc4\r\n"},
        {"blank and tab-only lines",
         "\n 1\n\ne4\n\t\t\n\te5\n\t\r\n\t\tNf3\n\n\tc5\nd4\n\t\t\t\t\n\t\tc4\n"},
        {"text after the last line end", ExampleBook + "\t\t\tNc3"},
        {"tabs after the last line end", ExampleBook + "\t\t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(c.bytes), "open01.dat") << c.name;
        EXPECT_EQ(shape(bookRoot), ExampleShape) << c.name;
    }
}

TEST_F(OpeningBookFile, KeepsTextsExactly) {
    const struct {
        const char* name;
        std::string bytes;
        std::string shape;
    } cases[] = {
        {"trailing blank and tab kept", "1\ne4 \n\te5\t\n", "[]([e4 ]([e5\t]))"},
        {"leading blank is text, not indent", "1\n e4\n\t e5\n", "[]([ e4]([ e5]))"},
        {"one-character text", "1\na\n", "[]([a])"},
        {"CR inside a text kept, the one before LF dropped", "1\ne\r4\r\r\n", "[]([e\r4\r])"},
        {"a Ctrl-Z is a byte of its text", "1\ne4\x1a\n\x1a\n\t\x1a d5\n",
         "[]([e4\x1a][\x1a]([\x1a d5]))"},
        {"same text twice: two children", "1\ne4\ne4\n\te5\n", "[]([e4][e4]([e5]))"},
        {"version line continues as a line", "1 e4\nd4\n", "[]([ e4][d4])"},
        {"a filler per skipped level", "1\n\t\t\tx\ny\n\ty1\n", "[]([]([]([]([x])))[y]([y1]))"},
        {"a deeper line joins the last child", "1\ne4\n\te5\n\tc5\n\t\tNf3\n",
         "[]([e4]([e5][c5]([Nf3])))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(c.bytes), "open01.dat") << c.name;
        EXPECT_EQ(shape(bookRoot), c.shape) << c.name;
    }
}

TEST_F(OpeningBookFile, UnusableFilesLeaveTheBookEmpty) {
    for (const std::string& bytes :
         {std::string(""), std::string("\n\n"), std::string("0\ne4\n"), std::string("2\ne4\n"),
          std::string("e4\n"), std::string("+\ne4\n")}) {
        EXPECT_EQ(load(bytes), "Corrupt") << bytes;
        EXPECT_TRUE(bookRoot.children.empty()) << bytes;
    }
    NameBuffer name("missing.dat");
    loadOpeningBook(name.text);
    EXPECT_EQ(name.str(), "Corrupt");
    EXPECT_TRUE(bookRoot.children.empty());
}

TEST_F(OpeningBookFile, VersionAloneIsAnEmptyBook) {
    for (const char* bytes : {"1", "1\n", "+1\n", "01\n\n"}) {
        EXPECT_EQ(load(bytes), "open01.dat") << bytes;
        EXPECT_TRUE(bookRoot.children.empty()) << bytes;
    }
}

TEST_F(OpeningBookFile, SurvivesAVeryDeepLine) {
    // One line indented far deeper than any game: a chain of fillers that must be built and
    // released without exhausting the stack.
    EXPECT_EQ(load("1\n" + std::string(200000, '\t') + "e4\nd4\n"), "open01.dat");
    ASSERT_EQ(bookRoot.children.size(), 2u);
    EXPECT_EQ(bookRoot.children[1].text, "d4");
}

namespace {

// Plays every line below the node from the current position, depth first, and reports the first
// text that the reader refuses or that the writer spells differently.
void walkBookLines(const BookNode& node, std::string& line, std::string& fault) {
    for (const BookNode& child : node.children) {
        if (!fault.empty()) return;
        const std::string before = line;
        line += (line.empty() ? "" : " ") + child.text;
        game.ply = static_cast<int32_t>(game.history.size());
        bool played;
        std::string errors;
        {
            const CapturedOutput output;
            played = readMove(child.text, sideToMove(), playedMoves, bookPlyLimit);
            errors = output.text();
        }
        if (!played) {
            fault = "refused: " + line + " (" + errors + ")";
            return;
        }
        if (playedMoves.back() != child.text) {
            fault = "written as " + playedMoves.back() + ": " + line;
            return;
        }
        // A book move must not walk into a mate: the reply finds none within three plies. A forced
        // mate scores about 1000 or more (a mate in one 999.99994); no balance of material comes
        // near.
        game.ply = static_cast<int32_t>(game.history.size());
        if (search(sideToMove(), 3, 0.002f, 4000.0f, true) > 900.0f) {
            fault = "allows a mate: " + line;
            return;
        }
        walkBookLines(child, line, fault);
        takeBack(*pieceAt(game.history.back().after.square()));
        playedMoves.pop_back();
        line = before;
    }
}

}  // namespace

TEST_F(OpeningBookFile, ShippedBookHoldsLegalMovesSpelledAsTheWriterSpellsThemThatAllowNoMate) {
    char values[NameBufferSize] = "";  // no such file: the built-in values
    loadPieceValueFile(values);
    deadlineActive = 0;
    ASSERT_EQ(load(readWholeFile(shippedDataFile("open01.dat"))), "open01.dat");
    ASSERT_FALSE(bookRoot.children.empty());
    ASSERT_TRUE(setPosition("normal"));
    std::string line, fault;
    walkBookLines(bookRoot, line, fault);
    EXPECT_EQ(fault, "");
    EXPECT_TRUE(game.history.empty());
}
