// What the tools' programs share in reading their arguments: a data file read from any path
// through the engine's own loader, and a number.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "bench/shipped_data.h"
#include "engine/text/text.h"

namespace tarn::tools {

// Runs the engine's loader for the data file on the path, as loadDataFileAt does. Answers false,
// saying why on standard error under the program's name, when the name is too long, and false
// when the file cannot be used.
inline bool loadDataFile(const char* program, const std::filesystem::path& path,
                         void (*loader)(char*)) {
    const std::string name = path.filename().string();
    if (name.size() > NameLength) {
        std::cerr << program << ": the file name " << name << " is longer than " << NameLength
                  << " characters, which the engine cannot read\n";
        return false;
    }
    return loadDataFileAt(path, loader);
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
