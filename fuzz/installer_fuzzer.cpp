// The installer's whole run on arbitrary contents of its two files. The input is tarn.ini, a line
// "%%", then winboard.ini. After the run:
// - a completed installation leaves every line of winboard.ini as it was, except that each list
//   line becomes the list's prefix with the quoted engine name, followed by the rest of that line
//   on a line of its own; and every line of tarn.ini trimmed, or turned into "Installed=TRUE"
//   (or, without an "installed" setting, that line added at the end);
// - "already installed" and every failure leave winboard.ini byte for byte as it was, and a
//   failure leaves tarn.ini too;
// - no temporary file is left behind, and a second run after an installation finds it recorded
//   and does not touch winboard.ini again.
#include <cstdlib>
#include <filesystem>

#include "engine/text/text.h"
#include "fuzz/fuzz_support.h"
#include "install/installer.h"

using namespace tarn;

namespace {

constexpr std::string_view Separator = "\n%%\n";
constexpr const char* SettingsName = "tarn.ini";
constexpr const char* WinboardName = "winboard.ini";
constexpr std::string_view ListPrefixes[] = {"/firstChessProgramNames={",
                                             "/secondChessProgramNames={"};

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

// winboard.ini after a completed installation.
std::string editedWinboard(const std::string& original) {
    std::vector<std::string> lines;
    for (const std::string& line : fuzz::splitLines(original)) {
        std::string_view listPrefix;
        for (std::string_view prefix : ListPrefixes) {
            if (line.starts_with(prefix)) listPrefix = prefix;
        }
        if (listPrefix.empty()) {
            lines.push_back(line);
        } else {
            lines.push_back(std::string(listPrefix) + "\"Tarn's Chess\"");
            lines.push_back(line.substr(listPrefix.size()));
        }
    }
    return joinedLines(lines);
}

bool isInstalledSetting(const std::string& line) {
    const std::size_t equals = line.find('=');
    return equals != std::string::npos && equals + 1 < line.size() &&
           toLowerAscii(trimBlanks(line.substr(0, equals))) == "installed";
}

// The lines as written: each followed by a line feed, nothing else taken away.
std::vector<std::string> writtenLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    fuzz::require(start == text.size(), "a file ends without a line end");
    return lines;
}

bool anyInstalledSetting(const std::string& settings) {
    for (const std::string& line : fuzz::splitLines(settings)) {
        if (isInstalledSetting(trimBlanks(line))) return true;
    }
    return false;
}

// Every line of tarn.ini comes back trimmed, an "installed" setting possibly as "Installed=TRUE";
// a file without one gets that line at its end.
void checkSettings(const std::string& original, const std::string& written) {
    const std::vector<std::string> before = fuzz::splitLines(original);
    const std::vector<std::string> after = writtenLines(written);
    const bool appended = after.size() == before.size() + 1 && after.back() == "Installed=TRUE" &&
                          !anyInstalledSetting(original);
    fuzz::require(after.size() == before.size() || appended, "tarn.ini lost or gained lines");
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string line = trimBlanks(before[i]);
        const bool kept = after[i] == line;
        const bool marked = after[i] == "Installed=TRUE" && isInstalledSetting(line);
        fuzz::require(kept || marked, "a line of tarn.ini changed");
    }
}

struct Run {
    int status;
    std::string output;
};

Run runQuietly() {
    const int status = installer::runInstaller();
    Run run{status, fuzz::engineOutput().str()};
    fuzz::engineOutput().str("");
    return run;
}

bool says(const Run& run, std::string_view line) {
    for (const std::string& written : fuzz::splitLines(run.output)) {
        if (written == line) return true;
    }
    return false;
}

void checkNoTemporaryFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        fuzz::require(name == SettingsName || name == WinboardName, "a file was left behind");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineOutput();
    fuzz::enterScratchFolder("tarn-installer");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input = fuzz::asText(data, size);
    const std::size_t split = input.find(Separator);
    const std::string settings = input.substr(0, split);
    const std::string winboard =
        split == std::string::npos ? std::string() : input.substr(split + Separator.size());
    fuzz::writeFile(SettingsName, settings);
    fuzz::writeFile(WinboardName, winboard);

    const Run first = runQuietly();
    checkNoTemporaryFiles();
    const std::string settingsAfter = fuzz::readFile(SettingsName);
    const std::string winboardAfter = fuzz::readFile(WinboardName);
    if (first.status != EXIT_SUCCESS) {
        fuzz::require(settingsAfter == settings && winboardAfter == winboard,
                      "a failed run changed a file");
        return 0;
    }
    checkSettings(settings, settingsAfter);
    const bool installed = says(first, "Installation Complete");
    fuzz::require(installed || says(first, "Tarn's Chess already installed"), "no outcome said");
    if (!installed) {
        fuzz::require(winboardAfter == winboard, "an installed engine changed winboard.ini");
        return 0;
    }
    fuzz::require(winboardAfter == editedWinboard(winboard),
                  "winboard.ini changed otherwise than by the list insertion");

    // The recorded installation keeps the next run away from winboard.ini.
    const Run second = runQuietly();
    fuzz::require(second.status == EXIT_SUCCESS && says(second, "Tarn's Chess already installed"),
                  "the second run did not find the installation");
    fuzz::require(fuzz::readFile(WinboardName) == winboardAfter,
                  "the second run changed winboard.ini again");
    return 0;
}
