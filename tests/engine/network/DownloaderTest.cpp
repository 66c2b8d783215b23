// The downloader as its users see it, over both back ends where they behave alike.

#include "DownloaderTestSupport.h"

#include <curl/curl.h>

using gx::network::Downloader;
using gx::network::DownloaderHints;
using Backend = gx::network::Downloader::Backend;

class DownloaderFrontTest : public DownloaderFixture {};

TEST_F(DownloaderFrontTest, EmptyArgumentsAreRefusedAtOnceWithAnEmptyTask) {
    std::unique_ptr<Downloader> downloader = make();
    EXPECT_EQ(downloader->createDownloadDataTask("", "d"), nullptr);
    EXPECT_EQ(downloader->createDownloadFileTask(url("/file/x"), "", "f"), nullptr);
    EXPECT_EQ(downloader->createDownloadFileTask("", folder / "x", "g"), nullptr);
    // Nothing has been pumped yet, so the error callback must have run inside the create calls
    // themselves.
    ASSERT_EQ(reports.size(), 3u);
    // In the order of the calls above: the memory task has its own wording, and both file tasks
    // share the other.
    const char* texts[] = {"URL or is empty.", "URL or storage path is empty.",
                           "URL or storage path is empty."};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reports[i].kind, "error");
        EXPECT_EQ(reports[i].errorCode, -1);
        EXPECT_EQ(reports[i].errorCodeInternal, 0);
        EXPECT_EQ(reports[i].text, texts[i]);
        EXPECT_TRUE(reports[i].onMainThread);
    }
    // Without an error callback there is only the empty result.
    downloader->onTaskError = nullptr;
    EXPECT_EQ(downloader->createDownloadDataTask(""), nullptr);
    // Still the three from before: the refusal with no callback set added nothing.
    EXPECT_EQ(reports.size(), 3u);
}

class DownloaderBothTest : public DownloaderFixture, public ::testing::WithParamInterface<Backend> {
protected:
    // Lets one test body hold the expectations in which the two back ends differ.
    bool platform() const { return GetParam() == Backend::PLATFORM; }
};

INSTANTIATE_TEST_SUITE_P(Backends, DownloaderBothTest,
                         ::testing::Values(Backend::TRANSFER, Backend::PLATFORM),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // Becomes the end of the test's name, as in "/Transfer", so a failure
                             // shows its back end. GoogleTest wants these names unique and
                             // alphanumeric.
                             return info.param == Backend::TRANSFER ? "Transfer" : "Platform";
                         });

TEST_P(DownloaderBothTest, MemoryAndFileDownloadsDeliverTheWholeBodyOnTheMainThread) {
    std::unique_ptr<Downloader> downloader = make(GetParam());
    // An empty body, one smaller than a single 20000-byte chunk, and one of 15 chunks.
    const size_t sizes[] = {0, 5000, 300000};
    for (size_t size : sizes) {
        const std::string name = "whole" + std::to_string(size);
        const std::string path =
            url("/file/" + name + "?size=" + std::to_string(size) + "&chunk=20000&delay=5");
        ASSERT_NE(downloader->createDownloadDataTask(path, "mem" + name), nullptr);
        ASSERT_NE(downloader->createDownloadFileTask(path, folder / name, "file" + name), nullptr);
    }
    // Three sizes with a memory task and a file task each make six ends.
    ASSERT_TRUE(waitForEnds(6));
    for (size_t size : sizes) {
        const std::string name = "whole" + std::to_string(size);
        const std::string expected = serverFileBytes(name, "", size);
        SCOPED_TRACE(name);
        const Report memory = endOf("mem" + name);
        EXPECT_EQ(memory.kind, "data");
        EXPECT_EQ(memory.data, expected);
        // A file task is a file task even when its body is empty.
        EXPECT_EQ(endOf("file" + name).kind, "file");
        EXPECT_EQ(readWholeFile(folder / name), expected);
        EXPECT_FALSE(fileExists(folder / (name + ".tmp")));
        for (const char* kind : {"mem", "file"}) {
            // Each report must exceed the one before, and the last must equal the size. For size 0
            // this allows no progress report, since one would have to be above 0.
            int64_t last = 0;
            for (const Report& progress : progressOf(kind + name)) {
                EXPECT_GT(progress.totalBytesReceived, last);
                EXPECT_EQ(progress.totalBytesExpected, int64_t(size));
                last = progress.totalBytesReceived;
            }
            EXPECT_EQ(last, int64_t(size));
        }
    }
    // Covers progress reports as well as ends, for all six tasks.
    for (const Report& report : reports)
        EXPECT_TRUE(report.onMainThread) << report.kind << " " << report.identifier;
}

