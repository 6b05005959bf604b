// The evaluation's weights file: a format version, then every block of weights twice, for the
// middlegame and for the endgame, each after a comment line that names it. It is read strictly:
// the first fault refuses the whole file and names its line, and the weights stay as they were.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data/data.h"
#include "engine/evaluation/evaluation.h"

namespace tarn {

namespace {

constexpr int32_t FormatVersion = 1;
constexpr int32_t LargestWeight = 9999;

// A run of weights under one comment line: the piece squares have one per kind, every other
// block of the evaluation is one section.
struct Section {
    std::string name;
    int32_t first;
    int32_t count;
    int32_t perLine;
    const char* description;
};

const char* const PhaseNames[2] = {"middlegame", "endgame"};

const std::vector<Section>& sections() {
    static const std::vector<Section> list = [] {
        std::vector<Section> all;
        const char* const kindNames[6] = {"king", "queen", "bishop", "knight", "rook", "pawn"};
        const char* const descriptions[WeightBlockCount] = {
            "king queen bishop knight rook pawn",
            "rank 8 first, files a to h, as White sees them",
            "by rank 1 to 8",
            "by rank 1 to 8, nothing in front of the pawn",
            "by rank 1 to 8, per square from the own king to the square in front",
            "by rank 1 to 8, per square from the other king to the square in front",
            "doubled isolated backward protected",
            "by squares to go to, 0 to 8",
            "by squares to go to, 0 to 13",
            "by squares to go to, 0 to 14",
            "by squares to go to, 0 to 27",
            "per attacked square, by kind: king queen bishop knight rook pawn",
            "by the number of attacking pieces, 0 to 7",
            "per file at the king: own pawn one, two, three ranks ahead, none",
            "bishop pair, rook on an open file, rook on a half-open file, side to move",
            "per piece an enemy pawn attacks, by kind: king queen bishop knight rook pawn",
        };
        for (int32_t block = 0; block < WeightBlockCount; ++block) {
            const WeightBlockShape& shape = WeightBlocks[block];
            if (block == SquareBlock) {
                for (int32_t kind = 0; kind < 6; ++kind)
                    all.push_back({std::string(kindNames[kind]) + " squares",
                                   shape.offset + kind * 64, 64, 8, descriptions[block]});
            } else {
                all.push_back(
                    {shape.name, shape.offset, shape.count, shape.perLine, descriptions[block]});
            }
        }
        return all;
    }();
    return list;
}

// The entry of the pair that a section's number stands for. The piece squares are written rank
// 8 first, as a board seen from White; they are held rank 1 first.
int32_t& entryOf(EvaluationWeights& weights, const Section& section, int32_t phase,
                 int32_t number) {
    int32_t index = section.first + number;
    if (section.count == 64) index = section.first + (7 - number / 8) * 8 + number % 8;
    WeightPair& pair = weights.pairs[index];
    return phase == 0 ? pair.middlegame : pair.endgame;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isEmptyLine(const std::string& line) {
    for (const char c : line)
        if (!isBlank(c)) return false;
    return true;
}

// A whole number: an optional sign and decimal digits, no more than LargestWeight in size.
bool readWhole(const std::string& token, int32_t& value) {
    size_t start = token[0] == '-' || token[0] == '+' ? 1 : 0;
    if (start == token.size() || token.size() - start > 4) return false;
    for (size_t i = start; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9') return false;
    value = std::atoi(token.c_str());
    return std::abs(value) <= LargestWeight;
}

std::string lineLabel(int32_t lineNumber) { return "line " + std::to_string(lineNumber) + ": "; }

// The comment line of a section: "# NAME PHASE", then nothing or ":" and any text.
bool isCommentOf(const std::string& line, const std::string& heading) {
    if (line.compare(0, heading.size(), heading) != 0) return false;
    return line.size() == heading.size() || line[heading.size()] == ':';
}

}  // namespace

bool readWeights(std::istream& in, EvaluationWeights& weights, std::string& reason) {
    EvaluationWeights read = weights;
    const std::vector<Section>& all = sections();
    const int32_t blocks = 2 * static_cast<int32_t>(all.size());
    // Block b is section b / 2 for the phase b % 2. `begun` blocks have had their comment line;
    // the last of them has `filled` of its numbers.
    auto sectionOf = [&](int32_t block) -> const Section& { return all[block / 2]; };
    auto blockName = [&](int32_t block) {
        return sectionOf(block).name + " " + PhaseNames[block % 2];
    };
    bool versionRead = false;
    int32_t begun = 0, filled = 0, lineNumber = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (isEmptyLine(line)) continue;
        const std::string label = lineLabel(lineNumber);
        if (!versionRead) {
            int32_t version = 0;
            if (!readWhole(line, version) || version != FormatVersion) {
                reason = label + "the first line is not the format version " +
                         std::to_string(FormatVersion);
                return false;
            }
            versionRead = true;
            continue;
        }
        if (line[0] == '#') {
            if (begun > 0 && filled < sectionOf(begun - 1).count) {
                reason = label + "'" + blockName(begun - 1) + "' ends after " +
                         std::to_string(filled) + " of its " +
                         std::to_string(sectionOf(begun - 1).count) + " numbers";
                return false;
            }
            if (begun == blocks) {
                reason = label + "text after the last block";
                return false;
            }
            if (!isCommentOf(line, "# " + blockName(begun))) {
                reason = label + "expected the comment line '# " + blockName(begun) + "'";
                return false;
            }
            ++begun;
            filled = 0;
            continue;
        }
        if (begun == 0) {
            reason = label + "numbers before the comment line '# " + blockName(0) + "'";
            return false;
        }
        const Section& section = sectionOf(begun - 1);
        size_t at = 0;
        while (at < line.size()) {
            while (at < line.size() && isBlank(line[at])) ++at;
            if (at == line.size()) break;
            size_t end = at;
            while (end < line.size() && !isBlank(line[end])) ++end;
            const std::string token = line.substr(at, end - at);
            at = end;
            int32_t value = 0;
            if (!readWhole(token, value)) {
                reason = label + "'" + token + "' is not a whole number from -" +
                         std::to_string(LargestWeight) + " to " + std::to_string(LargestWeight);
                return false;
            }
            if (filled == section.count) {
                reason = label + "'" + blockName(begun - 1) + "' holds only " +
                         std::to_string(section.count) + " numbers";
                return false;
            }
            entryOf(read, section, (begun - 1) % 2, filled++) = value;
        }
    }
    if (!versionRead) {
        reason = "the file is empty";
        return false;
    }
    if (begun > 0 && filled < sectionOf(begun - 1).count) {
        reason = "the file ends after " + std::to_string(filled) + " of the " +
                 std::to_string(sectionOf(begun - 1).count) + " numbers of '" +
                 blockName(begun - 1) + "'";
        return false;
    }
    if (begun < blocks) {
        reason = "the file ends before '" + blockName(begun) + "'";
        return false;
    }
    weights = read;
    return true;
}

void writeWeights(std::ostream& out, const EvaluationWeights& weights) {
    EvaluationWeights copy = weights;
    out << FormatVersion << '\n';
    for (const Section& section : sections()) {
        for (int32_t phase = 0; phase < 2; ++phase) {
            out << "# " << section.name << ' ' << PhaseNames[phase] << ": " << section.description
                << '\n';
            for (int32_t number = 0; number < section.count; ++number) {
                const int32_t value = entryOf(copy, section, phase, number);
                const bool lineEnd =
                    (number + 1) % section.perLine == 0 || number + 1 == section.count;
                out << value << (lineEnd ? '\n' : ' ');
            }
        }
    }
}

WeightsLoad loadWeightsFile(const char* name, std::string& reason) {
    evaluationWeights = BuiltInWeights;
    // Binary, so that every byte is read as it stands on every platform; a carriage return before
    // the line feed is taken off each line.
    std::ifstream in(dataFilePath(name), std::ios::binary);
    if (!in) return WeightsLoad::Missing;
    return readWeights(in, evaluationWeights, reason) ? WeightsLoad::Loaded : WeightsLoad::Refused;
}

}  // namespace tarn
