// Text operations shared by the engine and the installer. Texts are byte strings; only the space
// character counts as a blank.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace tarn {

using Words = std::vector<std::string>;

// A caller-owned file-name buffer: at most 12 characters and a terminating zero.
constexpr int NameBufferSize = 13;
constexpr int NameLength = NameBufferSize - 1;

// The next line of the stream up to its line feed or the end of the input, without the line feed
// or one carriage return directly before it; every other byte, a Ctrl-Z (0x1A) or a carriage
// return at the very end of the input too, is part of the line. Nothing is trimmed, and an empty
// line is returned like any other. Streams are opened in binary mode, so that this is the one
// place where line ends are taken apart, alike on every platform.
std::string readRawLine(std::istream& in);

// The next non-empty line of the stream, without its line end (a carriage return directly before
// the line feed is dropped too). An empty result means the input has ended or failed.
std::string readLine(std::istream& in);

// Splits a line at every blank; blanks are not merged, so two in a row give an empty word.
Words splitWords(const std::string& line);

// The words of the next line of the stream; empty at the end of input.
Words readWords(std::istream& in);

// Writes the text and a line end to standard output and flushes at once.
void writeLine(const std::string& text);

// The text without the blanks at its start and end; tabs and other white space stay.
std::string trimBlanks(const std::string& text);

// The text with A to Z turned into a to z; every other byte stays.
std::string toLowerAscii(const std::string& text);

// The value of the decimal digits of the text, skipping every other character; saturates at the
// largest 32-bit value.
int32_t parseDigits(const std::string& text);

// Seconds with an optional decimal fraction, as xboard writes the increment of "level" ("0.1",
// "2.5"), in milliseconds: the digits before the first '.' as parseDigits reads them, and the first
// three digits after it. The whole seconds saturate at the largest 32-bit value.
int64_t parseSecondsAsMilliseconds(const std::string& text);

// Minutes, or minutes:seconds as the protocol's "level" command writes them, in seconds. Only the
// first two characters after the colon count, the first as tens. Saturates at the 32-bit limits.
int32_t parseMinutesSeconds(const std::string& text);

// Copies at most 12 characters of the text into the buffer and terminates it with a zero.
void copyBounded(const std::string& text, char* buffer);

// The words from the given index on, each followed by one blank, then trimmed of blanks.
std::string joinWords(const Words& words, std::size_t start);

}  // namespace tarn