TEST_P(DownloaderBothTest, NotFoundEndsWithTheStatusInTheText) {
    std::unique_ptr<Downloader> downloader = make(GetParam());
    const std::string missing = url("/status/404");
    downloader->createDownloadFileTask(missing, folder / "missing.bin", "file");
    downloader->createDownloadDataTask(missing, "memory");
    ASSERT_TRUE(waitForEnds(2));
    const Report file = endOf("file");
    EXPECT_EQ(file.kind, "error");
    EXPECT_EQ(file.errorCode, -3);
    // The transfer itself worked and only the HTTP status was bad, so there is no internal error
    // code to pass on.
    EXPECT_EQ(file.errorCodeInternal, 0);
    // The transfer back end fails on its header request and the platform one on the download,
    // hence two wordings. They are compared whole, so a change to either message must be made here
    // too.
    EXPECT_EQ(file.text, platform() ? "Downloader: Failed to download " + missing + " with status code (404)"
                                    : "When request url(" + missing +
                                          ") header info, return unexcept http response code(404)");
    // The server's error page must not be left behind as the requested file, nor as a partial one.
    EXPECT_FALSE(fileExists(folder / "missing.bin"));
    EXPECT_FALSE(fileExists(folder / "missing.bin.tmp"));
    // The platform service hands a memory task whatever page the server sent.
    const Report memory = endOf("memory");
    EXPECT_EQ(memory.kind, platform() ? "data" : "error");
    EXPECT_EQ(memory.data, platform() ? "status 404" : "");
}

TEST_P(DownloaderBothTest, CancelEndsTheTaskWithATransferError) {
    std::unique_ptr<Downloader> downloader = make(GetParam());
    const auto task = downloader->createDownloadFileTask(url("/file/cancel?size=400000&chunk=4000&delay=20"),
                                                         folder / "c.bin", "c");
    // Waiting for a first report makes sure that cancel() meets a running transfer and not one
    // still waiting to start.
    ASSERT_TRUE(pumpDownloadsUntil([&] { return !progressOf("c").empty(); }));
    task->cancel();
    ASSERT_TRUE(waitForEnds(1));
    const Report end = endOf("c");
    EXPECT_EQ(end.kind, "error");
    EXPECT_EQ(end.errorCode, -3);
    // Both back ends give a curl code, but not the same one. libcurl itself reports
    // CURLE_WRITE_ERROR when a write callback does not take all the bytes it was given.
    EXPECT_EQ(end.errorCodeInternal, platform() ? int(CURLE_ABORTED_BY_CALLBACK) : int(CURLE_WRITE_ERROR));
    EXPECT_FALSE(fileExists(folder / "c.bin"));
    // This task was not created as resumable, so cancelling it leaves no partial file either.
    EXPECT_FALSE(fileExists(folder / "c.bin.tmp"));
}

TEST_P(DownloaderBothTest, DestroyingTheDownloaderWhileTasksRunEndsEveryCallback) {
    std::unique_ptr<Downloader> downloader = make(GetParam());
    downloader->createDownloadFileTask(url("/file/gone?size=400000&chunk=4000&delay=20"), folder / "gone.bin",
                                       "f");
    downloader->createDownloadDataTask(url("/file/gone?size=400000&chunk=4000&delay=20"), "m");
    // Both kinds of task must be under way, or the destruction would not be tested against each.
    ASSERT_TRUE(pumpDownloadsUntil([&] { return !progressOf("f").empty() && !progressOf("m").empty(); }));
    downloader.reset();
    // Counted after the reset, so a report made during the destruction itself is allowed and only
    // later ones fail the test.
    const size_t before = reports.size();
    pumpFor(400);
    EXPECT_EQ(reports.size(), before);
    // Only the target is checked: the platform back end may keep resume data in the ".tmp" file
    // when it is destroyed.
    EXPECT_FALSE(fileExists(folder / "gone.bin"));
}

