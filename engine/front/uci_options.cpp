// The engine's UCI options: Hash, the full search's table in MiB, and Search, the classic or the
// full search, which the xboard protocol's options set the same way (engine_options.h); and
// OwnBook, the engine's own opening book. tarn.ini gives the first two their defaults; an option
// the interface sets holds for the rest of the run.
#include <string>

#include "engine/front/engine_options.h"
#include "engine/front/uci.h"
#include "engine/search/search.h"
#include "engine/search/transposition_table.h"

namespace tarn {

UciSettings uciSettings;

namespace {

constexpr const char* ClassicValue = "classic";
constexpr const char* FullValue = "full";

// The name and the value of a "setoption" line, each its words joined by single blanks; a name
// may hold blanks, a value too.
struct OptionSetting {
    std::string name;
    std::string value;
};

OptionSetting readOptionSetting(const Words& words) {
    OptionSetting setting;
    std::string* part = nullptr;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "name" && part == nullptr) {
            part = &setting.name;
        } else if (words[i] == "value" && part == &setting.name) {
            part = &setting.value;
        } else if (part) {
            if (!part->empty()) *part += ' ';
            *part += words[i];
        }
    }
    return setting;
}

void setOwnBook(const std::string& value) {
    const std::string on = toLowerAscii(value);
    if (on == "true") uciSettings.ownBook = true;
    if (on == "false") uciSettings.ownBook = false;
}

constexpr const char* OwnBookOptionName = "OwnBook";

}  // namespace

void writeUciOptions() {
    writeLine(std::string("option name ") + TableOptionName + " type spin default " +
              std::to_string(searchChoice.tableMegabytes) + " min " +
              std::to_string(SmallestTableMegabytes) + " max " +
              std::to_string(LargestTableMegabytes));
    writeLine(std::string("option name ") + SearchOptionName + " type combo default " +
              (searchChoice.kind == SearchKind::Full ? FullValue : ClassicValue) + " var " +
              ClassicValue + " var " + FullValue);
    writeLine(std::string("option name ") + OwnBookOptionName + " type check default " +
              (uciSettings.ownBook ? "true" : "false"));
}

void setUciOption(const Words& words) {
    const OptionSetting setting = readOptionSetting(words);
    if (toLowerAscii(setting.name) == toLowerAscii(OwnBookOptionName)) {
        setOwnBook(setting.value);
    } else {
        // Hash and Search are the engine options that the xboard protocol has too.
        setEngineOption(setting.name, setting.value);
    }
}

}  // namespace tarn
