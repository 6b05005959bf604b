// Helpers shared by the fuzz targets: stopping on a broken invariant, keeping the engine's output
// off the terminal, and a scratch folder for the targets that read files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::fuzz {

// Stops the run so that the fuzzer reports the input like a crash.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "broken invariant: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void require(bool condition, const char* what) {
    if (!condition) fail(what);
}

// Fails when the text names a broken invariant.
inline void requireNone(const std::string& broken, const char* where) {
    if (!broken.empty()) fail(std::string(where) + ": " + broken);
}

inline std::string asText(const uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Collects what the engine writes to standard output, for the target to read and clear.
inline std::stringbuf& engineOutput() {
    static std::stringbuf output;
    static const bool redirected = (std::cout.rdbuf(&output), true);
    (void)redirected;
    return output;
}

// Makes a fresh folder the working directory, once: in memory where the system offers it, so
// that writing and reading the files costs little. The folder is removed when the run ends.
inline void enterScratchFolder(const char* name) {
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    std::string folder = (parent / name).string() + "-XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) fail("no scratch folder");
    static std::string scratch;
    scratch = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
}

// Writes the bytes to the file in the working directory, exactly.
inline void writeFile(const char* name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail(std::string("cannot write ") + name);
}

inline std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a text as the engine's and the installer's readers see them: split at line feeds,
// a carriage return directly before one dropped, and a last line without a line feed kept.
inline std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace tarn::fuzz
