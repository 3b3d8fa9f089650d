// A file replaced whole or not at all: until the commit the old file is there byte for byte,
// a discarded or failed write leaves it so, and no temporary file stays behind.

#include "files/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() /
                 ("zorv-whole-file-" + std::to_string(std::random_device{}()));
        fs::create_directory(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    std::string Name(const char* name) const { return (Folder / name).string(); }
    void Write(const char* name, const std::string& text) const {
        std::ofstream(Folder / name, std::ios::binary) << text;
    }
    std::string Read(const char* name) const {
        std::ifstream file(Folder / name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Every name in the folder, in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path Folder;
};

TEST_F(WholeFileTest, TheOldFileStaysUntilTheCommit) {
    Write("a.log", "old\n");
    WholeFile file;
    ASSERT_TRUE(file.Open(Name("a.log")));
    file.Stream() << "new\n";
    file.Stream().flush();
    EXPECT_EQ(Read("a.log"), "old\n");
    EXPECT_EQ(Names().size(), 2u); // the file and its temporary
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Read("a.log"), "new\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.log"}));
}

TEST_F(WholeFileTest, ADiscardedWriteLeavesTheOldFileOrNone) {
    Write("a.log", "old\n");
    {
        WholeFile file;
        ASSERT_TRUE(file.Open(Name("a.log")));
        file.Stream() << "new\n";
        file.Discard();
        EXPECT_FALSE(file.Commit());
    }
    {
        WholeFile unfinished; // dropped without a commit
        ASSERT_TRUE(unfinished.Open(Name("b.log")));
        unfinished.Stream() << "new\n";
    }
    EXPECT_EQ(Read("a.log"), "old\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.log"}));
}

TEST_F(WholeFileTest, AFolderThatIsNotThereIsTheFailure) {
    errno = 0;
    EXPECT_FALSE(WriteFileWhole(Name("missing/a.log"), "new\n"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(Names().empty());
}

// The mode of the file replaced, and its links: a link stays a link to the new contents.
TEST_F(WholeFileTest, TheReplacedFileKeepsItsModeAndItsLinks) {
    Write("a.png", "old");
    fs::permissions(Folder / "a.png", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("a.png", Folder / "link.png");
    ASSERT_TRUE(WriteFileWhole(Name("link.png"), "new"));
    EXPECT_TRUE(fs::is_symlink(Folder / "link.png"));
    EXPECT_EQ(Read("a.png"), "new");
    EXPECT_EQ(fs::status(Folder / "a.png").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "link.png"}));
}

// A device has no old contents: it is written in place, and stays the device.
TEST_F(WholeFileTest, ADeviceIsWrittenInPlace) {
    ASSERT_TRUE(WriteFileWhole("/dev/null", "bytes"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    errno = 0;
    EXPECT_FALSE(WriteFileWhole("/dev/full", std::string(100000, 'x')));
    EXPECT_EQ(errno, ENOSPC);
}

} // namespace
} // namespace zorv::test
