// The engine options of the interface's menus: the search and the size of the full search's table.
#include "engine/front/engine_options.h"

#include <algorithm>

#include "engine/search/transposition_table.h"

namespace tarn {

namespace {

constexpr const char* FullSearchValue = "full";
constexpr const char* ClassicSearchValue = "classic";

// The Hash option was set by the interface in this run: "memory" then leaves the table alone.
bool tableSizeChosen = false;

bool isWholeNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number held to the table's range; the text must be one.
int32_t clampedMegabytes(const std::string& digits) {
    int64_t megabytes = 0;
    for (char c : digits)
        megabytes = std::min<int64_t>(megabytes * 10 + (c - '0'), LargestTableMegabytes);
    return static_cast<int32_t>(std::max<int64_t>(megabytes, SmallestTableMegabytes));
}

// The full search's table takes its new size at once, so that the next move does not pay for it.
void applyChoice() {
    if (searchChoice.kind == SearchKind::Full) sizeFullSearchTable();
}

}  // namespace

SearchKind searchKindOf(const std::string& value) {
    return toLowerAscii(value) == FullSearchValue ? SearchKind::Full : SearchKind::Classic;
}

int32_t tableMegabytesOf(const std::string& value) {
    return isWholeNumber(value) ? clampedMegabytes(value) : DefaultTableMegabytes;
}

void writeOptionFeatures() {
    const bool full = searchChoice.kind == SearchKind::Full;
    writeLine(std::string("feature option=\"") + SearchOptionName + " -combo " + (full ? "" : "*") +
              ClassicSearchValue + " /// " + (full ? "*" : "") + FullSearchValue + "\"");
    writeLine(std::string("feature option=\"") + TableOptionName + " -spin " +
              std::to_string(searchChoice.tableMegabytes) + " " +
              std::to_string(SmallestTableMegabytes) + " " + std::to_string(LargestTableMegabytes) +
              "\"");
}

bool setEngineOption(const std::string& name, const std::string& value) {
    const std::string key = toLowerAscii(name);
    if (key == toLowerAscii(SearchOptionName)) {
        const std::string choice = toLowerAscii(value);
        if (choice != FullSearchValue && choice != ClassicSearchValue) return false;
        searchChoice.kind = searchKindOf(choice);
    } else if (key == toLowerAscii(TableOptionName)) {
        if (!isWholeNumber(value)) return false;
        searchChoice.tableMegabytes = clampedMegabytes(value);
        tableSizeChosen = true;
    } else {
        return false;
    }
    applyChoice();
    return true;
}

void setOptionFromInterface(const Words& words) {
    const std::string text = joinWords(words, 1);
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) return;
    setEngineOption(trimBlanks(text.substr(0, equals)), trimBlanks(text.substr(equals + 1)));
}

void setMemory(const Words& words) {
    if (words.size() < 2 || tableSizeChosen || !isWholeNumber(words[1])) return;
    searchChoice.tableMegabytes = clampedMegabytes(words[1]);
    applyChoice();
}

void resetEngineOptions() { tableSizeChosen = false; }

}  // namespace tarn
