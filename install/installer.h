// The installer: registers the engine in WinBoard's two program lists and records that in tarn.ini.
// Both files are read completely before anything changes; each is then replaced through a
// temporary file beside it, so a failed write never leaves a file half written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::installer {

using Lines = std::vector<std::string>;

// The engine's settings file and WinBoard's, both in the working directory.
inline constexpr std::string_view SettingsFile = "tarn.ini";
inline constexpr std::string_view WinboardFile = "winboard.ini";

// The setting that records the installation, so that a second run leaves WinBoard's lists alone.
inline constexpr std::string_view InstalledKey = "installed";
inline constexpr std::string_view InstalledValue = "true";
inline constexpr std::string_view InstalledLine = "Installed=TRUE";

// The beginnings of WinBoard's first- and second-program list lines, and the name put after them.
inline constexpr std::string_view FirstListPrefix = "/firstChessProgramNames={";
inline constexpr std::string_view SecondListPrefix = "/secondChessProgramNames={";
inline constexpr std::string_view EngineName = "Tarn's Chess";

// Every line of the file, in order; a line feed at the very end begins no further line. Nothing
// when the file cannot be opened or read.
std::optional<Lines> readLines(const std::filesystem::path& file);

// tarn.ini's new contents: every line trimmed of blanks, and every "installed" setting whose value
// is not "true" replaced by "Installed=TRUE". Section lines and settings without a value stay. A
// file without an "installed" setting gets the line "Installed=TRUE" at its end, so that the next
// run finds the installation recorded.
struct SettingsUpdate {
    Lines lines;
    bool installationDue = true;  // false when an "installed" setting already says "true"
};
SettingsUpdate updateInstalledFlag(const Lines& settings);

// Some line of winboard.ini begins with a list prefix, so the engine's name has a place to go.
bool holdsProgramList(const Lines& winboard);

// winboard.ini's new contents: a line that begins with a list prefix becomes the prefix with the
// quoted engine name, followed by the rest of that line on a line of its own. Every other line is
// copied unchanged.
Lines insertIntoProgramLists(const Lines& winboard);

// New contents for a file, written to a temporary file beside it (its name plus ".tmp") and then
// renamed over it in one step. The temporary file is removed again unless it replaced the file. A
// symbolic link is edited through: the file it leads to is replaced, and the link stays.
class PendingFile {
public:
    explicit PendingFile(std::filesystem::path target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Writes the lines, each followed by a line end, and closes the temporary file, keeping the
    // target's permissions; false when any step fails or the user may not write the target.
    bool write(const Lines& lines);

    // Renames the written temporary file over the target; false when that fails or nothing was
    // written.
    bool replaceTarget();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool ownsTemporary_ = false;  // the temporary file was created by this record
    bool written_ = false;        // and holds the complete new contents
};

// The whole run in the working directory: prints its texts to standard output and gives the exit
// status, 0 on success.
int runInstaller();

}  // namespace tarn::installer
