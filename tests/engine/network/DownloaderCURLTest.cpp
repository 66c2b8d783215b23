// The transfer back end's own rules: resuming with tags, digests, one writer per file,
// verified TLS and the tick across a new scheduler.

#include "DownloaderTestSupport.h"
#include "HttpClientTestSupport.h"
#include "base/Data.h"
#include "base/RefPtr.h"
#include "io/FileUtils.h"
#include "io/MD5Digest.h"

#include <curl/curl.h>

using gx::network::Downloader;

namespace {

std::string md5Of(const std::string& bytes) {
    gx::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), ssize_t(bytes.size()));
    return gx::utils::getDataMD5Hash(data);
}

} // namespace

class DownloaderCURLTest : public DownloaderFixture {};

TEST_F(DownloaderCURLTest, AKilledResumableTransferGoesOnFromItsPartialFile) {
    std::unique_ptr<Downloader> downloader = make();
    const std::string target = folder / "r.bin";
    const std::string whole = "/file/resume?size=100000&etag=A&ranges=1&chunk=10000";
    downloader->createDownloadFileTask(url(whole + "&cut=30000"), target, "cut", "", true);
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(endOf("cut").errorCode, -3);
    EXPECT_EQ(endOf("cut").errorCodeInternal, int(CURLE_PARTIAL_FILE));
    // The partial file and its tag stay for the next attempt.
    EXPECT_EQ(readWholeFile(target + ".tmp").size(), 30000u);
    EXPECT_EQ(readWholeFile(target + ".etag"), "ETag: \"A\"");

    downloader->createDownloadFileTask(url(whole), target, "again", "", true);
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(endOf("again").kind, "file");
    EXPECT_EQ(readWholeFile(target), serverFileBytes("resume", "A", 100000));
    EXPECT_FALSE(fileExists(target + ".tmp"));
    EXPECT_FALSE(fileExists(target + ".etag"));
    const std::vector<std::string> log = serverLog("/file/resume");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "GET /file/resume bytes=30000- -");
    const std::vector<Report> progress = progressOf("again");
    ASSERT_FALSE(progress.empty());
    EXPECT_GT(progress.front().totalBytesReceived, 30000);
    EXPECT_EQ(progress.front().totalBytesExpected, 100000);
}

