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

// The next book line that holds a text: its count of leading tabs and the rest of the line. Empty
// and tab-only lines are passed over. False at the end of the file: text after the last line feed
// counts for nothing.
bool readBookLine(std::istream& in, int64_t& depth, std::string& text) {
    for (;;) {
        text = readRawLine(in);
        if (!in.good()) return false;  // the line ended with the file, not with a line feed
        const std::size_t tabs = text.find_first_not_of('\t');
        if (tabs == std::string::npos) continue;
        depth = static_cast<int64_t>(tabs);
        text.erase(0, tabs);
        return true;
    }
}

}  // namespace

void loadOpeningBook(char* nameBuffer) {
    std::ifstream in(dataFilePath(nameBuffer), std::ios::binary);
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
