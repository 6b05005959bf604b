// Reading and writing whole lines.
#include "engine/text/text.h"

#include <iostream>

namespace tarn {

// Builds line reading in layers: readRawLine takes bytes up to a line end, readLine repeats it
// past empty lines, and readWords splits the result.
std::string readRawLine(std::istream& in) {
    std::string line;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line.push_back(static_cast<char>(c));
    }
    return line;
}

std::string readLine(std::istream& in) {
    // Reading the end of input clears good(), which ends the loop; a last line without a line feed
    // is still returned.
    std::string line = readRawLine(in);
    while (line.empty() && in.good()) line = readRawLine(in);
    return line;
}

Words splitWords(const std::string& line) {
    Words words;
    std::string word;
    for (char c : line) {
        if (c == ' ') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    // A trailing blank has already stored the last word, so "a " gives one word, not two.
    if (!line.empty() && line.back() != ' ') words.push_back(word);
    return words;
}

Words readWords(std::istream& in) { return splitWords(readLine(in)); }

void writeLine(const std::string& text) {
    std::cout << text << '\n';
    std::cout.flush();
}

}  // namespace tarn
