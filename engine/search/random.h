// The pseudo-random generator shared by the book choice and the classic search's tie-break.
#pragma once

#include <cstdint>

namespace tarn {

void seedRandom(uint32_t seed);
int32_t randomNumber();

}  // namespace tarn
