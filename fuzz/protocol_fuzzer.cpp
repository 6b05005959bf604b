// The protocol front end in-process: the input is a session of lines for the main loop, which
// runs them pass by pass exactly as in the program, with the shipped data files loaded, once with
// the classic search and once with the full search (a table of 1 MiB, emptied before each
// session, and a bound on its nodes). Between passes the thinking budget is kept tiny (a fixed
// depth of at most 2, or a deadline reached at once), and after every pass the engine's
// invariants are checked. At the end every line the engine wrote must be one of the protocol's.
// A session that opens with "uci" is left to the UCI target.
#include <algorithm>
#include <sstream>

#include "bench/shipped_data.h"
#include "engine/front/front.h"
#include "engine/front/uci.h"
#include "engine/search/search.h"
#include "engine/text/protocol_texts.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/engine_invariants.h"

using namespace tarn;

namespace {

// The engine's records as start-up leaves them, restored before every input.
struct StartState {
    GameState game;
    int32_t bookPlyLimit;
    std::string setupText;
    LoopState loop;
};

StartState& startState() {
    static StartState state;
    return state;
}

// The full search's bound: enough for a depth-2 search of any ordinary position.
constexpr uint64_t FullSearchNodeLimit = 20000;

void restoreStartState(SearchKind search) {
    const StartState& start = startState();
    game = start.game;
    bookPlyLimit = start.bookPlyLimit;
    playedMoves.clear();
    setupText = start.setupText;
    loopState = start.loop;
    switchLoneKingModeOff();
    bestMove = BestMove{};
    resetTimeControl();
    seedRandom(1);
    searchChoice = SearchChoice{search, SmallestTableMegabytes, FullSearchNodeLimit};
    if (search == SearchKind::Full) {
        sizeFullSearchTable();
        clearFullSearch();
    }
}

void keepThinkingTiny() {
    for (ThinkingBudget& budget : thinkingBudgets) {
        budget.searchDepth = std::min(budget.searchDepth, 2);
        budget.moveTime = 0;
    }
    // An analysis ends only on a line or at its depth: the input's lines are all there at once.
    analysisDepthLimit = 2;
}

bool startsWith(const std::string& line, std::string_view prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

bool isSquare(std::string_view text) {
    return text.size() == 2 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8';
}

// The engine's own algebraic notation: castling, or piece letter, origin hints, capture mark,
// destination and promotion; then a check or mate mark.
bool isMoveText(std::string_view text) {
    if (!text.empty() && (text.back() == '+' || text.back() == '#')) text.remove_suffix(1);
    if (text == "O-O" || text == "O-O-O") return true;
    if (text.size() >= 4 && text[text.size() - 2] == '=') {
        if (std::string_view("QBNR").find(text.back()) == std::string_view::npos) return false;
        text.remove_suffix(2);
    }
    if (text.size() < 2 || !isSquare(text.substr(text.size() - 2))) return false;
    text.remove_suffix(2);
    if (!text.empty() && std::string_view("KQBNR").find(text[0]) != std::string_view::npos) {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.back() == 'x') text.remove_suffix(1);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'h') text.remove_prefix(1);
    if (!text.empty() && text[0] >= '1' && text[0] <= '8') text.remove_prefix(1);
    return text.empty();
}

bool isWholeNumber(std::string_view text, bool mayBeNegative) {
    if (mayBeNegative && !text.empty() && text[0] == '-') text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The full search's thinking line after "post": ply, score, centiseconds and nodes, then the
// variation, one move text or more, single blanks between them.
bool isThinkingLine(const std::string& line) {
    const Words words = splitWords(line);
    if (words.size() < 5) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!isWholeNumber(words[i], i == 1)) return false;
    }
    for (std::size_t i = 4; i < words.size(); ++i) {
        if (!isMoveText(words[i])) return false;
    }
    return true;
}

bool isProtocolLine(const std::string& line) {
    if (line.empty() || line == FeatureWait || line == IllegalPositionReply ||
        line == WhiteMatesResult || line == BlackMatesResult || line == StalemateResult ||
        line == DrawResult) {
        return true;
    }
    for (const char* feature : FeatureLines) {
        if (line == feature) return true;
    }
    if (startsWith(line, "feature option=\"")) return true;
    for (const char* reply :
         {IllegalCommandReply, UnknownCommandReply, NotLegalNowReply, AmbiguousMoveReply}) {
        if (startsWith(line, reply)) return true;
    }
    if (startsWith(line, "move ")) return isMoveText(std::string_view(line).substr(5));
    return isThinkingLine(line);
}

void checkAfterPass(std::size_t movesBefore) {
    fuzz::requireNone(test::findBrokenEngineInvariant(), "after a pass");
    // A pass sets the ply to the number of moves; only the engine's turn counts its own move.
    const auto ply = static_cast<std::size_t>(game.ply);
    fuzz::require(ply == game.history.size() || ply == movesBefore, "the ply is out of step");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::stringbuf& output = fuzz::engineOutput();
    if (chdir(shippedDataFile("").c_str()) != 0) fuzz::fail("no data folder");
    startUp();
    output.str("");
    StartState& start = startState();
    start.game = game;
    start.bookPlyLimit = bookPlyLimit;
    start.setupText = setupText;
    start.loop = loopState;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text = fuzz::asText(data, size);
    // A session that opens with "uci" is the UCI target's, which keeps its searches tiny.
    std::istringstream firstLine(text);
    if (opensUciSession(readWords(firstLine))) return 0;
    for (const SearchKind search : {SearchKind::Classic, SearchKind::Full}) {
        restoreStartState(search);
        std::istringstream in(text);
        for (bool more = true; more;) {
            keepThinkingTiny();
            const std::size_t movesBefore = game.history.size();
            more = runPass(in);
            checkAfterPass(movesBefore);
        }
        std::stringbuf& output = fuzz::engineOutput();
        for (const std::string& line : fuzz::splitLines(output.str())) {
            if (!isProtocolLine(line)) fuzz::fail("the engine wrote: " + line);
        }
        output.str("");
    }
    return 0;
}
