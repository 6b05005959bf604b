/*
 * Runs a data loader with the file's own folder as the process-wide working directory, then
 * returns to the previous one.
 */
#include "bench/shipped_data.h"

#include <cstring>

#include "engine/data/data.h"
#include "engine/text/text.h"

namespace tarn {

std::string shippedDataFile(const std::string& name) {
    return std::string(TARN_DATA_FOLDER) + "/" + name;
}

bool loadDataFileAt(const std::filesystem::path& path, void (*loader)(char*)) {
    const std::string name = path.filename().string();
    if (name.size() > NameLength) return false;
    const std::filesystem::path home = std::filesystem::current_path();
    std::error_code error;
    // A bare name has no folder to enter and loads from the current one.
    if (path.has_parent_path()) std::filesystem::current_path(path.parent_path(), error);
    if (error) return false;
    char buffer[NameBufferSize];
    copyBounded(name, buffer);
    loader(buffer);
    std::filesystem::current_path(home);
    // The loader signals an unusable file by overwriting the name in the buffer.
    return std::strcmp(buffer, CorruptFileName) != 0;
}

bool loadShippedPieceValues() {
    return loadDataFileAt(shippedDataFile(DefaultPieceFileName), loadPieceValueFile);
}

}  // namespace tarn
