// Reading a file's lines, and replacing a file safely through a temporary file beside it.
#include "install/installer.h"

#include <fstream>
#include <utility>

#include "engine/text/text.h"

namespace tarn::installer {

namespace fs = std::filesystem;

std::optional<Lines> readLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    Lines lines;
    while (in.peek() != std::char_traits<char>::eof()) lines.push_back(readRawLine(in));
    // A folder opens like a file but fails on the first read.
    if (in.bad()) return std::nullopt;
    return lines;
}

namespace {

// The file a symbolic link leads to, through any chain of links; any other path as it is.
fs::path throughLinks(fs::path file) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(file, error))) return file;
    fs::path resolved = fs::canonical(file, error);
    return error ? file : resolved;
}

// The user may write the file. A file whose permissions let nobody write it counts as read-only
// also for an administrator, whom the system would let write it; otherwise the file must open for
// appending, which asks the system for the user's own rights and changes nothing.
bool mayWrite(const fs::path& file) {
    std::error_code error;
    const fs::perms permissions = fs::status(file, error).permissions();
    if (error) return false;
    constexpr fs::perms anyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((permissions & anyWrite) == fs::perms::none) return false;
    return std::ofstream(file, std::ios::app).is_open();
}

}  // namespace

PendingFile::PendingFile(fs::path target)
    : target_(throughLinks(std::move(target))), temporary_(target_) {
    temporary_ += ".tmp";
}

PendingFile::~PendingFile() {
    std::error_code ignored;
    if (ownsTemporary_) fs::remove(temporary_, ignored);
}

bool PendingFile::write(const Lines& lines) {
    // Something other than a plain file under the temporary name (a folder, a link) is neither
    // written through nor removed.
    std::error_code error;
    const fs::file_type existing = fs::symlink_status(temporary_, error).type();
    if (existing != fs::file_type::not_found && existing != fs::file_type::regular) return false;
    // A link that leads nowhere is not replaced by a file; a file the user may not write stays.
    const fs::file_type target = fs::symlink_status(target_, error).type();
    if (target == fs::file_type::symlink) return false;
    if (target == fs::file_type::regular && !mayWrite(target_)) return false;

    std::ofstream out(temporary_);  // text mode: each '\n' becomes the platform's line end
    if (!out.is_open()) return false;
    ownsTemporary_ = true;
    for (const std::string& line : lines) out << line << '\n';
    out.close();
    if (out.fail()) return false;

    const fs::file_status original = fs::status(target_, error);
    if (fs::exists(original)) {
        fs::permissions(temporary_, original.permissions(), error);
        if (error) return false;
    }
    written_ = true;
    return true;
}

bool PendingFile::replaceTarget() {
    if (!written_) return false;
    std::error_code error;
    fs::rename(temporary_, target_, error);
    if (error) return false;
    ownsTemporary_ = false;
    written_ = false;
    return true;
}

}  // namespace tarn::installer
