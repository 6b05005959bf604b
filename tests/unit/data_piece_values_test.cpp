// The piece-value file: the order of its numbers, what makes it unusable, the fall-back to flat
// values with the name buffer marked "Corrupt", and the mirrored lookup for Black.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data_files_test.h"
#include "engine/board/board.h"
#include "engine/data/data.h"

using namespace tarn;
using namespace tarn::test;

namespace {

constexpr int32_t Bases[6] = {200, 800, 300, 280, 450, 90};
constexpr int32_t Defaults[6] = {300, 900, 310, 300, 500, 100};

// A distinct offset for every square, so that a number read into the wrong entry shows.
int32_t offsetOf(int kind, int rank, int file) { return kind * 100 + rank * 10 + file - 40; }

// The file's numbers as text: version, six bases, then rank "8" down to rank "1" per kind. The
// separator between numbers is given, the text ends right after the last number.
std::string tableText(const std::string& version = "1", const std::string& separator = "\n") {
    std::ostringstream text;
    text << version;
    for (int32_t base : Bases) text << separator << base;
    for (int kind = 0; kind < 6; ++kind) {
        for (int rank = 7; rank >= 0; --rank) {
            for (int file = 0; file < 8; ++file) text << separator << offsetOf(kind, rank, file);
        }
    }
    return text.str();
}

// The text cut after the given count of numbers.
std::string firstNumbers(int count) {
    std::istringstream all(tableText());
    std::string number, text;
    for (int i = 0; i < count && all >> number; ++i) text += number + " ";
    return text;
}

std::string repeated(const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

bool holdsFileValues() {
    for (int kind = 0; kind < 6; ++kind) {
        for (int rank = 0; rank < 8; ++rank) {
            for (int file = 0; file < 8; ++file) {
                if (pieceValues.values[kind][rank][file] !=
                    Bases[kind] + offsetOf(kind, rank, file))
                    return false;
            }
        }
    }
    return true;
}

bool holdsDefaults() {
    for (int kind = 0; kind < 6; ++kind) {
        for (const auto& rank : pieceValues.values[kind]) {
            for (int32_t entry : rank) {
                if (entry != Defaults[kind]) return false;
            }
        }
    }
    return true;
}

class PieceValueFile : public DataFolder {
protected:
    // Loads the text as "points01.dat" and answers the name buffer afterwards.
    std::string load(const std::string& text) {
        writeFile("points01.dat", text);
        NameBuffer name("points01.dat");
        loadPieceValueFile(name.text);
        return name.str();
    }
};

}  // namespace

TEST_F(PieceValueFile, StoresBasePlusOffsetKindByKindFromRankEightDown) {
    EXPECT_EQ(load(tableText()), "points01.dat");  // no line end after the last number
    EXPECT_TRUE(holdsFileValues());
    EXPECT_EQ(load(tableText("1", " ") + "\n"), "points01.dat");
    EXPECT_TRUE(holdsFileValues());
    EXPECT_EQ(load(tableText("1", "\r\n") + "\r\n"), "points01.dat");
    EXPECT_TRUE(holdsFileValues());
    EXPECT_EQ(load(tableText("1", " \t ") + "\n17 text 2.5 -\n"),
              "points01.dat");  // after the 391st: ignored
    EXPECT_TRUE(holdsFileValues());
    EXPECT_EQ(load(tableText() + "\r\n\x1a"), "points01.dat");  // an old editor's end-of-file mark
    EXPECT_TRUE(holdsFileValues());
}

TEST_F(PieceValueFile, ReadsTheVersionAsAnInteger) {
    for (const char* version : {"01", "+1", "  \n\t1"}) {
        EXPECT_EQ(load(tableText(version)), "points01.dat") << version;
        EXPECT_TRUE(holdsFileValues()) << version;
    }
}

TEST_F(PieceValueFile, RejectedFileLeavesOnlyDefaults) {
    std::string oneEntryZero = tableText();
    // The pawn base is 90; the last offset of the file (pawn, rank "1", file "h") becomes -90.
    oneEntryZero.replace(oneEntryZero.rfind('\n') + 1, std::string::npos, "-90");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"version 2", tableText("2")},
        {"version 0", tableText("0")},
        {"version not a number", tableText("one")},
        {"version written 1.0 leaves .0 for the first base", tableText("1.0")},
        {"ends after the version", "1\n"},
        {"ends after the six bases", firstNumbers(7)},
        {"ends in the middle of a rank", firstNumbers(7 + 64 + 13)},
        {"ends at the end of a rank", firstNumbers(7 + 5 * 64 + 8)},
        {"one number short", firstNumbers(390)},
        {"text where an offset is due", firstNumbers(100) + "x " + firstNumbers(391)},
        {"a Ctrl-Z where an offset is due", firstNumbers(100) + "\x1a " + firstNumbers(391)},
        {"a sign without digits", firstNumbers(50) + "- 5 " + firstNumbers(391)},
        {"an offset beyond 32 bits", firstNumbers(50) + "99999999999 " + firstNumbers(391)},
        {"an entry of 0", oneEntryZero},
        // The king's base is the largest 32-bit number and its first offset 1.
        {"an entry beyond 32 bits", "1 2147483647 1 1 1 1 1 1 " + repeated("0 ", 383)},
    };
    for (const auto& c : cases) {
        // A valid file first, so that every entry a rejected file could keep differs from its
        // default.
        load(tableText());
        EXPECT_EQ(load(c.text), "Corrupt") << c.name;
        EXPECT_TRUE(holdsDefaults()) << c.name;
    }
}

TEST_F(PieceValueFile, MissingFileGivesDefaultsAndMarksTheName) {
    load(tableText());
    NameBuffer name("missing.dat");
    loadPieceValueFile(name.text);
    EXPECT_EQ(name.str(), "Corrupt");
    EXPECT_TRUE(holdsDefaults());
}

TEST_F(PieceValueFile, ShippedTableIsValid) {
    EXPECT_EQ(load(readWholeFile(shippedDataFile("points01.dat"))), "points01.dat");
}

TEST(PieceSquareValue, ReadsBlackMirroredAndCapturedAsZero) {
    for (int kind = 0; kind < 6; ++kind) {
        for (int rank = 0; rank < 8; ++rank) {
            for (int file = 0; file < 8; ++file)
                pieceValues.values[kind][rank][file] = 1000 * kind + 10 * rank + file;
        }
    }
    EXPECT_EQ(pieceSquareValue(Piece{Pawn, White, 1, 4}), 5014);
    EXPECT_EQ(pieceSquareValue(Piece{Pawn, Black, 6, 4}), 5014);  // e7 reads the grid's e2
    EXPECT_EQ(pieceSquareValue(Piece{Knight, Black, 0, 6}), 3076);
    EXPECT_EQ(pieceSquareValue(Piece{Queen, NoSide, 3, 3}), 0);
}
