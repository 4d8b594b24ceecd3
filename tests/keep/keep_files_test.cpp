// The kept files on disk: careful reads, whole writes, bad files moved aside (never deleted),
// the folders' places, the instance lock and the writer thread.
#include "keep/file_writer.h"
#include "keep/state_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A private folder, removed with everything in it at the end.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "keep-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
    std::string operator/(const char* name) const { return (path / name).string(); }
};

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Guards against the files landing anywhere but the XDG folders (or their defaults), also when a
// variable is empty or relative, which the XDG base directory rules say to ignore.
TEST(KeepFiles, FoldersFollowTheXdgBaseDirectoryRules) {
    const auto env = [](std::map<std::string, std::string> vars) {
        return [vars = std::move(vars)](const char* name) -> const char* {
            const auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    };
    EXPECT_EQ(keep::stateFolder(env({{"HOME", "/home/p"}})), "/home/p/.local/state/Talbrisk");
    EXPECT_EQ(keep::dataFolder(env({{"HOME", "/home/p"}})), "/home/p/.local/share/Talbrisk");
    EXPECT_EQ(keep::stateFolder(env({{"HOME", "/home/p"}, {"XDG_STATE_HOME", "/s"}})),
              "/s/Talbrisk");
    EXPECT_EQ(keep::dataFolder(env({{"HOME", "/home/p"}, {"XDG_DATA_HOME", "rel"}})),
              "/home/p/.local/share/Talbrisk");
    EXPECT_EQ(keep::stateFolder(env({{"HOME", "/home/p"}, {"XDG_STATE_HOME", ""}})),
              "/home/p/.local/state/Talbrisk");
}

// Guards against a partial file, a stray temporary, or a write that fails without saying so.
TEST(KeepFiles, AtomicWriteMakesFoldersAndLeavesOnlyTheFile) {
    TempFolder dir;
    const std::string path = (dir.path / "a/b/game.txt").string();
    ASSERT_TRUE(keep::writeAtomically(path, "one\r\n"));
    ASSERT_TRUE(keep::writeAtomically(path, "two\r\n"));
    const keep::ReadResult read = keep::readFile(path, 100);
    EXPECT_EQ(read.status, keep::ReadStatus::Read);
    EXPECT_EQ(read.text, "two\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "a/b"), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A folder in the way of the file: the write fails and leaves it, and no temporary behind.
    fs::create_directory(dir / "in-the-way");
    EXPECT_FALSE(keep::writeAtomically(dir / "in-the-way", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "in-the-way"));
    EXPECT_TRUE(keep::removeKept(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(keep::removeKept(path)); // nothing there is fine
}

// Guards against reading (or hanging on, or following) anything but a plain file of sane size,
// and against a bad file being lost: it is moved aside whole, under a new name.
TEST(KeepFiles, BadThingsAreRefusedAndMovedAsideWhole) {
    TempFolder dir;
    writeText(dir / "elsewhere", "a file the link points at\r\n");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"folder", [](const std::string& p) { fs::create_directory(p); }},
        {"symlink", [&dir](const std::string& p) { fs::create_symlink(dir / "elsewhere", p); }},
        {"fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }},
        {"too big", [](const std::string& p) { writeText(p, std::string(101, 'x')); }},
    };
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        c.make(path);
        EXPECT_EQ(keep::readFile(path, 100).status, keep::ReadStatus::Bad) << c.name;
        const auto aside = keep::moveAside(path);
        ASSERT_TRUE(aside) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.name;
        EXPECT_TRUE(fs::exists(fs::symlink_status(*aside))) << c.name;
        EXPECT_NE(aside->find(".bad-"), std::string::npos);
    }
    EXPECT_EQ(readText(dir.path / "elsewhere"), "a file the link points at\r\n");
    EXPECT_EQ(keep::readFile(dir / "missing", 100).status, keep::ReadStatus::Missing);
    // A second bad file of the same name in the same second gets a name of its own.
    writeText(dir / "twice", "1");
    const auto first = keep::moveAside(dir / "twice");
    writeText(dir / "twice", "2");
    const auto second = keep::moveAside(dir / "twice");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(readText(*first) + readText(*second), "12");
}

// Guards against two running copies both keeping the game: the second finds the lock taken
// (flock locks belong to an open file, so a second open in the same process is refused too),
// and the lock is free again once its holder is gone.
TEST(KeepFiles, OneHolderOfTheLock) {
    TempFolder dir;
    const std::string folder = dir / "state/Talbrisk";
    {
        keep::InstanceLock first;
        keep::InstanceLock second;
        EXPECT_EQ(first.acquire(folder), keep::InstanceLock::Outcome::Held);
        EXPECT_EQ(second.acquire(folder), keep::InstanceLock::Outcome::Busy);
        EXPECT_FALSE(second.held());
    }
    keep::InstanceLock again;
    EXPECT_EQ(again.acquire(folder), keep::InstanceLock::Outcome::Held);
    // A folder that cannot be made (a file stands where its parent would be).
    writeText(dir / "file", "");
    keep::InstanceLock nowhere;
    EXPECT_EQ(nowhere.acquire(dir / "file/Talbrisk"), keep::InstanceLock::Outcome::Unavailable);
}

// Guards against the writer losing the last request, writing an older text over a newer one,
// or a removal being overtaken by an earlier write.
TEST(KeepFiles, WriterEndsWithTheLastRequest) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    {
        keep::FileWriter writer;
        for (int i = 0; i < 200; ++i) {
            writer.write(path, std::to_string(i));
        }
        writer.flush();
        EXPECT_EQ(readText(path), "199");
        EXPECT_TRUE(writer.lastSucceeded(path));
        writer.write(path, "x");
        writer.remove(path);
        writer.flush();
        EXPECT_FALSE(fs::exists(path));
        writer.write(path, "last");
    } // the destructor finishes what was asked
    EXPECT_EQ(readText(path), "last");
}

} // namespace
