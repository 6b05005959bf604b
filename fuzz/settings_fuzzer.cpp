// The settings reader on arbitrary file contents. The two name buffers are exactly as large as
// the engine's, so any write past them is caught; what they hold afterwards is compared with the
// file's last "opengamedata" and "midgamedata" settings, found here the simple way.
#include <cstring>
#include <memory>

#include "engine/data/data.h"
#include "engine/front/front.h"
#include "fuzz/fuzz_support.h"

using namespace tarn;

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The name a buffer holds after the settings: the first 12 characters of the last non-empty value
// of the key, as a zero-terminated text.
std::string expectedName(const std::vector<std::string>& lines, const char* key, const char* old) {
    std::string name = old;
    for (const std::string& line : lines) {
        const std::string text = trimmed(line);
        const std::size_t equals = text.find('=');
        if (text.empty() || text[0] == '[' || equals == std::string::npos) continue;
        const std::string value = trimmed(text.substr(equals + 1));
        if (lowered(trimmed(text.substr(0, equals))) != key || value.empty()) continue;
        name = value.substr(0, NameLength);
    }
    return name.substr(0, name.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text = fuzz::asText(data, size);
    const auto pieceName = std::make_unique<char[]>(NameBufferSize);
    const auto bookName = std::make_unique<char[]>(NameBufferSize);
    copyBounded(DefaultPieceFileName, pieceName.get());
    copyBounded(DefaultBookFileName, bookName.get());
    std::istringstream in(text);
    readSettings(in, pieceName.get(), bookName.get());

    const std::vector<std::string> lines = fuzz::splitLines(text);
    fuzz::require(std::memchr(pieceName.get(), 0, NameBufferSize), "unterminated piece file name");
    fuzz::require(std::memchr(bookName.get(), 0, NameBufferSize), "unterminated book file name");
    fuzz::require(pieceName.get() == expectedName(lines, "midgamedata", DefaultPieceFileName),
                  "the piece file name is not the last midgamedata value");
    fuzz::require(bookName.get() == expectedName(lines, "opengamedata", DefaultBookFileName),
                  "the book file name is not the last opengamedata value");
    return 0;
}
