// The data files shipped in the repository's data folder: the benchmarks and the tests read them
// there wherever they are started, so that their results do not depend on the working directory.
#pragma once

#include <string>

namespace tarn {

// The path of the named file in the repository's data folder.
std::string shippedDataFile(const std::string& name);

}  // namespace tarn