TEST_P(DownloaderBothTest, WithOneTransferAtATimeTasksEndInTheOrderCreated) {
    DownloaderHints hints;
    // With two transfers at once the 10-byte body would overtake the slow one, which comes in ten
    // delayed chunks. The limit of one is what fixes the order.
    hints.countOfMaxProcessingTasks = 1;
    std::unique_ptr<Downloader> downloader = make(GetParam(), hints);
    downloader->createDownloadDataTask(url("/file/slow?size=20000&chunk=2000&delay=30"), "slow");
    downloader->createDownloadDataTask(url("/file/fast?size=10"), "fast");
    ASSERT_TRUE(waitForEnds(2));
    std::vector<std::string> order;
    for (const Report& report : reports) {
        // Progress is left out, so `order` holds one entry per ended task, in order of arrival.
        if (report.kind != "progress")
            order.push_back(report.identifier);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"slow", "fast"}));
}

TEST_P(DownloaderBothTest, AnAnswerWithoutLengthReportsMinusOneExpected) {
    std::unique_ptr<Downloader> downloader = make(GetParam());
    downloader->createDownloadFileTask(url("/file/nolength?size=3000&nolength=1"), folder / "n.bin", "n");
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(endOf("n").kind, "file");
    EXPECT_EQ(readWholeFile(folder / "n.bin"), serverFileBytes("nolength", "", 3000));
    // Without this check the loop below would pass even if no progress had been reported at all.
    ASSERT_FALSE(progressOf("n").empty());
    for (const Report& progress : progressOf("n"))
        EXPECT_EQ(progress.totalBytesExpected, -1);
}

TEST_P(DownloaderBothTest, AMissingFolderIsMadeByTheTransferBackEndOnly) {
    std::unique_ptr<Downloader> downloader = make(GetParam());
    // Neither "made" nor "deeper" exists, so the transfer back end has to create more than one
    // level.
    const std::string target = folder / "made/deeper/m.bin";
    downloader->createDownloadFileTask(url("/file/m?size=100"), target, "m");
    ASSERT_TRUE(waitForEnds(1));
    const Report end = endOf("m");
    if (platform()) {
        // The platform service copies into the folder as it is.
        EXPECT_EQ(end.kind, "error");
        // The download itself succeeds here and storing the file fails, which has a code other
        // than the -3 of a failed transfer.
        EXPECT_EQ(end.errorCode, -2);
    } else {
        EXPECT_EQ(end.kind, "file");
        EXPECT_EQ(readWholeFile(target), serverFileBytes("m", "", 100));
    }
}

TEST_P(DownloaderBothTest, AStoragePathThatClimbsOutIsRefused) {
    std::unique_ptr<Downloader> downloader = make(GetParam());
    // Resolved, this path would still lie in the test's folder, as "escaped.bin". It is refused
    // all the same, so the ".." is enough.
    const std::string target = folder / "inner/../escaped.bin";
    downloader->createDownloadFileTask(url("/file/e?size=100"), target, "e");
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(endOf("e").errorCode, -1);
    EXPECT_EQ(endOf("e").text, "Storage path climbs out of its folder:" + target);
    EXPECT_FALSE(fileExists(folder / "escaped.bin"));
}

TEST_P(DownloaderBothTest, AHandlerMayDestroyItsOwnDownloader) {
    std::unique_ptr<Downloader> downloader = make(GetParam());
    const std::string slow = url("/file/selfgone?size=400000&chunk=4000&delay=20");
    downloader->createDownloadDataTask(slow, "m");
    downloader->createDownloadFileTask(slow, folder / "selfgone.bin", "f");
    int calls = 0;
    // Replaces the fixture's progress callback, so progress no longer goes into `reports`.
    downloader->onTaskProgress = [&](const gx::network::DownloadTask&, int64_t, int64_t, int64_t) {
        ++calls;
        // Destroys the downloader, and with it the callback being run, while the back end is still
        // inside the call. Nothing of the downloader may be touched after the handler returns.
        downloader.reset();
    };
    ASSERT_TRUE(pumpDownloadsUntil([&] { return downloader == nullptr; }));
    pumpFor(300);
    // One call in all, although two tasks were running: the first report silences the other task
    // too.
    EXPECT_EQ(calls, 1);
    // Progress does not reach `reports` in this test, so an empty list means that no end or error
    // was delivered for either task.
    EXPECT_TRUE(reports.empty());
}
