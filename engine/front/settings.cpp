// The settings file tarn.ini: key=value lines, read once at start-up for the names of the two data
// files and the choice of search. Sections, unknown keys and lines without a value are passed over
// without a word.
#include <algorithm>
#include <fstream>

#include "engine/front/front.h"
#include "engine/search/search.h"

namespace tarn {

namespace {

constexpr const char* SettingsFileName = "tarn.ini";
constexpr const char* BookFileKey = "opengamedata";
constexpr const char* PieceFileKey = "midgamedata";
constexpr const char* SearchKey = "search";
constexpr const char* FullSearchValue = "full";
constexpr const char* TableSizeKey = "hash";

// "full", in any letter case, chooses the full search; every other value the classic one.
SearchKind searchKindOf(const std::string& value) {
    return toLowerAscii(value) == FullSearchValue ? SearchKind::Full : SearchKind::Classic;
}

// A whole number of MiB, clamped to the table's range; any other text gives the default.
int32_t tableMegabytesOf(const std::string& value) {
    if (value.empty() ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return DefaultTableMegabytes;
    }
    int64_t megabytes = 0;
    for (char c : value)
        megabytes = std::min<int64_t>(megabytes * 10 + (c - '0'), LargestTableMegabytes);
    return static_cast<int32_t>(std::max<int64_t>(megabytes, SmallestTableMegabytes));
}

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
    std::ifstream in(SettingsFileName, std::ios::binary);
    if (!in) return;
    readSettings(in, pieceName, bookName);
}

}  // namespace tarn
