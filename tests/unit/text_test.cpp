/*
 * Checks the text helpers that turn an input stream into lines, words and numbers. Each test feeds
 * literal text to one helper and compares the exact result, so the odd cases pinned here, such as
 * kept empty words and clamped numbers, are behaviour that callers may see. The tests share no
 * state; the stream readers are called repeatedly on one stream, and there the order of the
 * expectations matters.
 */
#include "engine/text/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace tarn;

// Since empty lines are skipped, an empty answer can only mean the end of input, and asking again
// gives the same.
TEST(ReadLine, SkipsEmptyLinesAndDropsCarriageReturns) {
    std::istringstream in("e4\n\ngo\r\n\r\nlast");
    EXPECT_EQ(readLine(in), "e4");
    EXPECT_EQ(readLine(in), "go");
    EXPECT_EQ(readLine(in), "last");  // no line feed at the end: returned complete
    EXPECT_EQ(readLine(in), "");
    EXPECT_EQ(readLine(in), "");
}

TEST(ReadLine, KeepsCarriageReturnNotBeforeLineFeed) {
    std::istringstream in("a\rb\n");
    EXPECT_EQ(readLine(in), "a\rb");
}

TEST(ReadRawLine, ReturnsEveryLineAsItStandsButItsLineEnd) {
    // The literal is split after \x1a because a hex escape takes in every hex digit that follows,
    // and the "e" would be one.
    std::istringstream in(
        "  a \n\n\r\nb\rc\r\n\x1a\nd\x1a"
        "e\r\r\nlast\r");
    EXPECT_EQ(readRawLine(in), "  a ");
    EXPECT_EQ(readRawLine(in), "");  // empty lines are lines too
    EXPECT_EQ(readRawLine(in), "");
    EXPECT_EQ(readRawLine(in), "b\rc");
    EXPECT_EQ(readRawLine(in), "\x1a");  // a Ctrl-Z is a byte like any other
    EXPECT_EQ(readRawLine(in),
              "d\x1a"
              "e\r");                      // only one carriage return belongs to the line end
    EXPECT_EQ(readRawLine(in), "last\r");  // a carriage return not before a line feed stays
    // The end of input reads just like an empty line, so the answer alone cannot tell them apart.
    EXPECT_EQ(readRawLine(in), "");
}

TEST(SplitWords, BlanksAreNotMerged) {
    // Each blank ends a word, so two in a row leave an empty word between them, while a blank at
    // the end adds none: " " gives one empty word, not two.
    const struct {
        const char* line;
        Words words;
    } rows[] = {
        {"level  40", {"level", "", "40"}},
        {" new", {"", "new"}},
        {"go ", {"go"}},
        {" ", {""}},
        {"", {}},
        {"setboard 8/8 w - - 0 1", {"setboard", "8/8", "w", "-", "-", "0", "1"}},
    };
    for (const auto& row : rows) EXPECT_EQ(splitWords(row.line), row.words) << row.line;
}

TEST(ReadWords, EndOfInputGivesNoWords) {
    std::istringstream in("quit now\n");
    EXPECT_EQ(readWords(in), (Words{"quit", "now"}));
    EXPECT_TRUE(readWords(in).empty());
}

TEST(JoinWords, GivesTheRestOfTheLineTrimmed) {
    const Words words = splitWords("setboard  8/8/8 w - -  ");
    EXPECT_EQ(joinWords(words, 1), "8/8/8 w - -");
    EXPECT_EQ(joinWords(words, 0), "setboard  8/8/8 w - -");
    // A start index past the last word gives an empty string.
    EXPECT_EQ(joinWords(words, 9), "");
}

TEST(TrimBlanks, OnlySpacesCount) {
    EXPECT_EQ(trimBlanks("  a b  "), "a b");
    EXPECT_EQ(trimBlanks("a\t"), "a\t");
    EXPECT_EQ(trimBlanks("  "), "");
}

TEST(ToLowerAscii, ChangesOnlyAtoZ) {
    EXPECT_EQ(toLowerAscii("Normal"), "normal");
    // "[" and "@" are the ASCII neighbours of "Z" and "A", so they catch a range that is one too
    // wide.
    EXPECT_EQ(toLowerAscii("\xC4Z[@"), "\xC4z[@");
}

TEST(ParseDigits, SkipsEverythingButDigitsAndSaturates) {
    const struct {
        const char* text;
        int32_t value;
    } rows[] = {
        {"40", 40},
        {"1.5", 15},
        {"-3", 3},
        {"x", 0},
        {"", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647},
    };
    for (const auto& row : rows) EXPECT_EQ(parseDigits(row.text), row.value) << row.text;
}

TEST(ParseSecondsAsMilliseconds, ReadsADecimalFraction) {
    // Digits past the third decimal are cut off, not rounded, and a second point is skipped:
    // "1.2.3" reads as 1.23. Whole seconds are clamped to the 32-bit maximum before scaling, hence
    // the 64-bit result.
    const struct {
        const char* text;
        int64_t milliseconds;
    } rows[] = {
        {"5", 5000},       {"0.1", 100},
        {"2.25", 2250},    {".5", 500},
        {"1.23456", 1234}, {"3.", 3000},
        {"1.2.3", 1230},   {"x", 0},
        {"", 0},           {"99999999999999", int64_t{2147483647} * 1000},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(parseSecondsAsMilliseconds(row.text), row.milliseconds) << row.text;
    }
}

TEST(ParseMinutesSeconds, ReadsTheLevelTimeFormat) {
    // The first digit after the colon counts as tens and only two digits are read: "1:5" is 60 +
    // 50 and "1:300" is 60 + 30. 35791394 is the last minute count whose seconds fit in 32 bits.
    const struct {
        const char* text;
        int32_t seconds;
    } rows[] = {
        {"5", 300},
        {"0:30", 30},
        {"2:05", 125},
        {"1:5", 110},
        {"1:300", 90},
        {"", 0},
        {"35791394", 2147483640},
        {"35791395", 2147483647},
        {"99999999999:59", 2147483647},
    };
    for (const auto& row : rows) EXPECT_EQ(parseMinutesSeconds(row.text), row.seconds) << row.text;
}

TEST(CopyBounded, KeepsAtMostTwelveCharacters) {
    char buffer[NameBufferSize];
    copyBounded("points01.dat", buffer);
    EXPECT_STREQ(buffer, "points01.dat");
    // Thirteen characters, one too many, so the final "t" is lost.
    copyBounded("points001.dat", buffer);
    EXPECT_STREQ(buffer, "points001.da");
    copyBounded("", buffer);
    EXPECT_STREQ(buffer, "");
}