TEST_F(DownloaderCURLTest, TheTagDecidesWhetherAPartialFileIsKept) {
    struct Case {
        const char* name;
        const char* storedTag;
        const char* query;
        std::string partial;
        const char* contentRange; // the Range of the content request, "-" for none, "" for no request
        bool resumable = true;
    } cases[] = {
        // A changed tag rewrites the tag file and starts the file again.
        {"changed", "ETag: \"old\"", "etag=new&ranges=1", std::string(500, 'x'), "-"},
        // The same tag: the partial file is the start of the file.
        {"same", "ETag: \"B\"", "etag=B&ranges=1", serverFileBytes("same", "B", 700), "bytes=700-"},
        // Without a tag the date stands for it.
        {"dated", "Last-Modified: Mon, 07 Dec 2026 10:00:00 GMT", "lastmod=1&ranges=1",
         serverFileBytes("dated", "", 300), "bytes=300-"},
        // Without "Accept-Ranges: bytes" nothing resumes.
        {"noranges", "ETag: \"C\"", "etag=C", serverFileBytes("noranges", "C", 300), "-"},
        // The whole file is there already: no content request at all.
        {"complete", "ETag: \"D\"", "etag=D&ranges=1", serverFileBytes("complete", "D", 1000), ""},
        // A task that does not resume never appends to what an earlier run left.
        {"leftover", "ETag: \"F\"", "etag=F&ranges=1", serverFileBytes("leftover", "F", 300), "-", false},
    };
    std::unique_ptr<Downloader> downloader = make();
    for (const Case& c : cases) {
        writeWholeFile(folder / (std::string(c.name) + ".tmp"), c.partial);
        writeWholeFile(folder / (std::string(c.name) + ".etag"), c.storedTag);
        downloader->createDownloadFileTask(url(std::string("/file/") + c.name + "?size=1000&" + c.query),
                                           folder / c.name, c.name, "", c.resumable);
    }
    ASSERT_TRUE(waitForEnds(6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string etag = std::string(c.query).compare(0, 5, "etag=") == 0
                                     ? std::string(c.query).substr(5, std::string(c.query).find('&') - 5)
                                     : "";
        EXPECT_EQ(endOf(c.name).kind, "file");
        EXPECT_EQ(readWholeFile(folder / c.name), serverFileBytes(c.name, etag, 1000));
        std::vector<std::string> gets;
        for (const std::string& line : serverLog(std::string("/file/") + c.name)) {
            if (line.compare(0, 4, "GET ") == 0)
                gets.push_back(line);
        }
        if (std::string(c.contentRange).empty()) {
            EXPECT_TRUE(gets.empty());
        } else {
            ASSERT_EQ(gets.size(), 1u);
            EXPECT_EQ(gets[0], std::string("GET /file/") + c.name + " " + c.contentRange + " -");
        }
    }
}

TEST_F(DownloaderCURLTest, AWrongDigestFailsAndLeavesNothingToResume) {
    std::unique_ptr<Downloader> downloader = make();
    const std::string body = serverFileBytes("digest", "E", 2000);
    const std::string right = md5Of(body);
    std::string upper = right;
    for (char& c : upper)
        c = char(toupper(c));
    struct Case {
        const char* id;
        std::string expected;
        bool succeeds;
    } cases[] = {{"right", right, true},
                 {"wrong", "0123456789abcdef0123456789abcdef", false},
                 {"upper", upper, false}};
    for (const Case& c : cases) {
        downloader->createDownloadFileTask(url("/file/digest?size=2000&etag=E&ranges=1"), folder / c.id, c.id,
                                           c.expected, true);
    }
    ASSERT_TRUE(waitForEnds(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Report end = endOf(c.id);
        if (c.succeeds) {
            EXPECT_EQ(end.kind, "file");
            EXPECT_EQ(readWholeFile(folder / c.id), body);
            continue;
        }
        EXPECT_EQ(end.errorCode, -4);
        EXPECT_EQ(end.text, "md5 need:" + c.expected.substr(0, 6) + ", get:" + right.substr(0, 6));
        EXPECT_FALSE(fileExists(folder / c.id));
        EXPECT_FALSE(fileExists(folder / (std::string(c.id) + ".tmp")));
        EXPECT_FALSE(fileExists(folder / (std::string(c.id) + ".etag")));
    }
}

TEST_F(DownloaderCURLTest, StartErrorsArriveAtTheTick) {
    std::unique_ptr<Downloader> downloader = make();
    const std::string slow = url("/file/twice?size=50000&chunk=5000&delay=20");
    const std::string target = folder / "twice.bin";
    downloader->createDownloadFileTask(slow, target, "first");
    downloader->createDownloadFileTask(slow, target, "second");
    downloader->createDownloadFileTask(slow, "nofolder.bin", "plain");
    // A resumable task refused before its header request keeps no error page either.
    downloader->createDownloadFileTask(url("/status/404"), folder / "err.bin", "page", "", true);
    ASSERT_TRUE(waitForEnds(4));
    EXPECT_EQ(endOf("second").errorCode, -2);
    EXPECT_EQ(endOf("second").text, "More than one download file task write to same file:" + target + ".tmp");
    EXPECT_EQ(endOf("plain").errorCode, -1);
    EXPECT_EQ(endOf("plain").text, "Can't find dirname in storagePath.");
    EXPECT_EQ(endOf("page").errorCode, -3);
    EXPECT_EQ(readWholeFile(folder / "err.bin.tmp"), "");
    // The refused twin neither removed nor released the first one's file.
    EXPECT_EQ(endOf("first").kind, "file");
    EXPECT_EQ(readWholeFile(target), serverFileBytes("twice", "", 50000));
}

TEST_F(DownloaderCURLTest, ATaskCreatedUnderANewSchedulerIsReportedThere) {
    std::unique_ptr<Downloader> downloader = make();
    downloader->createDownloadDataTask(url("/file/before?size=10"), "before");
    ASSERT_TRUE(waitForEnds(1));
    // A soft restart brings a new Director, and with it a new scheduler.
    gx::Scheduler* old = gx::Scheduler::getMain();
    gx::RefPtr<gx::Scheduler> fresh = gx::RefPtr<gx::Scheduler>::adopt(new gx::Scheduler());
    gx::Scheduler::setMain(fresh.get());
    downloader->createDownloadDataTask(url("/file/after?size=10"), "after");
    const bool ended = waitForEnds(2);
    gx::Scheduler::setMain(old);
    ASSERT_TRUE(ended);
    EXPECT_EQ(endOf("after").data, serverFileBytes("after", "", 10));
}

// The same transfers over TLS: the server shows a certificate of a test CA.
class DownloaderCURLTlsTest : public DownloaderFixture {
protected:
    static void SetUpTestSuite() {
        s_tlsFolder = new testsupport::TempFolder("vostel-download-tls");
        s_certificates = new TestCertificates();
        ASSERT_TRUE(s_certificates->make(s_tlsFolder->path()));
        s_tlsServer = new HttpTestServer();
        ASSERT_TRUE(s_tlsServer->start(s_certificates->serverCert, s_certificates->serverKey));
    }
    static void TearDownTestSuite() {
        delete s_tlsServer;
        delete s_certificates;
        delete s_tlsFolder;
    }
    void TearDown() override {
        gx::FileUtils::getInstance()->setSearchPaths(_searchPaths);
        gx::FileUtils::getInstance()->purgeCachedEntries();
    }
    void SetUp() override {
        DownloaderFixture::SetUp();
        _searchPaths = gx::FileUtils::getInstance()->getOriginalSearchPaths();
    }

    static inline testsupport::TempFolder* s_tlsFolder = nullptr;
    static inline TestCertificates* s_certificates = nullptr;
    static inline HttpTestServer* s_tlsServer = nullptr;
    std::vector<std::string> _searchPaths;
};

TEST_F(DownloaderCURLTlsTest, TheServerIsVerifiedAgainstTheCaFileFoundAsSslcaPem) {
    struct Case {
        const char* id;
        std::string caFile; // copied to "sslca.pem" in a search path; empty for none
        bool succeeds;
    } cases[] = {
        {"testca", s_certificates->caFile, true},
        // The test CA is in no system store.
        {"none", "", false},
        {"otherca", s_certificates->otherCaFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string searchFolder = folder / c.id;
        ASSERT_TRUE(runCommand("mkdir -p '" + searchFolder + "'"));
        if (!c.caFile.empty())
            writeWholeFile(searchFolder + "/sslca.pem", readWholeFile(c.caFile));
        gx::FileUtils::getInstance()->setSearchPaths({searchFolder + "/"});
        gx::FileUtils::getInstance()->purgeCachedEntries();
        std::unique_ptr<Downloader> downloader = make();
        const size_t before = ends();
        downloader->createDownloadDataTask(s_tlsServer->url("/file/tls?size=100"), c.id);
        ASSERT_TRUE(waitForEnds(before + 1));
        const Report end = endOf(c.id);
        if (c.succeeds) {
            EXPECT_EQ(end.kind, "data");
            EXPECT_EQ(end.data, serverFileBytes("tls", "", 100));
        } else {
            EXPECT_EQ(end.errorCode, -3);
            EXPECT_NE(end.errorCodeInternal, 0);
        }
    }
}

// The worker is joined with its back end: once the downloader has gone, no thread of it
// runs, even with a transfer under way (its answer stalls for a minute). A worker let go
// may end soon after; a few rounds show one that is not waited for.
TEST_F(DownloaderCURLTest, TheWorkerEndsWithTheDownloader) {
    const int before = processThreadCount();
    for (int round = 0; round < 6; ++round) {
        std::unique_ptr<Downloader> downloader = make();
        downloader->createDownloadFileTask(url("/stall"), folder / "stalled.bin", "stalled");
        ASSERT_TRUE(pumpUntil([&] { return processThreadCount() > before; }));
        // The request reaches the server, which answers part and stalls.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        downloader.reset();
        ASSERT_EQ(processThreadCount(), before) << "round " << round;
    }
}
