// The settings file tarn.ini: key=value lines, read once at start-up for the names of the two data
// files and the choice of search. Sections, unknown keys and lines without a value are passed over
// without a word.
#include <fstream>

#include "engine/data/data.h"
#include "engine/front/engine_options.h"
#include "engine/front/front.h"
#include "engine/search/search.h"

namespace tarn {

namespace {

constexpr const char* SettingsFileName = "tarn.ini";
constexpr const char* BookFileKey = "opengamedata";
constexpr const char* PieceFileKey = "midgamedata";
constexpr const char* SearchKey = "search";
constexpr const char* TableSizeKey = "hash";

}  // namespace

void readSettings(std::istream& in, char* pieceName, char* bookName) {
    // readLine skips empty lines, so an empty result is the end of the input.
    for (std::string line = readLine(in); !line.empty(); line = readLine(in)) {
        line = trimBlanks(line);
        if (line.empty() || line[0] == '[') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals + 1 == line.size()) continue;
        const std::string key = toLowerAscii(trimBlanks(line.substr(0, equals)));
        const std::string value = trimBlanks(line.substr(equals + 1));
        if (key == BookFileKey) copyBounded(value, bookName);
        if (key == PieceFileKey) copyBounded(value, pieceName);
        if (key == SearchKey) searchChoice.kind = searchKindOf(value);
        if (key == TableSizeKey) searchChoice.tableMegabytes = tableMegabytesOf(value);
    }
}

void readSettingsFile(char* pieceName, char* bookName) {
    std::ifstream in(dataFilePath(SettingsFileName), std::ios::binary);
    if (!in) return;
    readSettings(in, pieceName, bookName);
}

}  // namespace tarn
