/*
 * Exercises the directory, rename, remove and size calls of FileUtils on real folders, first
 * directly and then through their callback forms. The direct tests also pin down which folders may
 * be changed, using links and ".." paths that lead to a folder outside. The callback tests hand
 * the task pool a scheduler owned by the fixture, and results arrive only when pump runs that
 * scheduler on the test's thread. Those tests therefore start their operations first, then pump
 * until the expected number of events has come in.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/io/FileUtilsTestSupport.h"
#include "host/storage/Paths.h"
#include "scheduler/AsyncTaskPool.h"
#include "scheduler/Scheduler.h"

using gx::FileUtils;
using gxtest::readFile;
using gxtest::writeFile;

namespace {

// Adds nothing to the shared fixture, which supplies _fu and the scratch folder _temp; it gives
// these tests their own group name.
class FileUtilsDirectoryTest : public gxtest::FileUtilsTest {};

TEST_F(FileUtilsDirectoryTest, FileExtension) {
    // The extension runs from the last dot of the whole text, in lower case. Slashes are not
    // looked at, so "dir.d/file" gives ".d/file", and callers may rely on that.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/Image.PNG", ".png"}, {"noext", ""}, {"dir.d/file", ".d/file"}, {"x.tar.GZ", ".gz"}, {"", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(_fu->getFileExtension(c.first), c.second) << c.first;
    }
}

TEST_F(FileUtilsDirectoryTest, CreateListRenameRemove) {
    // None of a, b or c exists yet, so one call has to make all three levels.
    const std::string deep = _temp + "a/b/c";
    EXPECT_TRUE(_fu->createDirectory(deep));
    EXPECT_TRUE(_fu->isDirectoryExist(deep));
    EXPECT_TRUE(_fu->createDirectory(deep)); // already there
    writeFile(_temp + "a/one.txt", "1");
    writeFile(_temp + "a/b/two.txt", "22");

    // The order of a listing is not fixed, so it is sorted before comparing. "../" sorts before
    // "./" because '.' comes before '/' in ASCII.
    auto listed = _fu->listFiles(_temp + "a");
    std::sort(listed.begin(), listed.end());
    // The plain listing holds full paths, includes the two dot entries and ends folders with a
    // slash. It stays on one level, so two.txt is missing here.
    EXPECT_EQ(listed, (std::vector<std::string>{_temp + "a/../", _temp + "a/./", _temp + "a/b/",
                                                _temp + "a/one.txt"}));

    std::vector<std::string> all;
    // The recursive form appends to the given vector, leaves out the dot entries and lists folders
    // as well as files.
    _fu->listFilesRecursively(_temp + "a/", &all);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{_temp + "a/b/", _temp + "a/b/c/", _temp + "a/b/two.txt",
                                             _temp + "a/one.txt"}));
    EXPECT_TRUE(_fu->listFiles(_temp + "none").empty());

    EXPECT_EQ(_fu->getFileSize(_temp + "a/b/two.txt"), 2);
    // A missing file gives -1 for an absolute path but 0 for a relative name that no search path
    // resolves, so 0 does not prove that a file exists.
    EXPECT_EQ(_fu->getFileSize(_temp + "a/none"), -1);
    EXPECT_EQ(_fu->getFileSize("relative/none"), 0);
    EXPECT_EQ(_fu->getFileSize("res/a.txt"), 8);

    // The three-text form joins as given.
    EXPECT_TRUE(_fu->renameFile(_temp + "a/", "one.txt", "uno.txt"));
    EXPECT_EQ(readFile(_temp + "a/uno.txt"), "1");
    EXPECT_TRUE(_fu->renameFile(_temp + "a", "/uno.txt", "/eins.txt"));
    EXPECT_TRUE(_fu->isFileExist(_temp + "a/eins.txt"));
    // The file was renamed to eins.txt by now, so the source is missing.
    EXPECT_FALSE(_fu->renameFile(_temp + "a/uno.txt", _temp + "a/x.txt"));

    EXPECT_TRUE(_fu->removeFile(_temp + "a/eins.txt"));
    EXPECT_FALSE(_fu->removeFile(_temp + "a/eins.txt"));
    // The folder still holds b, c and two.txt, so removal has to take the whole tree.
    EXPECT_TRUE(_fu->removeDirectory(_temp + "a"));
    EXPECT_FALSE(_fu->isDirectoryExist(_temp + "a"));
    EXPECT_FALSE(_fu->removeDirectory(""));
}

TEST_F(FileUtilsDirectoryTest, RelativeDirectoriesResolveThroughSearchPaths) {
    EXPECT_TRUE(_fu->isDirectoryExist("res"));
    EXPECT_TRUE(_fu->isDirectoryExist("res")); // now from the cache
    EXPECT_FALSE(_fu->isDirectoryExist("nothing"));
    // The path exists but is a file, so existing is not enough to count as a directory.
    EXPECT_FALSE(_fu->isDirectoryExist("res/a.txt"));
    EXPECT_TRUE(_fu->isFileExist("res/a.txt"));
    EXPECT_FALSE(_fu->isFileExist("res/none.txt"));
}

// Runs the scheduler the way the frame loop does until done() or a time limit.
template <typename Done> bool pump(gx::Scheduler& scheduler, Done done) {
    // A steady clock keeps the ten seconds right even if the system time is changed during the
    // test.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            // Returning false lets the caller's ASSERT report a lost callback instead of hanging.
            return false;
        }
        // Finished operations deliver their callbacks from inside this call, on the thread that
        // runs pump.
        scheduler.update(0.0f);
        // Gives the worker threads time to run instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Writes, renames, removals and new folders stay inside the writable, caches and program's
// temporary folders, with ".." folded and no link below them followed; reads go anywhere.
// "Outside" is a folder in the system's temporary folder, beside the program's own.
TEST_F(FileUtilsDirectoryTest, ChangesStayInsideTheWritableCachesAndTemporaryFolders) {
    namespace fs = std::filesystem;
    // These folder names end in a slash because the cases below append file names directly.
    const std::string temporary = host::Paths::temporaryDirectory() + "/";
    const std::string documents = _temp + "data/Documents/";
    const std::string caches = _temp + "data/Caches/";
    testsupport::TempFolder elsewhere("gx-outside");
    const std::string outside = elsewhere.slashed();
    const std::string system = testsupport::TempFolder::systemFolder() + "/";
    for (const std::string& folder : {documents, caches, outside + "dir"})
        fs::create_directories(folder);
    writeFile(outside + "victim.txt", "kept");
    // One link leads to a folder and one to a file. Both sit inside the writable folder, so a
    // check of the path text alone would let changes through them pass.
    fs::create_symlink(outside, documents + "link");
    fs::create_symlink(outside + "victim.txt", documents + "victim-link");
    // The program's folder sits in the system's; a climb out of it stays refused.
    const std::string outsideName = elsewhere.path().substr(elsewhere.path().rfind('/') + 1) + "/";
    const std::string climb = temporary + "../" + outsideName;
    // From Documents up through data, the fixture's folder and the program's temporary one.
    const std::string upFromDocuments = documents + "../../../../" + outsideName;

    struct Case {
        const char* what;
        // Held as a function so that the change runs in the loop below, while output is being
        // captured.
        std::function<bool()> change;
        bool allowed;
    };
    // The order matters. The first write makes the a.txt that the rename cases start from, the
    // inside rename turns it into b.txt, and the folder link is removed last because earlier cases
    // go through it.
    const Case cases[] = {
        {"write in the writable folder", [&] { return _fu->writeStringToFile("a", documents + "a.txt"); },
         true},
        {"write in the caches folder", [&] { return _fu->writeStringToFile("a", caches + "a.txt"); }, true},
        {"write in the program's temporary folder",
         [&] {
             // Also cleans up after itself, and counts as allowed only if both the write and the
             // removal succeed.
             return _fu->writeStringToFile("a", temporary + "gx-files-a.txt") &&
                    _fu->removeFile(temporary + "gx-files-a.txt");
         },
         true},
        {"write in the system's temporary folder",
         [&] { return _fu->writeStringToFile("x", system + "gx-files-system.txt"); }, false},
        {"write out of the program's temporary folder",
         [&] { return _fu->writeStringToFile("x", climb + "climbed.txt"); }, false},
        {"write through ..", [&] { return _fu->writeStringToFile("x", upFromDocuments + "up.txt"); }, false},
        {"write at an absolute path", [&] { return _fu->writeStringToFile("x", outside + "abs.txt"); },
         false},
        {"write through a link", [&] { return _fu->writeStringToFile("x", documents + "link/linked.txt"); },
         false},
        {"folder in the writable folder", [&] { return _fu->createDirectory(documents + "sub/deeper/"); },
         true},
        {"folder through a link", [&] { return _fu->createDirectory(documents + "link/sub"); }, false},
        {"folder outside", [&] { return _fu->createDirectory(outside + "new"); }, false},
        {"remove outside", [&] { return _fu->removeFile(outside + "victim.txt"); }, false},
        {"remove through ..", [&] { return _fu->removeFile(upFromDocuments + "victim.txt"); }, false},
        {"remove through a link", [&] { return _fu->removeFile(documents + "link/victim.txt"); }, false},
        {"rename out", [&] { return _fu->renameFile(documents + "a.txt", outside + "moved.txt"); }, false},
        {"rename in", [&] { return _fu->renameFile(outside + "victim.txt", documents + "taken.txt"); },
         false},
        {"rename through a link",
         [&] { return _fu->renameFile(documents + "a.txt", documents + "link/moved.txt"); }, false},
        {"rename inside", [&] { return _fu->renameFile(documents + "a.txt", documents + "b.txt"); }, true},
        {"remove a folder outside", [&] { return _fu->removeDirectory(outside + "dir"); }, false},
        {"remove a folder through a link", [&] { return _fu->removeDirectory(documents + "link/dir"); },
         false},
        {"replace a link to a file", [&] { return _fu->writeStringToFile("y", documents + "victim-link"); },
         true},
        {"remove the link itself", [&] { return _fu->removeFile(documents + "link"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(c.change(), c.allowed);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // The message must appear exactly when the change is not allowed. This tells a real
        // refusal from a call that failed for another reason, such as a missing file.
        EXPECT_EQ(logged.find("FileUtils: refused to ") != std::string::npos, !c.allowed) << logged;
    }
    // A writable path set elsewhere widens nothing.
    _fu->setWritablePath(outside);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(_fu->writeStringToFile("x", outside + "set.txt"));
    ::testing::internal::GetCapturedStdout();
    // Undoes the change to the writable path before the remaining checks.
    _fu->setWritablePath("");

    // Nothing outside changed, and reads still go anywhere.
    EXPECT_EQ(readFile(outside + "victim.txt"), "kept");
    EXPECT_EQ(_fu->getStringFromFile(outside + "victim.txt"), "kept");
    EXPECT_TRUE(fs::is_directory(outside + "dir"));
    // These are the names the refused cases would have left in the outside folder.
    for (const char* name :
         {"up.txt", "abs.txt", "linked.txt", "sub", "new", "moved.txt", "set.txt", "climbed.txt"})
        EXPECT_FALSE(fs::exists(outside + name)) << name;
    EXPECT_FALSE(fs::exists(system + "gx-files-system.txt"));
    EXPECT_TRUE(fs::exists(documents + "b.txt"));
    // The write replaced the link with an ordinary file. Had it followed the link, victim.txt
    // would now hold "y" instead of "kept".
    EXPECT_EQ(readFile(documents + "victim-link"), "y");
}

// Routes the pool's completions to a scheduler that runs only when a test pumps it, so each test
// decides when callbacks arrive.
class FileUtilsAsyncTest : public gxtest::FileUtilsTest {
protected:
    void SetUp() override {
        gxtest::FileUtilsTest::SetUp();
        gx::AsyncTaskPool::setCompletionScheduler(&_scheduler);
    }
    void TearDown() override {
        // The pool goes first, while the scheduler it reports to is still set and alive.
        gx::AsyncTaskPool::destroyInstance();
        gx::AsyncTaskPool::setCompletionScheduler(nullptr);
        gxtest::FileUtilsTest::TearDown();
    }

    // Outlives TearDown, because the fixture object is destroyed after it.
    gx::Scheduler _scheduler;
};

TEST_F(FileUtilsAsyncTest, OperationsReportOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> events;
    bool offMain = false;
    auto note = [&](const std::string& event) {
        // Stays true once set, so one callback on a wrong thread is enough to fail the test.
        offMain = offMain || std::this_thread::get_id() != mainThread;
        events.push_back(event);
    };
    const std::string path = _temp + "async.txt";
    const std::string renamed = _temp + "renamed.txt";

    // Each operation depends on the ones before it: the read needs the write, the size needs the
    // rename, and the existence check needs the removal.
    _fu->writeStringToFile("written off the main thread", path,
                           [&](bool ok) { note(ok ? "write" : "write!"); });
    _fu->getStringFromFile(path, [&](std::string text) { note("read:" + text); });
    _fu->createDirectory(_temp + "sub/dir", [&](bool ok) { note(ok ? "mkdir" : "mkdir!"); });
    _fu->listFilesAsync(_temp, [&](std::vector<std::string> files) {
        // Sorted and stripped of the scratch folder's path, so the joined text is the same on
        // every run.
        std::sort(files.begin(), files.end());
        std::string joined;
        for (const auto& f : files) {
            joined += f.substr(_temp.size()) + ",";
        }
        note("list:" + joined);
    });
    _fu->renameFile(path, renamed, [&](bool ok) { note(ok ? "rename" : "rename!"); });
    _fu->getFileSize(renamed, [&](long size) { note("size:" + std::to_string(size)); });
    _fu->removeFile(renamed, [&](bool ok) { note(ok ? "remove" : "remove!"); });
    _fu->isFileExist(renamed, [&](bool exists) { note(exists ? "exists" : "gone"); });
    _fu->getDataFromFile(_temp + "missing", [&](gx::Data data) { note(data.isNull() ? "no-data" : "data"); });
    _fu->removeDirectory(_temp + "sub", [&](bool ok) { note(ok ? "rmdir" : "rmdir!"); });
    // No callback: nothing to deliver, and nothing fails.
    _fu->isDirectoryExist(_temp, std::function<void(bool)>());

    EXPECT_TRUE(events.empty()); // nothing is delivered before the scheduler runs
    // Ten of the eleven calls have a callback; the last one passes an empty function and adds no
    // event.
    ASSERT_TRUE(pump(_scheduler, [&] { return events.size() == 10; }));
    EXPECT_FALSE(offMain);
    // The size of 27 is the length of "written off the main thread", read after the rename.
    EXPECT_EQ(events, (std::vector<std::string>{"write", "read:written off the main thread", "mkdir",
                                                "list:../,./,async.txt,sub/,", "rename", "size:27", "remove",
                                                "gone", "no-data", "rmdir"}));
    EXPECT_FALSE(_fu->isDirectoryExist(_temp + "sub"));
}

TEST_F(FileUtilsAsyncTest, RelativeNamesResolveWhenTheCallIsMade) {
    _fu->addSearchPath(_temp, true);
    std::vector<std::string> events;
    // The file does not exist yet when the read is asked for: it resolves to nothing, though
    // the file is there before the worker reads. (An asynchronous write before the call would
    // race the call's own lookup.)
    _fu->getStringFromFile("late.txt", [&](std::string text) { events.push_back("read:" + text); });
    // The direct form finishes before it returns, so the file surely exists before the scheduler
    // is pumped.
    ASSERT_TRUE(_fu->writeStringToFile("late", _temp + "late.txt"));
    _fu->getStringFromFile("res/a.txt", [&](std::string text) { events.push_back("read:" + text); });
    ASSERT_TRUE(pump(_scheduler, [&] { return events.size() == 2; }));
    // The first read delivers an empty text instead of dropping its callback, and the second shows
    // that a name which resolves at the call is read normally.
    EXPECT_EQ(events, (std::vector<std::string>{"read:", "read:bundle a"}));
}

} // namespace
