// Where a data file is read from: the working directory when it holds the file, else the installed
// data folder when that holds it; and the tests' own engine, in the build tree, has no such folder.
#include <filesystem>

#include "data_files_test.h"
#include "engine/data/data.h"

using namespace tarn;
using namespace tarn::test;

namespace {

namespace fs = std::filesystem;

class DataFolderLookUp : public DataFolder {};

}  // namespace

TEST_F(DataFolderLookUp, TheWorkingDirectoryWinsFileByFileOverTheInstalledFolder) {
    fs::create_directory("installed");
    const fs::path installed = fs::absolute("installed");
    writeFile("installed/tarn.ini", "search=full\n");
    writeFile("installed/open01.dat", "1\ne4\n");
    writeFile("open01.dat", "1\nd4\n");
    fs::create_directory("points01.dat");  // a folder of the name is no file
    writeFile("installed/points01.dat", "");

    EXPECT_EQ(dataFilePath("tarn.ini", installed), installed / "tarn.ini");
    EXPECT_EQ(dataFilePath("open01.dat", installed), fs::path("open01.dat"));
    EXPECT_EQ(dataFilePath("points01.dat", installed), installed / "points01.dat");
    // Held by neither, or with no installed folder: the name itself, which its loader then finds
    // missing and falls back as ever.
    EXPECT_EQ(dataFilePath("missing.dat", installed), fs::path("missing.dat"));
    EXPECT_EQ(dataFilePath("tarn.ini", fs::path()), fs::path("tarn.ini"));
    EXPECT_EQ(dataFilePath("", installed), fs::path(""));
}

TEST(DataFolderOfTheTests, TheBuildTreeHasNoInstalledDataFolder) {
    // Every test reads only the files it writes or names itself.
    EXPECT_TRUE(installedDataFolder().empty()) << installedDataFolder();
}
