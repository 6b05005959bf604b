// tarnreview: judges every move of an opening book with the engine's own fixed-depth search and
// lists the moves that leave their side clearly worse and the lines that end too early.
//
//   tarnreview [--table FILE] [--depth N] [--worse FRACTION] [--low RATIO] [--short PLY] [BOOK]
//
// BOOK defaults to data/open01.dat and the table to data/points01.dat. Exits with 0 when nothing
// was found, 1 when something was, 2 when it could not run.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/board/board.h"
#include "engine/data/data.h"
#include "engine/text/text.h"
#include "tools/book_review/book_review.h"

using namespace tarn;

namespace {

constexpr const char* Usage =
    "usage: tarnreview [--table FILE] [--depth N] [--worse FRACTION] [--low RATIO] [--short PLY] [BOOK]";

// Runs the engine's loader for a data file on the path: the loaders read a name of at most 12
// characters from the working directory. Answers false when the file cannot be used.
bool loadDataFile(const std::filesystem::path& path, void (*loader)(char*)) {
    const std::string name = path.filename().string();
    if (name.size() > NameLength) {
        std::cerr << "tarnreview: the file name " << name << " is longer than " << NameLength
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

bool readNumber(int& index, int argc, char** argv, double& value) {
    if (index + 1 >= argc) return false;
    char* end = nullptr;
    value = std::strtod(argv[++index], &end);
    return end != argv[index] && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    std::string tablePath = "data/points01.dat", bookPath = "data/open01.dat";
    ReviewSettings settings;
    bool bookGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        double number = 0;
        if (argument == "--table" && i + 1 < argc) tablePath = argv[++i];
        else if (argument == "--depth" && readNumber(i, argc, argv, number) && number >= 1) settings.depth = static_cast<int32_t>(number);
        else if (argument == "--worse" && readNumber(i, argc, argv, number) && number >= 0) settings.worseBy = number;
        else if (argument == "--low" && readNumber(i, argc, argv, number)) settings.lowBelow = number;
        else if (argument == "--short" && readNumber(i, argc, argv, number)) settings.shortBefore = static_cast<int32_t>(number);
        else if (!argument.empty() && argument[0] != '-' && !bookGiven) {
            bookPath = argument;
            bookGiven = true;
        } else {
            std::cerr << Usage << '\n';
            return 2;
        }
    }

    initFixedTables();
    if (!loadDataFile(tablePath, loadPieceValueFile)) {
        std::cerr << "tarnreview: " << tablePath << " is not a valid piece-value file\n";
        return 2;
    }
    if (!loadDataFile(bookPath, loadOpeningBook)) {
        std::cerr << "tarnreview: " << bookPath << " is not a valid opening book\n";
        return 2;
    }
    const ReviewSummary summary = reviewBook(bookRoot, settings, &std::cerr);
    writeReport(std::cout, summary, settings);
    return summary.findings.empty() ? 0 : 1;
}
