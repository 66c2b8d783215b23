/*
 * Checks that a task runs its body once per activated thread and that waiting joins those threads.
 * The tasks count runs and exits in atomics, because several threads update them at once, and the
 * tests read the totals after a wait.
 */
#include "nxf/reactor/CTask.h"
#include "nxf/reactor/CThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using nxf::CTask;
using nxf::CThreadManager;

namespace {

class CountingTask : public CTask {
public:
    explicit CountingTask(CThreadManager* manager) : CTask(manager) {}
    // Joins here, while the counters and overrides still exist; in the base destructor it would be
    // too late for a running thread.
    ~CountingTask() override { wait(); }
    int run() override {
        ++runs;
        return 0;
    }
    void onThreadExit() override { ++exits; }
    std::atomic<int> runs{0};
    std::atomic<int> exits{0};
};

TEST(Task, ActivatedThreadsRunOnceEachAndAreJoinedByWait) {
    CThreadManager manager;
    CountingTask task(&manager);
    EXPECT_EQ(task.activate(3), 0);
    EXPECT_EQ(task.wait(), 0);
    EXPECT_EQ(task.runs, 3);
    EXPECT_EQ(task.exits, 3);
    EXPECT_EQ(task.runningThreads(), 0);

    CountingTask other(&manager);
    EXPECT_EQ(other.activate(2), 0);
    EXPECT_EQ(task.activate(1), 0);
    // Total for task: 3 earlier runs plus 1.
    EXPECT_EQ(manager.wait(&task), 0); // joins only that task's thread
    EXPECT_EQ(task.runs, 4);
    EXPECT_EQ(manager.waitAll(), 0);
    EXPECT_EQ(other.runs, 2);
}

TEST(Task, ActivatingNoThreadsStartsNothing) {
    CountingTask task(CThreadManager::instance());
    EXPECT_EQ(task.threadManager(), CThreadManager::instance());
    EXPECT_EQ(task.activate(0), 0);
    EXPECT_EQ(task.runningThreads(), 0);
    EXPECT_EQ(task.wait(), 0);
}

TEST(Task, TheDefaultTaskUsesTheProcessWideManager) {
    CTask task;
    EXPECT_EQ(task.threadManager(), CThreadManager::instance());
    EXPECT_EQ(task.run(), 0);
}

} // namespace
