#include <atomic>
#include <thread>

#include "engine/io/FileUtilsTestSupport.h"

using gx::Value;
using gx::ValueMap;
using gxtest::bundleDir;
using gxtest::updateDir;

namespace {

class FileUtilsThreadTest : public gxtest::FileUtilsTest {};

// Workers resolve names while the main thread keeps replacing the lookup dictionary and
// the search paths. Every answer must be one that some installed state gives; run under
// ThreadSanitizer this also shows the shared state is guarded.
TEST_F(FileUtilsThreadTest, ResolvingWhileTheMainThreadReplacesTheDictionary) {
    ValueMap first;
    first["logo.png"] = Value("5d41402abc4b2a76b9719d911017c592");
    first["alias.txt"] = Value("res/a.txt");
    ValueMap second;
    second["logo.png"] = Value("7d793037a0760186574b0282f2f435e7");
    second["alias.txt"] = Value("res/only-bundle.txt");

    const std::string logo1 = bundleDir() + "5/d/4/5d41402abc4b2a76b9719d911017c592";
    const std::string logo2 = bundleDir() + "7d793037a0760186574b0282f2f435e7";
    const std::string alias[] = {bundleDir() + "res/a.txt", updateDir() + "res/a.txt",
                                 bundleDir() + "res/only-bundle.txt"};

    _fu->setFilenameLookupDictionary(first);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<long> resolved{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                const std::string logo = _fu->fullPathForFilename("logo.png");
                const std::string a = _fu->fullPathForFilename("alias.txt");
                if (logo != logo1 && logo != logo2) {
                    ++wrong;
                }
                if (a != alias[0] && a != alias[1] && a != alias[2]) {
                    ++wrong;
                }
                _fu->getNewFilename("logo.png");
                _fu->isFileExist("res/a.txt");
                ++resolved;
            }
        });
    }
    for (int round = 0; round < 300; ++round) {
        // Each change waits for fresh answers from the workers, so however the machine
        // schedules the threads, every round is resolved against while it is installed.
        const long before = resolved.load();
        _fu->setFilenameLookupDictionary(round % 2 == 0 ? second : first);
        if (round % 10 == 0) {
            _fu->addSearchPath(updateDir(), true);
            _fu->setSearchPaths({});
            _fu->setSearchResolutionsOrder({round % 20 == 0 ? "hd" : ""});
        }
        while (resolved.load() < before + 2)
            std::this_thread::yield();
    }
    stop = true;
    for (auto& w : workers) {
        w.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(resolved.load(), 0);

    // Once the threads are done the cache answers for the state installed last.
    _fu->setFilenameLookupDictionary(first);
    EXPECT_EQ(_fu->fullPathForFilename("logo.png"), logo1);
    _fu->setFilenameLookupDictionary(second);
    EXPECT_EQ(_fu->fullPathForFilename("logo.png"), logo2);
}

} // namespace
