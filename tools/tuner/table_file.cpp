// Writing a fitted table in the piece-value file's layout: the version, the six base values, then
// per kind eight rows of eight offsets, rank 8 first and file a on the left.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "tools/tuner/tuner.h"

namespace tarn {

void writeTableFile(std::ostream& out, const TableValues& table) {
    int32_t base[6];
    for (int32_t kind = 0; kind < 6; ++kind)
        base[kind] = static_cast<int32_t>(std::lround(table.base[kind]));
    out << "1\n";
    for (int32_t kind = 0; kind < 6; ++kind) out << (kind ? " " : "") << base[kind];
    out << '\n';
    for (int32_t kind = 0; kind < 6; ++kind)
        for (int32_t row = 7; row >= 0; --row) {
            for (int32_t file = 0; file < 8; ++file) {
                const int32_t entry = std::max<int32_t>(
                    1, static_cast<int32_t>(std::lround(table.entry(kind * 64 + row * 8 + file))));
                out << (file ? " " : "") << std::setw(4) << entry - base[kind];
            }
            out << '\n';
        }
}

}  // namespace tarn
