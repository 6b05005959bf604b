// Replacing a file through its temporary file: the cases a run of the installer cannot set up.
#include "install/installer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#if defined(__unix__)
#include <unistd.h>
#endif

using namespace tarn::installer;
namespace fs = std::filesystem;

namespace {

// Each test builds winboard.ini in a fresh folder as a plain file, a folder or a link, then drives
// a PendingFile through write and replaceTarget. The final checks read the disk after the inner
// block has ended and the PendingFile is gone, so they also cover what it leaves behind. The
// temporary file is named like the target with .tmp added and lies beside the file really edited,
// which for a link is the one at the end of the chain. TearDown removes the folder whatever the
// outcome.
class InstallerPendingFile : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test's name and a random number together keep parallel or repeated runs out of each
        // other's folders.
        folder = fs::temp_directory_path() /
                 ("tarn-install-" + name + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // With an error code passed in, a failed removal is dropped instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static void put(const fs::path& file, const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // a PendingFile looks at it. Binary mode keeps "\n" as one byte on every platform.
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
    fs::path target() const { return folder / "winboard.ini"; }
    fs::path temporary() const { return folder / "winboard.ini.tmp"; }
};

TEST_F(InstallerPendingFile, ReplacesTheFileOnlyWhenToldAndKeepsItsPermissions) {
    put(target(), "old\n");
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement
    // that kept its own default mode would show.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target(), mode);
    {
        PendingFile file(target());
        ASSERT_TRUE(file.write({"new", ""}));
        // Writing fills only the temporary file; until replaceTarget is called, readers of the
        // target see the old text.
        EXPECT_EQ(contents(target()), "old\n");
        ASSERT_TRUE(file.replaceTarget());
    }
    // Each string is one line and gets its own newline, so {"new", ""} becomes "new\n\n".
    EXPECT_EQ(contents(target()), "new\n\n");
    EXPECT_EQ(fs::status(target()).permissions(), mode);
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(InstallerPendingFile, FailedRenameLeavesTheTargetAndRemovesTheTemporary) {
    fs::create_directory(target());  // a file cannot be renamed over a folder
    {
        PendingFile file(target());
        // The write has to succeed here, so that the failure falls on the rename alone.
        ASSERT_TRUE(file.write({"new"}));
        EXPECT_FALSE(file.replaceTarget());
    }
    EXPECT_TRUE(fs::is_directory(target()));
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(InstallerPendingFile, NeverWritesThroughALinkAtTheTemporaryName) {
    put(target(), "old\n");
    put(folder / "elsewhere", "keep\n");
    fs::create_symlink(folder / "elsewhere", temporary());
    {
        PendingFile file(target());
        EXPECT_FALSE(file.write({"new"}));
        // After a failed write there is nothing fit to move into place, so replaceTarget must
        // refuse as well.
        EXPECT_FALSE(file.replaceTarget());
    }
    EXPECT_EQ(contents(folder / "elsewhere"), "keep\n");
    // symlink_status looks at the link itself, where status would follow it to "elsewhere".
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(temporary())));
    EXPECT_EQ(contents(target()), "old\n");
}

TEST_F(InstallerPendingFile, EditsTheFileAChainOfLinksLeadsToAndKeepsTheLinks) {
    fs::create_directory(folder / "real");
    put(folder / "real" / "winboard.ini", "old\n");
    // A relative link is resolved from the folder that holds it, so target() leads to middle.ini
    // and on to real/winboard.ini.
    fs::create_symlink("real/winboard.ini", folder / "middle.ini");
    fs::create_symlink("middle.ini", target());
    {
        PendingFile file(target());
        ASSERT_TRUE(file.write({"new"}));
        EXPECT_TRUE(fs::exists(folder / "real" / "winboard.ini.tmp"));
        EXPECT_FALSE(fs::exists(temporary()));
        ASSERT_TRUE(file.replaceTarget());
    }
    EXPECT_EQ(contents(folder / "real" / "winboard.ini"), "new\n");
    EXPECT_EQ(fs::read_symlink(target()), "middle.ini");
    EXPECT_EQ(fs::read_symlink(folder / "middle.ini"), "real/winboard.ini");
    EXPECT_FALSE(fs::exists(folder / "real" / "winboard.ini.tmp"));
}

TEST_F(InstallerPendingFile, NeverReplacesALinkThatLeadsNowhere) {
    fs::create_symlink("gone.ini", target());
    {
        PendingFile file(target());
        EXPECT_FALSE(file.write({"new"}));
        EXPECT_FALSE(file.replaceTarget());
    }
    // fs::exists would follow the dangling link and report false, so the link itself is examined.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target())));
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(InstallerPendingFile, RefusesAFileItsPermissionsLetNobodyWrite) {
    put(target(), "old\n");
    fs::permissions(target(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    {
        PendingFile file(target());
        EXPECT_FALSE(file.write({"new"}));
        EXPECT_FALSE(file.replaceTarget());
    }
    EXPECT_EQ(contents(target()), "old\n");
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(InstallerPendingFile, RefusesAFileTheUserMayNotWriteThoughOthersMay) {
#if defined(__unix__)
    if (geteuid() == 0) GTEST_SKIP() << "running as root, whom the system lets write any file";
#endif
    put(target(), "old\n");
    // Writable for the group only: the owner, this user, may not write it.
    fs::permissions(target(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write);
    {
        PendingFile file(target());
        EXPECT_FALSE(file.write({"new"}));
        EXPECT_FALSE(file.replaceTarget());
    }
    EXPECT_EQ(contents(target()), "old\n");
    EXPECT_FALSE(fs::exists(temporary()));
}

}  // namespace
