// The source file of the engine's built-in weights, written from the fitted numbers so that the
// built-ins and the shipped file stay the same numbers.
#include <ostream>
#include <string>

#include "tools/tuner/weights_tuner.h"

namespace tarn {

void writeBuiltInWeightsSource(std::ostream& out, const EvaluationWeights& weights) {
    // In kind order, since the kind's index also picks its 64 entries in the square block.
    const char* const kindNames[6] = {"king", "queen", "bishop", "knight", "rook", "pawn"};
    out << "// The evaluation's built-in weights, the same numbers as the shipped eval01.dat: for "
           "every term\n"
           "// its middlegame and its endgame value, block by block in the file's order. Written "
           "by tarntune.\n"
           "#include \"engine/evaluation/evaluation.h\"\n\n"
           "namespace tarn {\n\n"
           "// clang-format off\n"
           "const EvaluationWeights BuiltInWeights = {{\n";
    // `first` is an index into all the weight pairs, not into the block. Ten pairs at 7 per line
    // give lines of 7 and 3, the last one closed by the `i + 1 == count` test.
    auto writeRun = [&](const std::string& name, int32_t first, int32_t count, int32_t perLine) {
        out << "    // " << name << '\n';
        for (int32_t i = 0; i < count; ++i) {
            const WeightPair& pair = weights.pairs[first + i];
            out << (i % perLine == 0 ? "    " : " ") << '{' << pair.middlegame << ", "
                << pair.endgame << "},";
            if ((i + 1) % perLine == 0 || i + 1 == count) out << '\n';
        }
    };
    for (int32_t block = 0; block < WeightBlockCount; ++block) {
        const WeightBlockShape& shape = WeightBlocks[block];
        // The square block is split into one run per kind, with 8 pairs to a line so that each
        // line is one rank of the board.
        if (block == SquareBlock) {
            for (int32_t kind = 0; kind < 6; ++kind)
                writeRun(std::string(kindNames[kind]) + " squares, rank 1 first",
                         shape.offset + kind * 64, 64, 8);
        } else {
            // Blocks laid out with more than 8 pairs to a line are broken after 7 instead.
            writeRun(shape.name, shape.offset, shape.count, shape.perLine > 8 ? 7 : shape.perLine);
        }
    }
    // Closes the array and the struct around it, opened by the double brace above.
    out << "}};\n"
           "// clang-format on\n\n"
           "}  // namespace tarn\n";
}

}  // namespace tarn
