// The opening-book loader on arbitrary file contents, then the engine's book walk over the tree
// it built. A rejected file leaves an empty book and marks the name buffer "Corrupt"; an accepted
// one builds a tree in which every text is one line's text and every filler node leads on to a
// move; the walk along the first line of the tree finds the replies the book holds there, never
// a filler.
#include <cstring>
#include <memory>

#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/search/search.h"
#include "fuzz/fuzz_support.h"

using namespace tarn;

namespace {

constexpr const char* FileName = "book.dat";

// Checks every node without recursion, as deep as the tree goes.
void checkTree() {
    std::vector<const BookNode*> pending{&bookRoot};
    while (!pending.empty()) {
        const BookNode* node = pending.back();
        pending.pop_back();
        fuzz::require(node->text.find('\n') == std::string::npos, "a book text holds a line feed");
        fuzz::require(node->text.empty() || node->text[0] != '\t', "a book text starts with a tab");
        fuzz::require(!node->text.empty() || node == &bookRoot || !node->children.empty(),
                      "a filler node leads nowhere");
        for (const BookNode& child : node->children) pending.push_back(&child);
    }
}

// Plays the texts of the tree's first line (at most a few dozen), up to the last node that has
// replies, as the moves of a game and asks the book for a reply, which must be a move among the
// children of the node reached.
void walkFirstLine() {
    playedMoves.clear();
    const BookNode* node = &bookRoot;
    while (!node->children.empty() && !node->children.front().children.empty() &&
           playedMoves.size() < 40) {
        node = &node->children.front();
        playedMoves.push_back(node->text);
    }
    game.ply = static_cast<int32_t>(playedMoves.size());
    const std::string* reply = chooseBookMove();
    // Filler nodes are no moves: the book answers with one of the other children, or not at all.
    bool isMove = false, anyMove = false;
    for (const BookNode& child : node->children) {
        anyMove = anyMove || !child.text.empty();
        isMove = isMove || (reply == &child.text && !child.text.empty());
    }
    fuzz::require(anyMove ? isMove : reply == nullptr, "the book walk found no reply of the book");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterScratchFolder("tarn-book");
    seedRandom(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::writeFile(FileName, fuzz::asText(data, size));
    const auto name = std::make_unique<char[]>(NameBufferSize);
    copyBounded(FileName, name.get());
    bookRoot = BookNode{};
    loadOpeningBook(name.get());

    const bool corrupt = std::strcmp(name.get(), CorruptFileName) == 0;
    fuzz::require(corrupt || std::strcmp(name.get(), FileName) == 0, "the name buffer changed");
    fuzz::require(!corrupt || bookRoot.children.empty(), "a rejected book left moves");
    checkTree();
    walkFirstLine();
    return 0;
}
