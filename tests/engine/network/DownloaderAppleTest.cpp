// The platform back end's own rules: resume data kept when it is destroyed, and where a
// relative storage path goes.

#include <cstdlib>

#include "DownloaderTestSupport.h"
#include "network/DownloaderAppleImpl.h"
#include "network/ResumeData.h"

using gx::network::Downloader;
using gx::network::ResumeData;
using Backend = gx::network::Downloader::Backend;

class DownloaderAppleTest : public DownloaderFixture {};

TEST_F(DownloaderAppleTest, DestroyedWhileDownloadingItKeepsResumeDataThatTheNextTaskGoesOnFrom) {
    const std::string target = folder / "later/p.bin";
    // The 200000 bytes come in chunks of 5000, 40 in all, so much is still to come after two
    // progress reports.
    const std::string source = url("/file/platform?size=200000&etag=P&ranges=1&chunk=5000&delay=20");
    {
        // The inner block ends the downloader's life in the middle of the transfer, which is the
        // event under test.
        std::unique_ptr<Downloader> downloader = make(Backend::PLATFORM);
        downloader->createDownloadFileTask(source, target, "first");
        ASSERT_TRUE(pumpDownloadsUntil([&] { return progressOf("first").size() >= 2; }));
    }
    const size_t before = reports.size();
    // Pumping on after the destruction would bring out any callback still queued.
    pumpFor(300);
    EXPECT_EQ(reports.size(), before);

    ResumeData resume;
    // For this back end the ".tmp" file holds serialized resume data, with URL, tag and expected
    // size beside the bytes, not the bare partial body.
    ASSERT_TRUE(ResumeData::parse(readWholeFile(target + ".tmp"), &resume));
    EXPECT_EQ(resume.url, source);
    EXPECT_EQ(resume.validator, "\"P\"");
    EXPECT_EQ(resume.totalBytesExpected, 200000);
    const std::string whole = serverFileBytes("platform", "P", 200000);
    // Without saved bytes the second task would have nothing to go on from, and the prefix check
    // below would pass on an empty string.
    ASSERT_GT(resume.bytes.size(), 0u);
    EXPECT_EQ(resume.bytes, whole.substr(0, resume.bytes.size()));

    std::unique_ptr<Downloader> downloader = make(Backend::PLATFORM);
    downloader->createDownloadFileTask(source, target, "second");
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(endOf("second").kind, "file");
    EXPECT_EQ(readWholeFile(target), whole);
    EXPECT_FALSE(fileExists(target + ".tmp"));
    const std::vector<std::string> log = serverLog("/file/platform");
    ASSERT_FALSE(log.empty());
    // The range starts at the number of saved bytes and the tag goes with it: 10000 saved bytes
    // would give "bytes=10000-" followed by the quoted P.
    EXPECT_EQ(log.back(), "GET /file/platform bytes=" + std::to_string(resume.bytes.size()) + "- \"P\"");
    const std::vector<Report> progress = progressOf("second");
    ASSERT_FALSE(progress.empty());
    // Progress counts from the start of the file, so even the first report of the resumed task
    // lies above the saved amount.
    EXPECT_GT(progress.front().totalBytesReceived, int64_t(resume.bytes.size()));
}

TEST_F(DownloaderAppleTest, ResumeDataThatDoesNotFitStartsTheFileAfresh) {
    struct Case {
        const char* name;
        std::string resumeFile;
        const char* range; // the Range the server saw
    } cases[] = {
        // The server's file changed: it sends the whole of the new one.
        {"changed",
         ResumeData{url("/file/changed?size=900&etag=new&ranges=1"), "\"old\"", 900, "xxxx"}.serialize(),
         "bytes=4-"},
        // Data for another URL never splices two files.
        {"other", ResumeData{url("/file/elsewhere"), "\"Q\"", 900, "xxxx"}.serialize(), "-"},
        {"broken", "VOSTEL-RESUME 1\nurl nothing\n", "-"},
    };
    std::unique_ptr<Downloader> downloader = make(Backend::PLATFORM);
    for (const Case& c : cases) {
        // Plants the resume data where the back end looks for it, beside the target, before the
        // task is created.
        writeWholeFile(folder / (std::string(c.name) + ".tmp"), c.resumeFile);
        // For "other" the server's tag is the very one in the planted data, so only the differing
        // URL can rule that data out.
        const std::string etag = std::string(c.name) == "changed" ? "new" : "Q";
        downloader->createDownloadFileTask(
            url(std::string("/file/") + c.name + "?size=900&etag=" + etag + "&ranges=1"), folder / c.name,
            c.name);
    }
    ASSERT_TRUE(waitForEnds(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string etag = std::string(c.name) == "changed" ? "new" : "Q";
        EXPECT_EQ(endOf(c.name).kind, "file");
        // Comparing all 900 bytes also shows that none of the planted "xxxx" got into the file.
        EXPECT_EQ(readWholeFile(folder / c.name), serverFileBytes(c.name, etag, 900));
        EXPECT_FALSE(fileExists(folder / (std::string(c.name) + ".tmp")));
        const std::vector<std::string> log = serverLog(std::string("/file/") + c.name);
        // A single request is enough even for "changed": the answer to the range request already
        // carries the whole new file.
        ASSERT_EQ(log.size(), 1u);
        // Cuts off the last field, the tag, and compares the rest. The four planted bytes make
        // "changed" ask for "bytes=4-", while the others send no range.
        EXPECT_EQ(log[0].substr(0, log[0].rfind(' ')), std::string("GET /file/") + c.name + " " + c.range);
    }
}

TEST_F(DownloaderAppleTest, ARelativeStoragePathIsInTheDocumentsFolder) {
    const char* previous = std::getenv("VOSTEL_DATA_ROOT");
    // Copied because setenv may invalidate the string getenv returned. Afterwards `previous`
    // serves only to tell an unset variable from an empty one.
    const std::string saved = previous ? previous : "";
    setenv("VOSTEL_DATA_ROOT", folder.path().c_str(), 1);
    // Pairs of storage path and expected destination: a bare name goes under Documents, a file URL
    // loses its scheme, and an absolute path stays as it is.
    const std::string cases[][2] = {
        {"doc.bin", folder / "Documents/doc.bin"},
        {"file://" + (folder / "plain.bin"), folder / "plain.bin"},
        {folder / "absolute.bin", folder / "absolute.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gx::network::DownloaderAppleImpl::destinationOf(c[0]), c[1]) << c[0];

    std::unique_ptr<Downloader> downloader = make(Backend::PLATFORM);
    downloader->createDownloadFileTask(url("/file/doc?size=64"), "doc.bin", "doc");
    // The result is kept until the environment is restored. A failing ASSERT returns at once and
    // would leave the changed variable to later tests.
    const bool ended = waitForEnds(1);
    if (previous)
        setenv("VOSTEL_DATA_ROOT", saved.c_str(), 1);
    else
        unsetenv("VOSTEL_DATA_ROOT");
    ASSERT_TRUE(ended);
    EXPECT_EQ(endOf("doc").kind, "file");
    EXPECT_EQ(readWholeFile(folder / "Documents/doc.bin"), serverFileBytes("doc", "", 64));
}
