// Listening while thinking in the UCI mode: "isready" is answered at once, "stop", "ponderhit"
// and "quit" end the search, and the rest wait in a queue until the answer has been written.
#include <deque>

#include "engine/front/thinking_input.h"
#include "engine/front/uci.h"
#include "engine/search/search.h"
#include "engine/text/protocol_texts.h"

namespace tarn {

namespace {

struct UciListening {
    std::istream* input = nullptr;
    std::deque<Words> keptLines;
    bool inputEnded = false;
    // Set for the rest of the session.
    bool quitWanted = false;
    // Set for the running search.
    bool stopWanted = false;
    uint64_t nodesAtStart = 0;
    uint64_t nodeLimit = 0;  // 0: none
};

UciListening listening;

// Handles one line that came while thinking.
void hear(const std::string& line) {
    Words words = uciWords(line);
    if (words.empty()) return;
    const std::string& first = words[0];
    if (first == "isready") {
        writeLine(ReadyOkReply);
    } else if (first == "stop" || first == "ponderhit") {
        listening.stopWanted = true;
    } else if (first == QuitCommand) {
        listening.stopWanted = listening.quitWanted = true;
    } else {
        listening.keptLines.push_back(std::move(words));
    }
}

// Reads one line, waiting for it; the end of the input counts as "quit".
void hearNextLine() {
    const std::string line = readRawLine(*listening.input);
    if (line.empty() && !listening.input->good()) {
        listening.inputEnded = listening.stopWanted = listening.quitWanted = true;
        return;
    }
    hear(line);
}

}  // namespace

void listenToUciInput(std::istream& in) {
    listening = UciListening{};
    listening.input = &in;
}

void startUciListening(uint64_t nodeLimit) {
    listening.stopWanted = false;
    listening.nodesAtStart = searchNodes;
    listening.nodeLimit = nodeLimit;
}

bool uciStopWanted() {
    while (listening.input && !listening.stopWanted && inputWaiting(*listening.input)) {
        hearNextLine();
    }
    if (listening.nodeLimit > 0 && searchNodes - listening.nodesAtStart >= listening.nodeLimit) {
        listening.stopWanted = true;
    }
    return listening.stopWanted;
}

void waitForUciStop() {
    while (listening.input && !listening.stopWanted) hearNextLine();
}

bool uciQuitWanted() { return listening.quitWanted; }

bool takeKeptUciLine(Words& words) {
    if (listening.keptLines.empty()) return false;
    words = std::move(listening.keptLines.front());
    listening.keptLines.pop_front();
    return true;
}

}  // namespace tarn
