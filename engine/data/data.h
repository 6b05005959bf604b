// The data files: the piece-value table and the opening-book tree.
#pragma once

#include <cassert>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/board/board.h"

namespace tarn {

// The data files' names when tarn.ini names no others.
constexpr const char* DefaultPieceFileName = "points01.dat";
constexpr const char* DefaultBookFileName = "open01.dat";
// What a loader writes into its caller's name buffer when the file cannot be used.
constexpr const char* CorruptFileName = "Corrupt";

// --- Where the data files are read from ----------------------------------------------------------

// The installed data folder, found from the executable's own path: for <prefix>/games/tarnplay
// (or <prefix>/bin/tarnplay) <prefix>/share/games/tarnchess, on Windows the executable's own
// folder; empty when there is no such folder (an engine run from its build tree).
std::filesystem::path installedDataFolder();

// The file to open for a data file's name (tarn.ini or a name it gives): the name itself, in the
// working directory, when that holds the file; otherwise the file of that name in the folder, when
// the folder holds it; otherwise the name itself again, which its loader then cannot use.
std::filesystem::path dataFilePath(const std::string& name, const std::filesystem::path& folder);
// The same with the installed data folder.
std::filesystem::path dataFilePath(const std::string& name);

// --- The piece values and the opening book ------------------------------------------------------

// Values by kind (King to Pawn), rank and file, drawn from White's side.
struct PieceValueTable {
    int32_t values[6][8][8] = {};
};

extern PieceValueTable pieceValues;

// Fills the table from the named file, or with the built-in defaults when the file is not valid;
// then writes "Corrupt" into the name buffer.
void loadPieceValueFile(char* nameBuffer);

// The piece's value on its square, read mirrored for Black; 0 for a captured piece.
inline int32_t pieceSquareValue(const Piece& piece) {
    assert(piece.colour == NoSide || (piece.kind < PromotedPawn && onBoard(piece.square())));
    if (piece.colour == White) return pieceValues.values[piece.kind][piece.rank][piece.file];
    if (piece.colour == Black) return pieceValues.values[piece.kind][7 - piece.rank][piece.file];
    return 0;
}

// One move of the opening book and the moves the book knows after it, in file order.
struct BookNode {
    std::string text;
    std::vector<BookNode> children;

    BookNode() = default;
    BookNode(const BookNode&) = default;
    BookNode& operator=(const BookNode&) = default;
    BookNode(BookNode&&) noexcept = default;
    BookNode& operator=(BookNode&&) noexcept = default;
    // Releases the subtree without recursion, however deep the book's indentation goes.
    ~BookNode();
};

extern BookNode bookRoot;

// Adds the named book file's lines to the tree below bookRoot; writes "Corrupt" into the name
// buffer when the file cannot be used.
void loadOpeningBook(char* nameBuffer);

}  // namespace tarn
