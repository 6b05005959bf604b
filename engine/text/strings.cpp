// Trimming, lower-casing, bounded copies and joining of words.
#include "engine/text/text.h"

namespace tarn {

// Works on bytes alone, independent of any locale; joinWords relies on trimBlanks to drop its last
// blank.
std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string toLowerAscii(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return lower;
}

void copyBounded(const std::string& text, char* buffer) {
    // The buffer needs NameBufferSize bytes, since a text of 12 or more characters puts the zero
    // at index 12.
    const std::size_t length = text.size() < NameLength ? text.size() : NameLength;
    text.copy(buffer, length);
    buffer[length] = '\0';
}

std::string joinWords(const Words& words, std::size_t start) {
    std::string line;
    // A start past the end gives an empty text; an empty word between others leaves two blanks in
    // a row.
    for (std::size_t i = start; i < words.size(); ++i) {
        line += words[i];
        line += ' ';
    }
    return trimBlanks(line);
}

}  // namespace tarn
