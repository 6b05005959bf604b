// The pseudo-random generator of the run: one fixed algorithm, so a seeded test gives the same
// numbers on every platform.
#include <random>

#include "engine/search/random.h"

namespace tarn {

namespace {

std::mt19937 generator;

}  // namespace

void seedRandom(uint32_t seed) { generator.seed(seed); }

int32_t randomNumber() { return static_cast<int32_t>(generator() & 0x7fffffff); }

}  // namespace tarn
