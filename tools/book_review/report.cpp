// The review's findings as text: one line each, with its move path as a game score.
#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>

#include "tools/book_review/book_review.h"

namespace tarn {

namespace {

// Forced mates score about 1000 or more, or their reciprocal; no balance of material comes near.
constexpr float MateScore = 900;

// The limits mirror each other because a score is a ratio: 900 and above reads as a mate for the
// mover, 1/900 (about 0.0011) and below as a mate against it. Everything between is printed to
// three decimals, so balance is "1.000".
std::string scoreText(float score) {
    if (score >= MateScore) return "mates";
    if (score <= 1 / MateScore) return "is mated";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(score));
    return text;
}

const char* sideName(Side side) { return side == White ? "White" : "Black"; }

// The kinds in the order of the counts, each with the first word of its lines.
constexpr struct {
    FindingKind kind;
    const char* label;
} Kinds[] = {
    {FindingKind::Worse, "worse"},       {FindingKind::Low, "low"},
    {FindingKind::Short, "short"},       {FindingKind::Refused, "refused"},
    {FindingKind::Misspelt, "misspelt"}, {FindingKind::Unreachable, "unreachable"},
};

// A kind without an entry in the table gets an empty label, so its report line starts with blanks
// and the closing counts leave it out. A new kind needs an entry there.
const char* label(FindingKind kind) {
    for (const auto& entry : Kinds)
        if (entry.kind == kind) return entry.label;
    return "";
}

}  // namespace

std::string gameScore(const std::vector<std::string>& line) {
    std::string text;
    for (size_t ply = 0; ply < line.size(); ++ply) {
        if (ply > 0) text += ' ';
        // Even indexes are White's moves and open a new number: index 0 gives "1. ", index 2 gives
        // "2. ". The texts "d4", "Nf6" and an empty one become "1. d4 Nf6 2. (empty)".
        if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
        text += line[ply].empty() ? "(empty)" : line[ply];
    }
    return text;
}

std::string describeFinding(const BookFinding& finding, const ReviewSettings& settings) {
    std::string text = label(finding.kind);
    // Pads the label so that the game scores line up. The longest label, "unreachable", has 11
    // letters and keeps one blank; resize would cut a label of more than 12.
    text.resize(12, ' ');
    text += gameScore(finding.line) + ": ";
    const std::string mover = sideName(finding.mover);
    switch (finding.kind) {
        case FindingKind::Worse:
        case FindingKind::Low:
            for (size_t i = 0; i < finding.verdicts.size(); ++i) {
                const Verdict& verdict = finding.verdicts[i];
                // The first verdict names the mover but not its depth, which the closing line of
                // the report gives; later verdicts state theirs.
                text += i == 0 ? mover + " " : "; at depth " + std::to_string(verdict.depth) + " ";
                text += scoreText(verdict.score) + " after it, " + scoreText(verdict.bestScore) +
                        " after " + verdict.best;
                char loss[32];
                // The loss is relative to the best move's score: 0.787 against 0.976 is 1 - 0.806,
                // or 19.4% less. A low move that matches the best one shows 0.0%.
                std::snprintf(loss, sizeof loss, " (%.1f%% less)",
                              100.0 * (1.0 - static_cast<double>(verdict.score) /
                                                 static_cast<double>(verdict.bestScore)));
                text += loss;
            }
            return text;
        case FindingKind::Short:
            // The line includes the move just played, so its size is the ply of that last move.
            return text + "ends at ply " + std::to_string(finding.line.size()) + ", before ply " +
                   std::to_string(settings.shortBefore);
        case FindingKind::Refused: return text + "not played: " + finding.detail;
        case FindingKind::Misspelt:
            return text + "the engine writes " + finding.detail + ", so no game follows this line";
        case FindingKind::Unreachable:
            return text + "an empty placeholder, so no game follows the lines below it";
    }
    return text;
}

void writeReport(std::ostream& out, const ReviewSummary& summary, const ReviewSettings& settings) {
    for (const BookFinding& finding : summary.findings)
        out << describeFinding(finding, settings) << '\n';
    out << summary.moves << " moves judged in " << summary.positions << " positions at depth "
        << settings.depth << ":";
    // Rescans the findings once for each kind, so a kind with no findings is still listed, with 0.
    for (size_t i = 0; i < std::size(Kinds); ++i) {
        int32_t count = 0;
        for (const BookFinding& finding : summary.findings) count += finding.kind == Kinds[i].kind;
        out << (i ? ", " : " ") << count << ' ' << Kinds[i].label;
    }
    out << '\n';
}

}  // namespace tarn
