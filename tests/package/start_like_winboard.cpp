// Test tool: starts an engine the way WinBoard does, to show that a program-list entry starts it.
//
//   start_like_winboard FOLDER COMMAND
//
// Changes into FOLDER (the engine's folder), then hands COMMAND to CreateProcess as the command
// line, unquoted, so that Windows looks the program up as it does for WinBoard: in this tool's
// folder, then in the current one. The engine's standard input and output are pipes, its standard
// error shares the output pipe. While the engine runs, what arrives on this tool's standard input
// goes on to the engine and the engine's output comes out on this tool's standard output, byte for
// byte and as soon as it is written; the tool exits with the engine's exit status. When the engine
// cannot be started it says so in one line and exits with 2.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool writeAll(HANDLE to, const std::string& bytes) {
    DWORD written = 0;
    for (std::size_t done = 0; done < bytes.size(); done += written) {
        if (!WriteFile(to, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                       nullptr)) {
            return false;
        }
    }
    return true;
}

// Copies what can be read from one handle to the other until the input ends (for a pipe: its
// writer closes it) or a write fails. Gives the error of a read that failed otherwise, else 0.
DWORD copyUntilEnd(HANDLE from, HANDLE to) {
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr)) {
            DWORD error = GetLastError();
            return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : error;
        }
        if (got == 0 || !writeAll(to, std::string(buffer, got))) return 0;
    }
}

// The engine's output, passed on by a thread of its own as it arrives.
DWORD WINAPI passOnOutput(void* fromEngine) {
    copyUntilEnd(static_cast<HANDLE>(fromEngine), GetStdHandle(STD_OUTPUT_HANDLE));
    return 0;
}

int refuse(const char* what) {
    std::printf("%s failed with error %lu\n", what, GetLastError());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: start_like_winboard FOLDER COMMAND\n");
        return 2;
    }
    if (!SetCurrentDirectoryA(argv[1])) return refuse("SetCurrentDirectory");

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE engineInput = nullptr, toEngine = nullptr, fromEngine = nullptr, engineOutput = nullptr;
    if (!CreatePipe(&engineInput, &toEngine, &inherited, 0) ||
        !CreatePipe(&fromEngine, &engineOutput, &inherited, 0)) {
        return refuse("CreatePipe");
    }
    // Only the engine's ends are inherited, so that the engine sees the end of its input.
    SetHandleInformation(toEngine, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromEngine, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = engineInput;
    startup.hStdOutput = engineOutput;
    startup.hStdError = engineOutput;
    PROCESS_INFORMATION engine{};
    std::string commandLine = argv[2];  // CreateProcessA may write into its command line
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                        &engine)) {
        return refuse("CreateProcess");
    }
    CloseHandle(engineInput);
    CloseHandle(engineOutput);

    HANDLE output = CreateThread(nullptr, 0, passOnOutput, fromEngine, 0, nullptr);
    if (output == nullptr) return refuse("CreateThread");
    // A failed read of this tool's input is named, as the engine then sees its input end early.
    if (DWORD error = copyUntilEnd(GetStdHandle(STD_INPUT_HANDLE), toEngine)) {
        std::fprintf(stderr, "ReadFile of standard input failed with error %lu\n", error);
    }
    CloseHandle(toEngine);
    WaitForSingleObject(output, INFINITE);
    CloseHandle(output);
    CloseHandle(fromEngine);
    WaitForSingleObject(engine.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(engine.hProcess, &status);
    CloseHandle(engine.hProcess);
    CloseHandle(engine.hThread);

    return static_cast<int>(status);
}
