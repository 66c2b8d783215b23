#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "StorageTestSupport.h"
#include "host/storage/FileGate.h"
#include "host/storage/Paths.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using host::FileGate;

namespace {

// An admitted folder with links planted in it, each leading to a folder outside that
// holds a file no change may touch.
class FileGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_scratch.path().empty());
        fs::create_directories(_admitted + "/real");
        fs::create_directories(_outside);
        hosttest::writeText(_outside + "/victim", "kept");
        fs::create_symlink(_outside, _admitted + "/away");
        fs::create_symlink(_outside + "/victim", _admitted + "/leaf");
        fs::create_symlink(_outside, _admitted + "/real/away");
        // A second name of the victim, which no link check sees.
        fs::create_hard_link(_outside + "/victim", _admitted + "/hard");
    }

    // Nothing beside the victim, and the victim as it was.
    void expectOutsideUntouched() {
        EXPECT_EQ(hosttest::readText(_outside + "/victim"), "kept");
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(_outside))
            entries += entry.path().filename() == "victim" ? 0 : 1;
        EXPECT_EQ(entries, 0u);
    }

    testsupport::TempFolder _scratch{"host-gate"};
    const std::string _admitted = _scratch.path() + "/admitted";
    const std::string _outside = _scratch.path() + "/outside";
    const FileGate _gate{{_admitted}};
};

