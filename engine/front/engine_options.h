// The settings an interface may change from its menus: the choice of search and the size of the
// full search's table. They are declared to the interface as option features, set by "option
// NAME=VALUE" and, for the table, "memory N"; tarn.ini's "search" and "hash" lines give their
// values at start, and a value the interface sets holds for the rest of the run.
#pragma once

#include <cstdint>
#include <string>

#include "engine/search/search.h"
#include "engine/text/text.h"

namespace tarn {

// The names of the two options, as the interface shows them.
constexpr const char* SearchOptionName = "Search";
constexpr const char* TableOptionName = "Hash";

// The option features that follow the fixed feature lines, each with the value now in force:
// feature option="Search -combo *classic /// full" and feature option="Hash -spin 16 1 1024".
void writeOptionFeatures();

// Sets the named option (its name in any letter case) from the text of its value: "full" or
// "classic" (in any letter case) for Search, a whole number of MiB for Hash, held to the table's
// range. Answers false, changing nothing, for an unknown name or a value that is none of these.
bool setEngineOption(const std::string& name, const std::string& value);

// "option NAME=VALUE": the name may hold blanks; everything after the first "=" is the value.
// Anything else is passed over.
void setOptionFromInterface(const Words& words);

// "memory N": the table gets N MiB, held to its range, unless the Hash option was set in this run,
// which wins (xboard sends its own default size before every game).
void setMemory(const Words& words);

// The value texts as tarn.ini reads them: "full" in any letter case chooses the full search and
// every other value the classic one; a whole number of MiB held to the table's range, any other
// text the default size.
SearchKind searchKindOf(const std::string& value);
int32_t tableMegabytesOf(const std::string& value);

// Start-up: no option has been set by the interface yet.
void resetEngineOptions();

}  // namespace tarn
