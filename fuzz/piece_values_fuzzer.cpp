// The piece-value loader on arbitrary file contents. Whatever the file holds, every entry of the
// table is at least 1 afterwards; a rejected file leaves exactly the defaults and marks the name
// buffer "Corrupt", an accepted one leaves the name alone.
#include <cstring>
#include <memory>

#include "engine/data/data.h"
#include "engine/text/text.h"
#include "fuzz/fuzz_support.h"

using namespace tarn;

namespace {

constexpr const char* FileName = "values.dat";
constexpr int32_t Defaults[6] = {300, 900, 310, 300, 500, 100};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterScratchFolder("tarn-piece-values");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::writeFile(FileName, fuzz::asText(data, size));
    const auto name = std::make_unique<char[]>(NameBufferSize);
    copyBounded(FileName, name.get());
    pieceValues = PieceValueTable{};
    loadPieceValueFile(name.get());

    const bool corrupt = std::strcmp(name.get(), CorruptFileName) == 0;
    fuzz::require(corrupt || std::strcmp(name.get(), FileName) == 0, "the name buffer changed");
    for (int32_t kind = 0; kind < 6; ++kind) {
        for (const auto& rank : pieceValues.values[kind]) {
            for (int32_t entry : rank) {
                fuzz::require(entry >= 1, "an entry below 1");
                fuzz::require(!corrupt || entry == Defaults[kind], "a rejected file left a value");
            }
        }
    }
    return 0;
}
