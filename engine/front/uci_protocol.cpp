// The UCI session: its command table and the loop that reads a line and runs it. The engine writes
// nothing but the protocol's own lines; what it does not know it passes over in silence.
#include <istream>

#include "engine/front/front.h"
#include "engine/front/uci.h"
#include "engine/search/search.h"
#include "engine/text/protocol_texts.h"

namespace tarn {

namespace {

// Answers true to go on with the session.
using UciHandler = bool (*)(const Words& words);

bool ignore(const Words&) { return true; }

bool identify(const Words&) {
    for (const char* line : UciIdLines) writeLine(line);
    writeUciOptions();
    writeLine(UciOkReply);
    return true;
}

// The table is sized here, where the interface waits, rather than at the first "go".
bool answerReady(const Words&) {
    if (searchChoice.kind == SearchKind::Full) sizeFullSearchTable();
    writeLine(ReadyOkReply);
    return true;
}

bool setOption(const Words& words) {
    setUciOption(words);
    return true;
}

// What earlier searches learned belongs to another game.
bool startNewGame(const Words&) {
    clearFullSearch();
    return true;
}

bool setPosition(const Words& words) {
    setUciPosition(words);
    return true;
}

bool go(const Words& words) { return thinkAndAnswer(readGoLimits(words)); }

bool quit(const Words&) { return false; }

struct UciCommandEntry {
    const char* word;
    UciHandler run;
};

constexpr UciCommandEntry UciCommands[] = {
    {UciCommand, identify},    {"debug", ignore},    {"isready", answerReady},
    {"setoption", setOption},  {"register", ignore}, {"ucinewgame", startNewGame},
    {"position", setPosition}, {"go", go},           {"stop", ignore},  // nothing is thinking
    {"ponderhit", ignore},                                              // nor pondering
    {QuitCommand, quit},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool opensUciSession(const Words& words) { return !words.empty() && words[0] == UciCommand; }

Words uciWords(const std::string& line) {
    Words words;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool runUciCommand(const Words& words) {
    // An unknown word before a command is passed over ("joho debug on" is "debug on").
    for (std::size_t first = 0; first < words.size(); ++first) {
        for (const UciCommandEntry& command : UciCommands) {
            if (words[first] == command.word) {
                return command.run(
                    Words(words.begin() + static_cast<std::ptrdiff_t>(first), words.end()));
            }
        }
    }
    return true;
}

void runUciSession(std::istream& in) {
    listenToUciInput(in);
    if (!runUciCommand({UciCommand})) return;
    for (;;) {
        Words words;
        if (!takeKeptUciLine(words)) {
            const std::string line = readRawLine(in);
            // Only the end of the input ends the session without "quit".
            if (line.empty() && !in.good()) return;
            words = uciWords(line);
        }
        if (!runUciCommand(words)) return;
    }
}

}  // namespace tarn
