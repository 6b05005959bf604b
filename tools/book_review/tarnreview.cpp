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
#include "tools/data_file_arguments.h"

using namespace tarn;

namespace {

constexpr const char* Usage =
    "usage: tarnreview [--table FILE] [--depth N] [--worse FRACTION] [--low RATIO] [--short PLY] "
    "[BOOK]";

}  // namespace

int main(int argc, char** argv) {
    std::string tablePath = std::string("data/") + DefaultPieceFileName;
    std::string bookPath = std::string("data/") + DefaultBookFileName;
    ReviewSettings settings;
    bool bookGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        double number = 0;
        if (argument == "--table" && i + 1 < argc)
            tablePath = argv[++i];
        else if (argument == "--depth" && tools::readNumber(i, argc, argv, number) && number >= 1)
            settings.depth = static_cast<int32_t>(number);
        else if (argument == "--worse" && tools::readNumber(i, argc, argv, number) && number >= 0)
            settings.worseBy = number;
        else if (argument == "--low" && tools::readNumber(i, argc, argv, number))
            settings.lowBelow = number;
        else if (argument == "--short" && tools::readNumber(i, argc, argv, number))
            settings.shortBefore = static_cast<int32_t>(number);
        else if (!argument.empty() && argument[0] != '-' && !bookGiven) {
            bookPath = argument;
            bookGiven = true;
        } else {
            std::cerr << Usage << '\n';
            return 2;
        }
    }

    initFixedTables();
    if (!tools::loadDataFile("tarnreview", tablePath, loadPieceValueFile)) {
        std::cerr << "tarnreview: " << tablePath << " is not a valid piece-value file\n";
        return 2;
    }
    if (!tools::loadDataFile("tarnreview", bookPath, loadOpeningBook)) {
        std::cerr << "tarnreview: " << bookPath << " is not a valid opening book\n";
        return 2;
    }
    const ReviewSummary summary = reviewBook(bookRoot, settings, &std::cerr);
    writeReport(std::cout, summary, settings);
    return summary.findings.empty() ? 0 : 1;
}
