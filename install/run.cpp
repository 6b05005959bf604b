// The installer's run: read both files, compute their new contents, replace winboard.ini, then
// tarn.ini, and tell the user what to do next.
#include "engine/text/text.h"
#include "install/installer.h"

#include <cstdlib>
#include <initializer_list>

namespace tarn::installer {

namespace {

// Everything the installer prints.
constexpr std::string_view Introduction =
    "This program installs Tarn's Chess by editing winboard.ini";
constexpr std::string_view AlreadyInstalled = "Tarn's Chess already installed";
constexpr std::string_view InstallationComplete = "Installation Complete";
constexpr std::string_view HowToRun =
    "To run Tarn's Chess, close this window and run the WinBoard Startup Dialog";

constexpr std::string_view CannotRead = "Cannot read ";
constexpr std::string_view CannotWrite = "Cannot write ";
constexpr std::string_view NothingChanged = "; nothing was changed";
constexpr std::string_view NoProgramList =
    "winboard.ini holds no program list; nothing was changed";
constexpr std::string_view SettingsNotMarked =
    "; winboard.ini was changed, but tarn.ini does not record the installation";

void say(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) writeLine(std::string(line));
}

// Prints the one-line failure message and gives the failure status.
int fail(std::string_view what, std::string_view file, std::string_view outcome = NothingChanged) {
    writeLine(std::string(what) + std::string(file) + std::string(outcome));
    return EXIT_FAILURE;
}

}  // namespace

int runInstaller() {
    say({Introduction, "", ""});

    const std::optional<Lines> settings = readLines(SettingsFile);
    if (!settings) return fail(CannotRead, SettingsFile);
    const SettingsUpdate update = updateInstalledFlag(*settings);
    PendingFile newSettings{std::filesystem::path(SettingsFile)};

    if (!update.installationDue) {
        if (!newSettings.write(update.lines) || !newSettings.replaceTarget()) {
            return fail(CannotWrite, SettingsFile);
        }
        say({AlreadyInstalled, "", HowToRun, ""});
        return EXIT_SUCCESS;
    }

    const std::optional<Lines> winboard = readLines(WinboardFile);
    if (!winboard) return fail(CannotRead, WinboardFile);
    // Without a list line there is nowhere to register the engine, and tarn.ini must not record it.
    if (!holdsProgramList(*winboard)) {
        say({NoProgramList});
        return EXIT_FAILURE;
    }
    PendingFile newWinboard{std::filesystem::path(WinboardFile)};

    // Both new files are complete before either replaces its original, and winboard.ini goes
    // first, so tarn.ini never records an installation that did not happen.
    if (!newWinboard.write(insertIntoProgramLists(*winboard)))
        return fail(CannotWrite, WinboardFile);
    if (!newSettings.write(update.lines)) return fail(CannotWrite, SettingsFile);
    if (!newWinboard.replaceTarget()) return fail(CannotWrite, WinboardFile);
    if (!newSettings.replaceTarget()) return fail(CannotWrite, SettingsFile, SettingsNotMarked);

    say({InstallationComplete, "", HowToRun, ""});
    return EXIT_SUCCESS;
}

}  // namespace tarn::installer
