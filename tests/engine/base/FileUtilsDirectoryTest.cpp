/*
 * Exercises the directory, listing, size, rename and remove calls of FileUtils, first directly and
 * then in the forms that take a callback. The asynchronous tests give AsyncTaskPool a scheduler
 * owned by the fixture, and callbacks run only when pump() updates that scheduler on the test's
 * own thread. Each callback appends a text to an event list, so one comparison checks both the
 * results and their order.
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "base/AsyncTaskPool.h"
#include "base/Scheduler.h"
#include "engine/base/FileUtilsTestSupport.h"

using gx::FileUtils;
using gxtest::readFile;
using gxtest::writeFile;

namespace {

class FileUtilsDirectoryTest : public gxtest::FileUtilsTest {};

TEST_F(FileUtilsDirectoryTest, FileExtension) {
    // The extension runs from the last dot to the end and is lower-cased, so "x.tar.GZ" gives
    // ".gz" and a name without a dot gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/Image.PNG", ".png"}, {"noext", ""}, {"dir.d/file", ".d/file"}, {"x.tar.GZ", ".gz"}, {"", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(fu_->getFileExtension(c.first), c.second) << c.first;
    }
}

TEST_F(FileUtilsDirectoryTest, CreateListRenameRemove) {
    const std::string deep = temp_ + "a/b/c";
    EXPECT_TRUE(fu_->createDirectory(deep));
    EXPECT_TRUE(fu_->isDirectoryExist(deep));
    EXPECT_TRUE(fu_->createDirectory(deep)); // already there
    writeFile(temp_ + "a/one.txt", "1");
    writeFile(temp_ + "a/b/two.txt", "22");

    // The plain listing holds the "." and ".." entries, and folders end in a slash. Sorting makes
    // the comparison independent of directory order; "../" comes before "./" because '.' sorts
    // below '/'.
    auto listed = fu_->listFiles(temp_ + "a");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{temp_ + "a/../", temp_ + "a/./", temp_ + "a/b/",
                                                temp_ + "a/one.txt"}));

    std::vector<std::string> all;
    // The recursive form leaves out "." and ".." and lists a folder as well as its contents.
    fu_->listFilesRecursively(temp_ + "a/", &all);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{temp_ + "a/b/", temp_ + "a/b/c/", temp_ + "a/b/two.txt",
                                             temp_ + "a/one.txt"}));
    EXPECT_TRUE(fu_->listFiles(temp_ + "none").empty());

    EXPECT_EQ(fu_->getFileSize(temp_ + "a/b/two.txt"), 2);
    // A missing absolute path gives -1, while a relative name that resolves to nothing gives 0.
    EXPECT_EQ(fu_->getFileSize(temp_ + "a/none"), -1);
    EXPECT_EQ(fu_->getFileSize("relative/none"), 0);
    EXPECT_EQ(fu_->getFileSize("res/a.txt"), 8);

    // The three-text form joins as given.
    EXPECT_TRUE(fu_->renameFile(temp_ + "a/", "one.txt", "uno.txt"));
    EXPECT_EQ(readFile(temp_ + "a/uno.txt"), "1");
    EXPECT_TRUE(fu_->renameFile(temp_ + "a", "/uno.txt", "/eins.txt"));
    EXPECT_TRUE(fu_->isFileExist(temp_ + "a/eins.txt"));
    // The source was already renamed to eins.txt, so this has nothing to move and reports failure.
    EXPECT_FALSE(fu_->renameFile(temp_ + "a/uno.txt", temp_ + "a/x.txt"));

    EXPECT_TRUE(fu_->removeFile(temp_ + "a/eins.txt"));
    EXPECT_FALSE(fu_->removeFile(temp_ + "a/eins.txt"));
    // The folder still holds b/c and b/two.txt, so this also shows that removal takes the whole
    // tree.
    EXPECT_TRUE(fu_->removeDirectory(temp_ + "a"));
    EXPECT_FALSE(fu_->isDirectoryExist(temp_ + "a"));
    EXPECT_FALSE(fu_->removeDirectory(""));
}

TEST_F(FileUtilsDirectoryTest, RelativeDirectoriesResolveThroughSearchPaths) {
    EXPECT_TRUE(fu_->isDirectoryExist("res"));
    EXPECT_TRUE(fu_->isDirectoryExist("res")); // now from the cache
    EXPECT_FALSE(fu_->isDirectoryExist("nothing"));
    EXPECT_FALSE(fu_->isDirectoryExist("res/a.txt"));
    EXPECT_TRUE(fu_->isFileExist("res/a.txt"));
    EXPECT_FALSE(fu_->isFileExist("res/none.txt"));
}

// Runs the scheduler the way the frame loop does until done() or a time limit.
template <typename Done> bool pump(gx::Scheduler& scheduler, Done done) {
    // The limit turns a callback that never arrives into a failed assertion instead of a test that
    // hangs.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        scheduler.update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class FileUtilsAsyncTest : public gxtest::FileUtilsTest {
protected:
    void SetUp() override {
        gxtest::FileUtilsTest::SetUp();
        // This must be set before a test makes its first asynchronous call, as completions are
        // delivered through it.
        gx::AsyncTaskPool::setCompletionScheduler(&scheduler_);
    }
    void TearDown() override {
        // The pool goes first, while scheduler_ still exists and before the base class deletes the
        // temporary folder that tasks may be using.
        gx::AsyncTaskPool::destroyInstance();
        gx::AsyncTaskPool::setCompletionScheduler(nullptr);
        gxtest::FileUtilsTest::TearDown();
    }

    gx::Scheduler scheduler_;
};

TEST_F(FileUtilsAsyncTest, OperationsReportOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> events;
    bool offMain = false;
    auto note = [&](const std::string& event) {
        // Once set, the flag stays set, so a single callback on another thread is enough to fail
        // the test.
        offMain = offMain || std::this_thread::get_id() != mainThread;
        events.push_back(event);
    };
    const std::string path = temp_ + "async.txt";
    const std::string renamed = temp_ + "renamed.txt";

    fu_->writeStringToFile("written off the main thread", path,
                           [&](bool ok) { note(ok ? "write" : "write!"); });
    // Every step from here leans on the ones before it: the read needs the written file, the size
    // needs the rename, and the existence check needs the removal. Tasks run out of order would
    // change the events.
    fu_->getStringFromFile(path, [&](std::string text) { note("read:" + text); });
    fu_->createDirectory(temp_ + "sub/dir", [&](bool ok) { note(ok ? "mkdir" : "mkdir!"); });
    fu_->listFilesAsync(temp_, [&](std::vector<std::string> files) {
        std::sort(files.begin(), files.end());
        std::string joined;
        for (const auto& f : files) {
            // Cutting off the temp_ prefix keeps the random folder name out of the expected text.
            joined += f.substr(temp_.size()) + ",";
        }
        note("list:" + joined);
    });
    fu_->renameFile(path, renamed, [&](bool ok) { note(ok ? "rename" : "rename!"); });
    fu_->getFileSize(renamed, [&](long size) { note("size:" + std::to_string(size)); });
    fu_->removeFile(renamed, [&](bool ok) { note(ok ? "remove" : "remove!"); });
    fu_->isFileExist(renamed, [&](bool exists) { note(exists ? "exists" : "gone"); });
    fu_->getDataFromFile(temp_ + "missing", [&](gx::Data data) { note(data.isNull() ? "no-data" : "data"); });
    fu_->removeDirectory(temp_ + "sub", [&](bool ok) { note(ok ? "rmdir" : "rmdir!"); });
    // No callback: nothing to deliver, and nothing fails.
    fu_->isDirectoryExist(temp_, std::function<void(bool)>());

    EXPECT_TRUE(events.empty()); // nothing is delivered before the scheduler runs
    // Ten of the eleven calls carry a callback, so ten events mean that all have reported.
    // "size:27" is the length of the text written first.
    ASSERT_TRUE(pump(scheduler_, [&] { return events.size() == 10; }));
    EXPECT_FALSE(offMain);
    EXPECT_EQ(events, (std::vector<std::string>{"write", "read:written off the main thread", "mkdir",
                                                "list:../,./,async.txt,sub/,", "rename", "size:27", "remove",
                                                "gone", "no-data", "rmdir"}));
    EXPECT_FALSE(fu_->isDirectoryExist(temp_ + "sub"));
}

TEST_F(FileUtilsAsyncTest, RelativeNamesResolveWhenTheCallIsMade) {
    fu_->addSearchPath(temp_, true);
    std::vector<std::string> events;
    // The file does not exist yet when the read is asked for: it resolves to nothing.
    fu_->writeStringToFile("late", temp_ + "late.txt",
                           [&](bool ok) { events.push_back(ok ? "write" : "!"); });
    // The name is turned into a path during this call, not when the task runs. The read therefore
    // yields an empty text although the write reports before it.
    fu_->getStringFromFile("late.txt", [&](std::string text) { events.push_back("read:" + text); });
    fu_->getStringFromFile("res/a.txt", [&](std::string text) { events.push_back("read:" + text); });
    ASSERT_TRUE(pump(scheduler_, [&] { return events.size() == 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"write", "read:", "read:bundle a"}));
}

} // namespace
