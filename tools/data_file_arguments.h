// What the tools' programs share in reading their arguments: a data file read from any path
// through the engine's own loader, and a number.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/data/data.h"
#include "engine/text/text.h"

namespace tarn::tools {

// Runs the engine's loader for the data file on the path: the loaders read a name of at most 12
// characters from the working directory. Answers false, saying why on standard error under the
// program's name, when the name is too long, and false when the file cannot be used.
inline bool loadDataFile(const char* program, const std::filesystem::path& path, void (*loader)(char*)) {
    const std::string name = path.filename().string();
    if (name.size() > NameLength) {
        std::cerr << program << ": the file name " << name << " is longer than " << NameLength
                  << " characters, which the engine cannot read\n";
        return false;
    }
    const std::filesystem::path home = std::filesystem::current_path();
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::current_path(path.parent_path(), error);
    if (error) return false;
    char buffer[NameBufferSize];
    copyBounded(name, buffer);
    loader(buffer);
    std::filesystem::current_path(home);
    return std::strcmp(buffer, CorruptFileName) != 0;
}

// Reads the argument after argv[index] as a number and steps past it; false when there is none
// or it is not a number.
inline bool readNumber(int& index, int argc, char** argv, double& value) {
    if (index + 1 >= argc) return false;
    char* end = nullptr;
    value = std::strtod(argv[++index], &end);
    return end != argv[index] && *end == '\0';
}

}  // namespace tarn::tools
