// The opening-book tree and its loader. After the format version, every line is a move text
// indented by tabs: a line of depth d + 1 answers the nearest line of depth d above it, and empty
// filler nodes stand in for levels that the indentation skips.
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/data/data.h"
#include "engine/text/text.h"

namespace tarn {

BookNode bookRoot;

BookNode::~BookNode() {
    // Releases the subtree level by level instead of by recursion, so that a file indented
    // thousands of tabs deep cannot exhaust the stack.
    std::vector<BookNode> pending = std::move(children);
    while (!pending.empty()) {
        std::vector<BookNode> below = std::move(pending.back().children);
        pending.pop_back();
        for (BookNode& node : below) pending.push_back(std::move(node));
    }
}

namespace {

constexpr int32_t FormatVersion = 1;

// The new node becomes the last child of the node reached by following last children depth
// times down from the root; a node without children on that path gets an empty filler child.
void insertAtDepth(std::string&& text, int64_t depth) {
    BookNode* node = &bookRoot;
    for (int64_t level = 0; level <= depth; ++level) {
        if (node->children.empty() || level == depth) node->children.emplace_back();
        node = &node->children.back();
    }
    node->text = std::move(text);
}

// One book line: false at the end of the file, before the line's text has ended.
bool readBookLine(std::istream& in, int64_t& depth, std::string& text) {
    depth = 0;
    text.clear();
    int c;
    for (;;) {
        c = in.get();
        if (c == std::char_traits<char>::eof()) return false;
        if (c == '\t') {
            ++depth;
        } else if (c == '\n' || (c == '\r' && in.peek() == '\n')) {
            if (c == '\r') in.get();
            depth = 0;  // a blank or tab-only line
        } else {
            break;
        }
    }
    text.push_back(static_cast<char>(c));
    for (;;) {
        c = in.get();
        if (c == std::char_traits<char>::eof()) return false;
        if (c == '\n') break;
        text.push_back(static_cast<char>(c));
    }
    if (text.back() == '\r') text.pop_back();  // the CR of a CR LF line end
    return true;
}

}  // namespace

void loadOpeningBook(char* nameBuffer) {
    std::ifstream in(nameBuffer);
    int32_t version = 0;
    if (!(in >> version) || version != FormatVersion) {
        copyBounded(CorruptFileName, nameBuffer);
        return;
    }
    int64_t depth = 0;
    std::string text;
    while (readBookLine(in, depth, text)) insertAtDepth(std::move(text), depth);
}

}  // namespace tarn
