// The data files shipped in the repository's data folder: the benchmarks and the tests read them
// there wherever they are started, so that their results do not depend on the working directory.
// The tools read theirs from any path the same way.
#pragma once

#include <filesystem>
#include <string>

namespace tarn {

// The path of the named file in the repository's data folder.
std::string shippedDataFile(const std::string& name);

// Runs the engine's loader for the data file on the path as the engine runs it at start-up: by
// its name, of at most 12 characters, from its folder as the working directory, which is then
// restored. Answers whether the file could be used; false too when the name is longer than the
// engine can read or the folder cannot be entered.
bool loadDataFileAt(const std::filesystem::path& path, void (*loader)(char*));

// The shipped piece-value table, loaded through loadDataFileAt; answers whether it was usable
// (otherwise the built-in values are in force).
bool loadShippedPieceValues();

}  // namespace tarn
