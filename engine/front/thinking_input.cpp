// Listening while thinking: waiting lines are read without blocking, "quit" and the end of the
// input end the search, "?" hurries the full search, and the rest wait in a queue for the main
// loop.
#include "engine/front/thinking_input.h"

#include <deque>
#include <iostream>

#include "engine/text/protocol_texts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif

namespace tarn {

namespace {

std::istream* input = nullptr;
std::deque<Words> keptLines;
bool inputEnded = false;
// "quit" or the end of the input came while thinking.
bool endRequested = false;
// "?" came in the current search before any end: the move is played, and the end follows it.
bool moveWantedFirst = false;
// "analyze" came while thinking on a move, before any "?".
bool analysisRequested = false;

// Standard input has bytes waiting, or its end: a read would not block.
bool standardInputWaiting() {
#ifdef _WIN32
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    const DWORD type = GetFileType(handle);
    // A file never blocks; a console is not polled.
    if (type != FILE_TYPE_PIPE) return type == FILE_TYPE_DISK;
    DWORD available = 0;
    if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
    // A broken pipe is the end of the input, which a read finds at once. A pipe that cannot be
    // peeked at (Wine's stand-in for a POSIX pipe) is never waited on.
    return GetLastError() == ERROR_BROKEN_PIPE;
#else
    pollfd descriptor{0, POLLIN, 0};
    return poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLIN | POLLHUP)) != 0;
#endif
}

}  // namespace

void listenTo(std::istream& in) {
    input = &in;
    keptLines.clear();
    inputEnded = false;
    endRequested = false;
    moveWantedFirst = false;
    analysisRequested = false;
}

bool inputWaiting(std::istream& in) {
    if (in.rdbuf()->in_avail() > 0) return true;
    return &in == &std::cin && standardInputWaiting();
}

namespace {

// Reads the lines that are waiting into the queue, without waiting for more, and stops at the
// end of the input, after "quit" or, while thinking on a move, after "analyze". Answers whether
// one of them was "?", when `moveNow` drops it; otherwise "?" is kept like any other line. An
// analysis drops the status request ".".
bool readWaitingLines(bool moveNow, bool analysis = false) {
    bool wanted = false;
    while (input && !endRequested && !analysisRequested && inputWaiting(*input)) {
        const std::string line = readRawLine(*input);
        if (line.empty()) {
            // The main loop passes over empty lines; an empty read at the end is the input's end.
            if (!input->good()) {
                endRequested = true;
                keptLines.emplace_back();
            }
            continue;
        }
        Words words = splitWords(line);
        if (analysis && words[0] == StatusCommand) continue;
        if (moveNow && words[0] == MoveNowCommand) {
            wanted = true;
            moveWantedFirst = true;
            continue;
        }
        if (words[0] == QuitCommand) endRequested = true;
        if (!analysis && !moveWantedFirst && words[0] == AnalyzeCommand) analysisRequested = true;
        keptLines.push_back(std::move(words));
    }
    return wanted;
}

}  // namespace

bool moveWantedNow() { return readWaitingLines(true) || endRequested || analysisRequested; }

void startThinking() {
    moveWantedFirst = false;
    analysisRequested = false;
}

bool lineWaitingNow() {
    readWaitingLines(false, true);
    return !keptLines.empty() || endRequested;
}

bool linesKept() { return !keptLines.empty(); }

bool endWantedNow() {
    readWaitingLines(false);
    return endRequested || analysisRequested;
}

bool takeKeptLine(Words& words) {
    if (keptLines.empty()) return false;
    words = std::move(keptLines.front());
    keptLines.pop_front();
    return true;
}

bool quitWhileThinking() { return endRequested && !moveWantedFirst; }

bool analysisWhileThinking() { return analysisRequested; }

}  // namespace tarn
