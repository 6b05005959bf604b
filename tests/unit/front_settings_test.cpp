// The reader of tarn.ini: which lines set the two data-file names, and every form of line that it
// must pass over.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/front/front.h"
#include "engine/search/search.h"

using namespace tarn;

namespace {

// Feeds short settings texts to readSettings through a string stream and compares what it leaves
// behind. File names come back in two caller-owned buffers, gathered here into one comparable
// value, while the search kind and table size land in the global searchChoice. Both helpers start
// from defaults, so a line that is passed over shows up as an unchanged default.
struct Names {
    std::string piece;
    std::string book;
    friend bool operator==(const Names&, const Names&) = default;
    // Lets a failed comparison print both names; the quotes make leading or trailing blanks
    // visible.
    friend std::ostream& operator<<(std::ostream& out, const Names& n) {
        return out << "{piece \"" << n.piece << "\", book \"" << n.book << "\"}";
    }
};

// The file names after reading the text, starting from the defaults.
Names namesAfterReading(const std::string& text) {
    // The buffers are filled before reading because a key that never appears must leave its name
    // as it was.
    char piece[NameBufferSize] = "points01.dat";
    char book[NameBufferSize] = "open01.dat";
    std::istringstream in(text);
    readSettings(in, piece, book);
    return {piece, book};
}

// Must stay equal to the starting texts in namesAfterReading, or rows that expect no change would
// fail.
const Names Defaults{"points01.dat", "open01.dat"};

}  // namespace

TEST(FrontSettings, ReadsTheTwoFileNames) {
    // Blanks around key and value are dropped, but those inside a value stay, as in "my book.dat".
    // A value of 20 letters is cut to its first 12, abcdefghijkl. Only the first = separates, so
    // A=B.DAT arrives whole.
    const struct {
        const char* name;
        const char* text;
        Names expected;
    } rows[] = {
        {"both keys",
         "opengamedata=book.dat\nmidgamedata=values.dat\n",
         {"values.dat", "book.dat"}},
        {"key in any case, blanks around =",
         "  OpenGameData  =  my book.dat  \n",
         {"points01.dat", "my book.dat"}},
        {"value keeps its case and later =", "midgamedata=A=B.DAT\n", {"A=B.DAT", "open01.dat"}},
        {"blanks inside a key stay", "open gamedata=x.dat\n", Defaults},
        {"cut to 12 characters",
         "opengamedata=abcdefghijklmnopqrst\n",
         {"points01.dat", "abcdefghijkl"}},
        {"last of two lines wins",
         "midgamedata=first.dat\nmidgamedata=second.dat\n",
         {"second.dat", "open01.dat"}},
        {"keys alike in every section",
         "[one]\nmidgamedata=a.dat\n[two]\nopengamedata=b.dat\n",
         {"a.dat", "b.dat"}},
        {"CR LF line ends",
         "[Tarn]\r\nmidgamedata=a.dat\r\n\r\nopengamedata=b.dat\r\n",
         {"a.dat", "b.dat"}},
        {"last line without line end", "opengamedata=b.dat", {"points01.dat", "b.dat"}},
        {"a tab is no blank", "opengamedata=\tb.dat\n", {"points01.dat", "\tb.dat"}},
        {"a Ctrl-Z is a byte of its line",
         "\x1a\nversion=1\x1a\nmidgamedata=a.dat\x1a\nopengamedata=b.dat\n",
         {"a.dat\x1a", "b.dat"}},
    };
    for (const auto& row : rows) EXPECT_EQ(namesAfterReading(row.text), row.expected) << row.name;
}

TEST(FrontSettings, PassesOverLinesThatSetNothing) {
    // An empty or blank value counts as no setting, so the default name survives instead of
    // becoming empty. A key must match as a whole: opengamedata.dat is a different key.
    const char* texts[] = {
        "",
        "[Tarn]\nversion=1.0\nInstalled=TRUE\n",
        "midgamedata=\n",
        "midgamedata=   \n",
        "midgamedata   =   \n",
        "opengamedata\n",
        "=book.dat\n",
        "   \n\n  [opengamedata=book.dat\n",
        "; opengamedata=book.dat\n",
        "opengamedata.dat=book.dat\n",
    };
    for (const char* text : texts) EXPECT_EQ(namesAfterReading(text), Defaults) << text;
}

namespace {

// The search chosen after reading the text, starting from the defaults.
SearchChoice choiceAfterReading(const std::string& text) {
    // Reset before reading, so a choice made earlier cannot pass for one made by this text.
    searchChoice = SearchChoice{};
    // The returned names are ignored; the call matters for what it writes to searchChoice.
    namesAfterReading(text);
    const SearchChoice choice = searchChoice;
    // The copy is taken before this second reset, which keeps a row's choice from leaking into
    // later tests in the same program.
    searchChoice = SearchChoice{};
    return choice;
}

}  // namespace

TEST(FrontSettings, ChoosesTheSearchAndItsTableSize) {
    // Whole numbers are clamped to 1 through 1024: 0 gives 1 and 5000 gives 1024, as does a number
    // too long for an integer. Text that is no plain number gives 16, even after a valid line:
    // hash=64 then hash=x ends at 16, not 64. An empty value differs, since search= leaves the
    // earlier full in force.
    const struct {
        const char* name;
        const char* text;
        SearchKind kind;
        int32_t megabytes;
    } rows[] = {
        {"no search line", "midgamedata=a.dat\n", SearchKind::Classic, 16},
        {"full", "search=full\n", SearchKind::Full, 16},
        {"key and value in any case, blanks around", "  SEARCH = Full \n", SearchKind::Full, 16},
        {"classic", "search=classic\n", SearchKind::Classic, 16},
        {"any other value is classic", "search=fast\n", SearchKind::Classic, 16},
        {"the last line wins", "search=full\nsearch=classic\n", SearchKind::Classic, 16},
        {"a search line without value is passed over", "search=full\nsearch=\n", SearchKind::Full,
         16},
        {"table size", "search=full\nhash=64\n", SearchKind::Full, 64},
        {"table size alone", "Hash = 128\n", SearchKind::Classic, 128},
        {"below the range", "hash=0\n", SearchKind::Classic, 1},
        {"above the range", "hash=5000\n", SearchKind::Classic, 1024},
        {"far above the range", "hash=99999999999999999999\n", SearchKind::Classic, 1024},
        {"not a number", "hash=lots\n", SearchKind::Classic, 16},
        {"a number with more", "hash=64MB\n", SearchKind::Classic, 16},
        {"a negative number", "hash=-8\n", SearchKind::Classic, 16},
        {"the last size wins, even when it is no number", "hash=64\nhash=x\n", SearchKind::Classic,
         16},
        {"the shipped comment line sets nothing", "[search: full; hash: 64]\n", SearchKind::Classic,
         16},
    };
    for (const auto& row : rows) {
        const SearchChoice choice = choiceAfterReading(row.text);
        EXPECT_EQ(choice.kind, row.kind) << row.name;
        EXPECT_EQ(choice.tableMegabytes, row.megabytes) << row.name;
    }
}
