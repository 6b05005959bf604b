// The engine options of the interface's menus: the values each option takes, the "option" and
// "memory" commands, and the option features that show the values in force.
#include <gtest/gtest.h>

#include "engine/front/engine_options.h"
#include "engine/search/search.h"
#include "test_position.h"

using namespace tarn;

namespace {

// The search choice and the options are global state. They are reset on both sides of each test,
// since a Hash set in one test would make `setMemory` ignore its size in the next.
class EngineOptions : public ::testing::Test {
protected:
    void SetUp() override {
        searchChoice = SearchChoice{};
        resetEngineOptions();
    }
    void TearDown() override {
        searchChoice = SearchChoice{};
        resetEngineOptions();
    }
};

}  // namespace

TEST_F(EngineOptions, SetsTheSearchAndTheTableFromTheirValueTexts) {
    // `kind` and `megabytes` are the values in force after the call, so a refused row expects the
    // defaults, classic and 16. Numbers out of range are clamped to 1 to 1024, even one too long
    // for 64 bits, while a sign or trailing text refuses the value. Names and values match in
    // either case.
    const struct {
        const char* name;
        const char* value;
        bool accepted;
        SearchKind kind;
        int32_t megabytes;
    } cases[] = {
        {"Search", "full", true, SearchKind::Full, 16},
        {"search", "FULL", true, SearchKind::Full, 16},
        {"Search", "classic", true, SearchKind::Classic, 16},
        {"Search", "deep", false, SearchKind::Classic, 16},
        {"Search", "", false, SearchKind::Classic, 16},
        {"Hash", "64", true, SearchKind::Classic, 64},
        {"HASH", "0", true, SearchKind::Classic, 1},
        {"Hash", "99999999999999999999", true, SearchKind::Classic, 1024},
        {"Hash", "-5", false, SearchKind::Classic, 16},
        {"Hash", "64 MiB", false, SearchKind::Classic, 16},
        {"Hash", "", false, SearchKind::Classic, 16},
        {"Threads", "4", false, SearchKind::Classic, 16},
    };
    for (const auto& c : cases) {
        // Without this a refused row would see the row before it: "-5" expects 16 but would find
        // the 1024 left by the oversized number.
        searchChoice = SearchChoice{};
        EXPECT_EQ(setEngineOption(c.name, c.value), c.accepted) << c.name << "=" << c.value;
        EXPECT_EQ(searchChoice.kind, c.kind) << c.name << "=" << c.value;
        EXPECT_EQ(searchChoice.tableMegabytes, c.megabytes) << c.name << "=" << c.value;
    }
    searchChoice = SearchChoice{};
}

TEST_F(EngineOptions, ReadsTheOptionCommandAsTheInterfaceWritesIt) {
    setOptionFromInterface({"option", "Search=full"});
    EXPECT_EQ(searchChoice.kind, SearchKind::Full);
    // Blanks around the "=" and a value that holds one are the interface's to write.
    setOptionFromInterface({"option", "Hash", "=", "", "32"});
    EXPECT_EQ(searchChoice.tableMegabytes, 32);
    // A name without "=" and a command without arguments both leave the earlier settings alone.
    setOptionFromInterface({"option", "Search"});
    setOptionFromInterface({"option"});
    EXPECT_EQ(searchChoice.kind, SearchKind::Full);
    EXPECT_EQ(searchChoice.tableMegabytes, 32);
}

TEST_F(EngineOptions, MemorySizesTheTableUnlessTheHashOptionWasSet) {
    setMemory({"memory", "256"});
    EXPECT_EQ(searchChoice.tableMegabytes, 256);
    // The size is clamped to the same upper limit as the Hash option, 1024.
    setMemory({"memory", "4096"});
    EXPECT_EQ(searchChoice.tableMegabytes, 1024);
    // A missing or non-numeric size changes nothing, so the 1024 from the clamped command still
    // stands.
    setMemory({"memory"});
    setMemory({"memory", "lots"});
    EXPECT_EQ(searchChoice.tableMegabytes, 1024);
    // xboard sends its own default size before every game; the player's Hash holds.
    ASSERT_TRUE(setEngineOption("Hash", "8"));
    setMemory({"memory", "64"});
    EXPECT_EQ(searchChoice.tableMegabytes, 8);
}

TEST_F(EngineOptions, TheOptionFeaturesShowTheValuesInForce) {
    // Each call captures into its own object, which ends with the call, so the second comparison
    // sees only the second set of lines.
    const auto features = [] {
        const test::CapturedOutput output;
        writeOptionFeatures();
        return output.text();
    };
    // The star marks the search in force. The numbers after "-spin" are the current size, the
    // least and the greatest, the same bounds that clamp a Hash value.
    EXPECT_EQ(features(),
              "feature option=\"Search -combo *classic /// full\"\n"
              "feature option=\"Hash -spin 16 1 1024\"\n");
    // Set directly rather than through a command, so the lines must be built from `searchChoice`
    // at the time of writing.
    searchChoice.kind = SearchKind::Full;
    searchChoice.tableMegabytes = 128;
    EXPECT_EQ(features(),
              "feature option=\"Search -combo classic /// *full\"\n"
              "feature option=\"Hash -spin 128 1 1024\"\n");
}
