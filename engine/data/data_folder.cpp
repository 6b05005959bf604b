// Where the data files are read from: the working directory, file by file, and for a file it does
// not hold the installed data folder, found from the executable's own path so that any prefix, and
// an install moved elsewhere, works from any working directory.
#include <filesystem>
#include <system_error>

#include "engine/data/data.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarn {

namespace {

namespace fs = std::filesystem;

// The running executable, with its links resolved; empty where the system does not say.
fs::path executablePath() {
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, sizeof buffer / sizeof buffer[0]);
    if (length == 0 || length >= sizeof buffer / sizeof buffer[0]) return {};
    return fs::path(std::wstring(buffer, length));
#elif defined(__linux__)
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
#else
    return {};
#endif
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

fs::path installedDataFolder() {
    static const fs::path folder = [] {
        const fs::path executable = executablePath();
        if (executable.empty()) return fs::path();
#ifdef _WIN32
        // The Windows package keeps the data files beside the engine.
        const fs::path candidate = executable.parent_path();
#else
        // <prefix>/games/tarnplay, or <prefix>/bin/tarnplay: <prefix>/share/games/tarnchess.
        const fs::path candidate =
            executable.parent_path().parent_path() / "share" / "games" / "tarnchess";
#endif
        std::error_code error;
        return fs::is_directory(candidate, error) ? candidate : fs::path();
    }();
    return folder;
}

fs::path dataFilePath(const std::string& name, const fs::path& folder) {
    if (name.empty() || folder.empty() || isFile(name)) return name;
    const fs::path installed = folder / name;
    return isFile(installed) ? installed : fs::path(name);
}

fs::path dataFilePath(const std::string& name) { return dataFilePath(name, installedDataFolder()); }

}  // namespace tarn
