// The piece-value table and its loader. The file holds a format version, six base values and 384
// offsets, read as whitespace-separated whole numbers; a file that cannot be used leaves the flat
// built-in values and marks the caller's name buffer "Corrupt".
#include <cstdint>
#include <fstream>
#include <limits>

#include "engine/data/data.h"
#include "engine/text/text.h"

namespace tarn {

PieceValueTable pieceValues;

namespace {

constexpr int32_t FormatVersion = 1;
constexpr int32_t KindCount = 6;
// King, queen, bishop, knight, rook, pawn.
constexpr int32_t DefaultValues[KindCount] = {300, 900, 310, 300, 500, 100};

// The next number of the file, read as formatted integer input; false when the file ends, no
// digit follows the sign, or the value does not fit 32 bits.
bool readNumber(std::istream& in, int32_t& number) { return static_cast<bool>(in >> number); }

// Reads the whole file into the table; false at the first fault.
bool readTable(std::istream& in) {
    int32_t version = 0;
    if (!readNumber(in, version) || version != FormatVersion) return false;
    int32_t base[KindCount];
    for (int32_t& value : base) {
        if (!readNumber(in, value)) return false;
    }
    for (int32_t kind = 0; kind < KindCount; ++kind) {
        for (int32_t rank = 7; rank >= 0; --rank) {
            for (int32_t file = 0; file < 8; ++file) {
                int32_t offset = 0;
                if (!readNumber(in, offset)) return false;
                // Formed in 64 bits: a sum beyond the 32-bit range cannot be stored either.
                const int64_t entry = int64_t{base[kind]} + offset;
                if (entry < 1 || entry > std::numeric_limits<int32_t>::max()) return false;
                pieceValues.values[kind][rank][file] = static_cast<int32_t>(entry);
            }
        }
    }
    return true;
}

}  // namespace

void loadPieceValueFile(char* nameBuffer) {
    // Binary, so that every byte is read as it stands on every platform; the carriage return of a
    // CR LF line end is white space between numbers like the line feed.
    std::ifstream in(dataFilePath(nameBuffer), std::ios::binary);
    if (!readTable(in)) {
        copyBounded(CorruptFileName, nameBuffer);
        for (int32_t kind = 0; kind < KindCount; ++kind) {
            for (auto& rank : pieceValues.values[kind]) {
                for (int32_t& entry : rank) entry = DefaultValues[kind];
            }
        }
    }
    // The position's kept sums follow the new table.
    countWorth();
}

}  // namespace tarn