bool openAndClose(const FileGate& gate, const std::string& path, int flags) {
    const int fd = gate.openFile(path, flags, 0644);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// Every change through a link planted below the admitted folder is refused, at the last
// component as at one in the middle, and nothing outside changes.
TEST_F(FileGateTest, PlantedLinksAreNeverFollowed) {
    const std::string a = _admitted;
    struct Case {
        const char* what;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"write through a folder link", [&] { return _gate.writeFile(a + "/away/new", "x", 1); }},
        {"write through a deeper link", [&] { return _gate.writeFile(a + "/real/away/new", "x", 1); }},
        {"open a file link", [&] { return openAndClose(_gate, a + "/leaf", O_WRONLY | O_TRUNC); }},
        {"append through a file link", [&] { return openAndClose(_gate, a + "/leaf", O_WRONLY | O_APPEND); }},
        {"open through a folder link",
         [&] { return openAndClose(_gate, a + "/away/new", O_WRONLY | O_CREAT); }},
        {"make a folder through a link", [&] { return _gate.makeFolders(a + "/away/sub/deeper"); }},
        {"remove through a link", [&] { return _gate.remove(a + "/away/victim"); }},
        {"remove a tree through a link", [&] { return _gate.removeTree(a + "/real/away/victim"); }},
        {"rename out through a link", [&] { return _gate.rename(a + "/real", a + "/away/real"); }},
        {"rename in through a link", [&] { return _gate.rename(a + "/away/victim", a + "/taken"); }},
        {"climb with ..", [&] { return _gate.writeFile(a + "/real/../../outside/new", "x", 1); }},
        {"name outside", [&] { return _gate.writeFile(_outside + "/new", "x", 1); }},
        {"remove the admitted folder", [&] { return _gate.removeTree(a); }},
        {"truncate a hard link", [&] { return openAndClose(_gate, a + "/hard", O_WRONLY | O_TRUNC); }},
        {"append to a hard link", [&] { return openAndClose(_gate, a + "/hard", O_WRONLY | O_APPEND); }},
        {"write into a hard link", [&] { return openAndClose(_gate, a + "/hard", O_RDWR); }},
        {"create over a hard link",
         [&] { return openAndClose(_gate, a + "/hard", O_WRONLY | O_CREAT | O_TRUNC); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.change());
    }
    expectOutsideUntouched();
    std::string reason;
    EXPECT_FALSE(_gate.admits(a + "/away/x", false, &reason));
    EXPECT_NE(reason.find("away in " + a + "/away/x is a link"), std::string::npos) << reason;
    EXPECT_EQ(_gate.openFile(a + "/hard", O_WRONLY | O_APPEND, 0644, &reason), -1);
    EXPECT_NE(reason.find("hard links"), std::string::npos) << reason;
    EXPECT_TRUE(fs::is_directory(a + "/real"));
    // Reading a hard link is no change; replacing it replaces the name, not the file.
    EXPECT_TRUE(openAndClose(_gate, a + "/hard", O_RDONLY));
    EXPECT_TRUE(_gate.writeFile(a + "/hard", "new", 3));
    EXPECT_EQ(hosttest::readText(a + "/hard"), "new");
    expectOutsideUntouched();
}

// Whatever the gate admits and makes, it can write and remove: a name up to the system's
// longest (its temporary file beside it included), and a tree deeper than a walk keeping a
// descriptor a level would go.
TEST_F(FileGateTest, WhatTheGateMakesItCanWriteAndRemove) {
    const std::string a = _admitted;
    for (const size_t length : {200, 230, 255}) {
        SCOPED_TRACE(length);
        const std::string name = a + "/" + std::string(length, 'n');
        std::string reason;
        EXPECT_TRUE(_gate.writeFile(name, "long", 4, 0, &reason)) << reason;
        EXPECT_EQ(hosttest::readText(name), "long");
        EXPECT_TRUE(_gate.writeFile(name, "longer", 6, 0, &reason)) << reason;
        EXPECT_EQ(hosttest::readText(name), "longer");
    }
    std::string deep = a + "/deep";
    for (int level = 0; level < 400; ++level)
        deep += level % 50 == 0 ? "/wide" : "/d";
    ASSERT_TRUE(_gate.makeFolders(deep));
    // Files and folders at several levels, and a link that must be removed as a link.
    ASSERT_TRUE(_gate.writeFile(deep + "/leaf", "x", 1));
    ASSERT_TRUE(_gate.makeFolders(a + "/deep/wide/d/side/empty"));
    ASSERT_TRUE(_gate.writeFile(a + "/deep/wide/d/side/file", "y", 1));
    fs::create_symlink(_outside, a + "/deep/wide/d/d/away");
    std::string reason;
    EXPECT_TRUE(_gate.removeTree(a + "/deep", &reason)) << reason;
    EXPECT_FALSE(fs::exists(a + "/deep"));
    expectOutsideUntouched();
}

// Inside, the gate does what it is asked; a link at the last component is the entry itself.
TEST_F(FileGateTest, ChangesInsideWork) {
    const std::string a = _admitted;
    ASSERT_TRUE(_gate.makeFolders(a + "/made/deeper/"));
    ASSERT_TRUE(_gate.makeFolders(a));
    ASSERT_TRUE(_gate.writeFile(a + "/made/deeper/file", "one", 3));
    ASSERT_TRUE(_gate.writeFile(a + "/made/deeper/file", "two", 3));
    EXPECT_EQ(hosttest::readText(a + "/made/deeper/file"), "two");
    const int fd = _gate.openFile(a + "/made/log", O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ab", 2), 2);
    ::close(fd);
    EXPECT_TRUE(_gate.rename(a + "/made/log", a + "/real/log"));
    EXPECT_EQ(hosttest::readText(a + "/real/log"), "ab");
    // Replacing or removing a link changes the link, never the file it leads to.
    EXPECT_TRUE(_gate.writeFile(a + "/leaf", "new", 3));
    EXPECT_FALSE(fs::is_symlink(a + "/leaf"));
    EXPECT_TRUE(_gate.remove(a + "/real/away"));
    EXPECT_TRUE(_gate.removeTree(a + "/away"));
    EXPECT_TRUE(_gate.removeTree(a + "/made"));
    EXPECT_FALSE(fs::exists(a + "/made"));
    expectOutsideUntouched();
    // No temporary file is left beside the written ones.
    for (const auto& entry : fs::directory_iterator(a))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// A link above the admitted folder is its own business: reaching the folder through one is
// fine, as the folder is known by what it is, not by its name.
TEST_F(FileGateTest, TheAdmittedFolderMayBeReachedThroughALink) {
    fs::create_symlink(_admitted, _scratch.path() + "/alias");
    EXPECT_TRUE(_gate.writeFile(_scratch.path() + "/alias/real/through", "x", 1));
    EXPECT_EQ(hosttest::readText(_admitted + "/real/through"), "x");
    EXPECT_TRUE(FileGate({_scratch.path() + "/alias"}).writeFile(_admitted + "/real/direct", "y", 1));
    EXPECT_FALSE(FileGate({_scratch.path() + "/missing"}).writeFile(_admitted + "/real/none", "z", 1));
}

// The exact mode a credential file asks for holds also when the file was there, wider.
TEST_F(FileGateTest, AnExactModeReplacesTheOldOne) {
    const std::string file = _admitted + "/secret";
    hosttest::writeText(file, "old");
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(_gate.writeFile(file, "new", 3, 0600));
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(_gate.writeFile(file, "newer", 5));
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The program's temporary folder is a private folder of its own inside the system's, and
// the gate admits that folder only, not the system's.
TEST(ProgramTemporaryFolder, IsItsOwnInsideTheSystemOne) {
    const std::string folder = host::Paths::temporaryDirectory();
    ASSERT_FALSE(folder.empty());
    const std::string system = testsupport::TempFolder::systemFolder();
    EXPECT_EQ(fs::canonical(fs::path(folder)).parent_path(), fs::canonical(system));
    struct stat info;
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(host::Paths::temporaryDirectory(), folder);

    const FileGate gate = FileGate::dataAndTemporary();
    EXPECT_TRUE(gate.admits(folder + "/a"));
    EXPECT_FALSE(gate.admits(system + "/a"));
    EXPECT_FALSE(gate.admits(folder + "/../a"));
}

} // namespace
