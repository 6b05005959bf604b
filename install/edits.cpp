// The two edits: marking tarn.ini installed and inserting the engine into WinBoard's lists.
#include "engine/text/text.h"
#include "install/installer.h"

#include <utility>

namespace tarn::installer {

namespace {

// The list prefix the line begins with (same letter case, from its first character), or an empty
// view when it begins with neither.
std::string_view listPrefixOf(const std::string& line) {
    for (std::string_view prefix : {FirstListPrefix, SecondListPrefix}) {
        if (line.starts_with(prefix)) return prefix;
    }
    return {};
}

}  // namespace

SettingsUpdate updateInstalledFlag(const Lines& settings) {
    SettingsUpdate update;
    bool recorded = false;  // some "installed" setting holds a value this run reads or rewrites
    for (const std::string& read : settings) {
        // Empty lines and section lines ("[" first) never have the key "installed", so like every
        // other line they are only trimmed.
        std::string line = trimBlanks(read);
        const std::size_t equals = line.find('=');
        const bool hasValue = equals != std::string::npos && equals + 1 < line.size();
        if (hasValue && toLowerAscii(trimBlanks(line.substr(0, equals))) == InstalledKey) {
            recorded = true;
            if (toLowerAscii(trimBlanks(line.substr(equals + 1))) == InstalledValue) {
                update.installationDue = false;
            } else {
                line = InstalledLine;
            }
        }
        update.lines.push_back(std::move(line));
    }
    if (!recorded) update.lines.emplace_back(InstalledLine);
    return update;
}

bool holdsProgramList(const Lines& winboard) {
    for (const std::string& line : winboard) {
        if (!listPrefixOf(line).empty()) return true;
    }
    return false;
}

Lines insertIntoProgramLists(const Lines& winboard) {
    const std::string quotedName = '"' + std::string(EngineName) + '"';
    Lines edited;
    for (const std::string& line : winboard) {
        const std::string_view prefix = listPrefixOf(line);
        if (prefix.empty()) {
            edited.push_back(line);
            continue;
        }
        edited.push_back(std::string(prefix) + quotedName);
        edited.push_back(line.substr(prefix.size()));
    }
    return edited;
}

}  // namespace tarn::installer
