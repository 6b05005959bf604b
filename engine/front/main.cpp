// The program tarnplay: the chess interface starts it and talks to it on standard input and output.
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "engine/front/front.h"

int main() {
#ifdef _WIN32
    // Every byte of the input is read as it stands: in text mode the C runtime ends the input at a
    // Ctrl-Z (0x1A). The line reader drops the carriage return of a CR LF line end itself. Output
    // stays in text mode, so each line ends with CR LF.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    // Input is read through the stream's own buffer, not the C library's, so that the engine can
    // tell while it thinks whether a line is waiting there.
    std::ios::sync_with_stdio(false);
    return tarn::runEngine(std::cin);
}
