// PLACEHOLDER: replaced by the move writer.
#include "engine/notation/notation.h"

namespace tarn {

std::string squareName(int32_t rank, int32_t file) {
    return {static_cast<char>('a' + file), static_cast<char>('1' + rank)};
}

std::string writeMove(Side) { return ""; }

}  // namespace tarn
