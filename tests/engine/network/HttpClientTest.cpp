/*
 * Sends requests to a local test server through the HTTP client and checks the order of answers,
 * their contents, failures, time-outs, teardown, certificate checks and cookies. A test builds a
 * request with the fixture's request(), hands it to send() for the queue or sendImmediate() for a
 * thread of its own, then pumps scheduler updates on the main thread, where the callback runs.
 * Until a test pumps, a finished answer just waits. The suites share one server pointer, which
 * each suite sets and clears for itself. A test that destroys the client must fetch a new instance
 * into the fixture's pointer before it uses that pointer again.
 */
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "HttpClientTestSupport.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "network/CookieFile.h"
#include "scheduler/SchedulerFunctionQueue.h"
#include "support/TempFolder.h"

using gx::network::HttpClient;
using gx::network::HttpRequest;

namespace {

// One pointer can serve every suite here because googletest runs suites one after another: each
// teardown deletes its server before the next setup stores a new one.
HttpTestServer* s_server = nullptr;

// A file that can't be opened gives an empty string and no failure, so the result can be polled
// while another thread is still to write the file.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// The server lives as long as the suite, while the client is fresh for each test. A class derived
// from this one counts as a suite of its own and runs these static functions again, with a new
// server.
class HttpClientTest : public HttpClientFixture {
protected:
    static void SetUpTestSuite() {
        s_server = new HttpTestServer();
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static std::string url(const std::string& path) { return s_server->url(path); }
};

// Only "a" is delayed, by 300 ms. If the queue ran its requests side by side, "b" and "c" would
// answer first and the tags would come out of order.
TEST_F(HttpClientTest, QueuedRequestsAnswerInTheOrderSentEachInItsOwnCall) {
    std::vector<size_t> seenBefore;
    for (const char* tag : {"a", "b", "c"}) {
        HttpRequest* made =
            request(url(std::string("/text?delay=") + (tag[0] == 'a' ? "300" : "0") + "&body=" + tag), tag);
        // This replaces the recording callback that request() installed, so it has to add the
        // answer itself. It first notes how many answers were there before it.
        made->setResponseCallback([this, &seenBefore](HttpClient*, gx::network::HttpResponse* response) {
            seenBefore.push_back(answers.size());
            answers.push_back(Answer{
                response->getHttpRequest()->getTag(), response->isSucceed(), response->getResponseCode(), "",
                std::string(response->getResponseData()->begin(), response->getResponseData()->end()), ""});
        });
        client->send(made);
    }
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 3; }));
    for (size_t i = 0; i < answers.size(); ++i) {
        // The expected tag follows from the index: i = 1 gives 'a' + 1, the string "b".
        EXPECT_EQ(answers[i].tag, std::string(1, char('a' + i)));
        EXPECT_EQ(answers[i].body, answers[i].tag);
        EXPECT_EQ(answers[i].code, 200);
    }
    // The counts 0, 1, 2 show that each callback ran after the previous one had stored its answer.
    EXPECT_EQ(seenBefore, (std::vector<size_t>{0, 1, 2}));
}

// The queued request goes out first but takes at least 1500 ms. The immediate one can arrive first
// only if it doesn't wait for the queue.
TEST_F(HttpClientTest, ImmediateRequestOvertakesASlowQueuedOne) {
    client->send(request(url("/text?delay=1500&body=slow"), "queued"));
    client->sendImmediate(request(url("/text?body=fast"), "immediate"));
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0].tag, "immediate");
    EXPECT_EQ(answers[1].tag, "queued");
}

TEST_F(HttpClientTest, AnswersCarryStatusLineHeadersAndBody) {
    struct Case {
        const char* path;
        long long code;
        const char* statusLine;
        const char* body;
    } cases[] = {
        // Plain answer: the status text is the standard one, not the server's.
        {"/text?body=hi", 200, "HTTP/1.1 200 OK", "hi"},
        // Error statuses are answers too.
        {"/status/404", 404, "HTTP/1.1 404 Not Found", "status 404"},
        {"/status/500", 500, "HTTP/1.1 500 Internal Server Error", "status 500"},
        // A redirect is followed; only the final answer shows.
        {"/redirect?to=/text%3Fbody%3Dmoved", 200, "HTTP/1.1 200 OK", "moved"},
    };
    // The redirect target is percent-encoded so that its own question mark and equals sign stay
    // inside the "to" parameter. Decoded it is /text?body=moved, hence the body "moved".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer answer = fetch(request(url(c.path)));
        EXPECT_TRUE(answer.succeed);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.header.substr(0, answer.header.find('\n')), c.statusLine);
        // The leading line break in the searched text ties the match to the start of a header
        // line. For the body "hi" the text is "Content-Length: 2" after a break.
        EXPECT_NE(answer.header.find("\nContent-Length: " + std::to_string(answer.body.size())),
                  std::string::npos);
        // Headers of the redirect answer must not be mixed into those of the final one.
        EXPECT_EQ(answer.header.find("Location"), std::string::npos);
        EXPECT_NE(answer.header.back(), '\n');
        EXPECT_TRUE(answer.error.empty());
    }
    const Answer text = fetch(request(url("/text")));
    EXPECT_NE(text.header.find("\nX-Test: one"), std::string::npos) << text.header;
}

TEST_F(HttpClientTest, TransferFailuresGiveMinusOneAndAReason) {
    // One second is enough to end the stalled case quickly; with the default of 60 s the test
    // would run past its own limit of 30 s.
    client->setTimeoutForRead(1);
    const auto started = std::chrono::steady_clock::now();
    struct Case {
        std::string url;
    } cases[] = {
        // Nothing listens on port 1.
        {"http://127.0.0.1:1/"},
        // Headers, a few bytes, then silence: the read time-out ends it.
        {url("/stall")},
        // Only web addresses are fetched.
        {"file:///etc/hostname"},
        {""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Answer answer = fetch(request(c.url));
        EXPECT_FALSE(answer.succeed);
        EXPECT_EQ(answer.code, -1);
        EXPECT_FALSE(answer.error.empty());
        EXPECT_LT(answer.error.size(), 256u);
        // The stalled case had already received headers and some bytes when it timed out, so the
        // empty body and header show that a failed transfer hands over no partial data.
        EXPECT_TRUE(answer.body.empty());
        EXPECT_TRUE(answer.header.empty());
    }
    // The stalled transfer did not wait for the server's 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

// Each request is given the same data, so an empty body in the echo is due to the method and not
// to missing data.
TEST_F(HttpClientTest, MethodsSendTheirBodyOnlyWithPostAndPut) {
    struct Case {
        HttpRequest::Type type;
        const char* method;
        const char* body;
    } cases[] = {
        {HttpRequest::Type::GET, "\"method\": \"GET\"", "\"body\": \"\""},
        {HttpRequest::Type::POST, "\"method\": \"POST\"", "\"body\": \"payload\""},
        {HttpRequest::Type::PUT, "\"method\": \"PUT\"", "\"body\": \"payload\""},
        // DELETE carries no body even when the request has data.
        {HttpRequest::Type::DELETE, "\"method\": \"DELETE\"", "\"body\": \"\""},
        // No method set: the transfer's default.
        {HttpRequest::Type::UNKNOWN, "\"method\": \"GET\"", "\"body\": \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        HttpRequest* made = request(url("/echo"), "", c.type);
        made->setRequestData("payload", 7);
        const Answer answer = fetch(made);
        EXPECT_NE(answer.body.find(c.method), std::string::npos) << answer.body;
        // The searched text includes both quotes around the value, so the empty-body cases match
        // only a value that is really empty.
        EXPECT_NE(answer.body.find(c.body), std::string::npos) << answer.body;
    }
}

TEST_F(HttpClientTest, HeaderLinesAreSentAsWrittenAndLineBreaksAreRefused) {
    HttpRequest* made = request(url("/echo"));
    made->setHeaders({"X-Spaced: one", "X-Tight:two", "X-Evil: a\r\nX-Injected: yes"});
    const Answer answer = fetch(made);
    EXPECT_NE(answer.body.find("\"X-Spaced\": \"one\""), std::string::npos) << answer.body;
    EXPECT_NE(answer.body.find("\"X-Tight\": \"two\""), std::string::npos) << answer.body;
    EXPECT_EQ(answer.body.find("X-Injected"), std::string::npos) << answer.body;
    // Checking for X-Injected alone would also pass if the line were cut at the break. That X-Evil
    // is missing too shows the whole line is dropped, while the other headers still go out.
    EXPECT_EQ(answer.body.find("X-Evil"), std::string::npos) << answer.body;
}

TEST_F(HttpClientTest, TimeOutsBelongToTheClientAndStartAtTheirDefaults) {
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    EXPECT_EQ(client->getTimeoutForRead(), 60);
    client->setTimeoutForConnect(5);
    client->setTimeoutForRead(7);
    // The old pointer is dead after this call, so the client is fetched again. The new one must
    // show 30 and 60, not the 5 and 7 set on its predecessor.
    HttpClient::destroyInstance();
    client = HttpClient::getInstance();
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    EXPECT_EQ(client->getTimeoutForRead(), 60);
    // A second destroyInstance with no client does nothing.
    HttpClient::destroyInstance();
    HttpClient::destroyInstance();
    client = HttpClient::getInstance();
}

TEST_F(HttpClientTest, DestroyDuringTrafficCallsNothingAndReleasesEverything) {
    // Atomic, so that a callback run on a worker thread would be counted without a data race.
    std::atomic<int> calls{0};
    for (int i = 0; i < 3; ++i) {
        HttpRequest* queued = request(url("/text?delay=300"));
        queued->setResponseCallback([&](HttpClient*, gx::network::HttpResponse*) { ++calls; });
        client->send(queued);
        HttpRequest* alone = request(url("/text?delay=200"));
        alone->setResponseCallback([&](HttpClient*, gx::network::HttpResponse*) { ++calls; });
        client->sendImmediate(alone);
    }
    // One answer that is already waiting on the main thread when the client goes.
    HttpRequest* quick = request(url("/text"));
    quick->setResponseCallback([&](HttpClient*, gx::network::HttpResponse*) { ++calls; });
    client->sendImmediate(quick);
    // No frame runs during this sleep. The quick answer has time to arrive and wait for the main
    // thread, while the others, delayed by 200 and 300 ms, are still under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HttpClient::destroyInstance();
    // The fixture waits until every request is back to its one reference.
    for (HttpRequest* made : requests)
        EXPECT_TRUE(pumpUntil([&] { return made->getReferenceCount() == 1; }));
    // Checked after the pumping above, which would have run any callback still waiting in the
    // scheduler.
    EXPECT_EQ(calls.load(), 0);
    // A new client works at once.
    client = HttpClient::getInstance();
    EXPECT_EQ(fetch(request(url("/text?body=again"))).body, "again");
}

// A soft restart tears the old game down with answers under way: one that reached its queue
// after its last frame, and one a reset handler sent after the client had gone (a game posting
// "session ended" as its socket closes). Neither runs, both give their request back, and the
// client the handler made answers the new game.
TEST_F(HttpClientTest, ASoftRestartDropsTheOldGamesAnswersAndTheNewGameHearsItsOwn) {
    int oldCalls = 0;
    HttpRequest* late = request(url("/text?body=late"));
    late->setResponseCallback([&](HttpClient*, gx::network::HttpResponse*) { ++oldCalls; });
    HttpRequest* goodbye = request(url("/text?body=bye"));
    goodbye->setResponseCallback([&](HttpClient*, gx::network::HttpResponse*) { ++oldCalls; });
    gx::Director* old = gx::Director::getInstance();
    client->sendImmediate(late);
    const auto queue = old->getScheduler()->getFunctionQueue();
    // Waits up to about 4 s (2000 times 2 ms) without running a frame. pumpUntil would be wrong
    // here: its updates would deliver the late answer to the old game.
    for (int i = 0; i < 2000 && !queue->mayHaveFunctions(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(queue->mayHaveFunctions());
    // The handler runs during the teardown and replaces the client in the middle of it, so the
    // goodbye request belongs to the new client although the old game sent it.
    old->getEventDispatcher()->addCustomEventListener(gx::Director::EVENT_RESET, [&](gx::EventCustom*) {
        HttpClient::destroyInstance(); // the game's services stop first
        HttpClient::getInstance()->sendImmediate(goodbye);
    });
    old->runPurification([] { gx::Director::getInstance(); });
    // The old pointer isn't used past this call. Later pumps ask for the current Director on every
    // round, so they run the new game's scheduler.
    old->mainLoop();

    for (HttpRequest* made : {late, goodbye})
        EXPECT_TRUE(pumpUntil([&] { return made->getReferenceCount() == 1; })) << made->getUrl();
    EXPECT_EQ(oldCalls, 0);
    // The handler destroyed the client that the fixture's pointer referred to, so the pointer must
    // be renewed before fetch() uses it.
    client = HttpClient::getInstance();
    EXPECT_EQ(fetch(request(url("/text?body=new"))).body, "new");
}

// Destroying the client ends the transfers under way and joins its workers: a server that
// stalls for a minute holds neither the caller nor a thread.
TEST_F(HttpClientTest, DestroyEndsStalledTransfersAndJoinsTheWorkers) {
    int calls = 0;
    HttpRequest* queued = request(url("/stall"));
    queued->setResponseCallback([&](HttpClient*, gx::network::HttpResponse*) { ++calls; });
    client->send(queued);
    HttpRequest* alone = request(url("/stall"));
    alone->setResponseCallback([&](HttpClient*, gx::network::HttpResponse*) { ++calls; });
    client->sendImmediate(alone);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // One thread serves the queue and one the immediate request. The starting count was taken with
    // the client already made, so both threads are due to the sends.
    EXPECT_EQ(processThreadCount(), threadsAtStart + 2);
    const auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    // The server stalls for a minute and the default read time-out is 60 s as well, so finishing
    // within 10 s means the transfers were cut short and not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Counted straight after the destroy, with no pumping between, so the threads must have ended
    // before destroyInstance() returned.
    EXPECT_EQ(processThreadCount(), threadsAtStart);
    for (HttpRequest* made : requests)
        EXPECT_TRUE(pumpUntil([&] { return made->getReferenceCount() == 1; }));
    EXPECT_EQ(calls, 0);
}

// The callback is called through a copy: it may replace itself while it runs.
TEST_F(HttpClientTest, ACallbackMayReplaceItself) {
    HttpRequest* made = request(url("/text?body=one"));
    std::string seen;
    made->setResponseCallback([&, made](HttpClient*, gx::network::HttpResponse* response) {
        // Assigning a new callback destroys the stored one. Without the copy, the next line would
        // reach its captured variables through a closure that no longer exists.
        made->setResponseCallback([&](HttpClient*, gx::network::HttpResponse*) { seen += " second"; });
        seen.assign(response->getResponseData()->begin(), response->getResponseData()->end());
    });
    client->sendImmediate(made);
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    // Had the replacement also run for this answer, the text would be "one second".
    EXPECT_EQ(seen, "one");
}

// Derives from the common fixture and not from HttpClientTest, because its server has to be
// started with a certificate and key.
class HttpsClientTest : public HttpClientFixture {
protected:
    static void SetUpTestSuite() {
        s_folder = new testsupport::TempFolder("vostel-https");
        s_certificates = new TestCertificates();
        // The order matters: the folder must exist before the certificates are written into it,
        // and they must exist before the server starts with them. Teardown goes the other way
        // round.
        ASSERT_TRUE(s_certificates->make(s_folder->path()));
        s_server = new HttpTestServer();
        ASSERT_TRUE(s_server->start(s_certificates->serverCert, s_certificates->serverKey));
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
        delete s_certificates;
        delete s_folder;
    }
    static testsupport::TempFolder* s_folder;
    static TestCertificates* s_certificates;
};

testsupport::TempFolder* HttpsClientTest::s_folder = nullptr;
TestCertificates* HttpsClientTest::s_certificates = nullptr;

// All cases use the same client, and the one that succeeds comes first. The later failures
// therefore also show that a CA set earlier does not linger once another value, or an empty one,
// is set.
TEST_F(HttpsClientTest, ServersAreVerifiedAgainstTheSystemAndTheExtraCa) {
    struct Case {
        const char* name;
        std::string caFile;
        long long code;
    } cases[] = {
        {"test CA given", s_certificates->caFile, 200},
        // The test CA is in no system store.
        {"no extra CA", "", -1},
        {"another CA", s_certificates->otherCaFile, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->setSSLVerification(c.caFile);
        const Answer answer = fetch(request(s_server->url("/text?body=secure")));
        EXPECT_EQ(answer.code, c.code) << answer.error;
        EXPECT_EQ(answer.succeed, c.code == 200);
        EXPECT_EQ(answer.body, c.code == 200 ? "secure" : "");
    }
}

// Adds nothing but a suite name, which gives the cookie tests a server start and stop of their
// own.
class HttpCookieTest : public HttpClientTest {};

TEST_F(HttpCookieTest, CookiesGoBackOnlyToTheirDomainAndTheFileServesOtherTools) {
    testsupport::TempFolder folder("vostel-cookies", testsupport::TempFolder::Where::Program);
    const std::string path = folder / "cookies.txt";
    {
        // A cookie for another site, stored earlier.
        gx::network::CookieFile earlier(path);
        gx::network::CookieRecord foreign;
        foreign.domain = "example.com";
        foreign.path = "/";
        foreign.name = "elsewhere";
        foreign.value = "x";
        earlier.addOrUpdateCookie(foreign);
        ASSERT_TRUE(earlier.writeCookieFile());
    }
    // Set before the first request, so that the client works with the file that already holds the
    // other site's cookie.
    client->setCookieFilename(path);
    EXPECT_EQ(fetch(request(url("/setcookie?name=session&value=42"))).code, 200);
    const Answer echoed = fetch(request(url("/echo")));
    // The closing quote right after 42 shows that the session cookie was the only one sent; the
    // stored cookie for example.com stayed behind.
    EXPECT_NE(echoed.body.find("\"cookie\": \"session=42\""), std::string::npos) << echoed.body;

    // Destroying the client is what leads to the file being written. The wait below looks for the
    // cookie's name and not for the file, which has existed since the earlier step.
    HttpClient::destroyInstance();
    client = nullptr;
    // The file is written when the client's last thread has left.
    ASSERT_TRUE(pumpUntil([&] { return fileText(path).find("session") != std::string::npos; }));
    const std::string text = fileText(path);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // file begins with the header line.
    EXPECT_EQ(text.rfind("# Netscape HTTP Cookie File\n", 0), 0u) << text;
    // The other site's cookie was never sent, yet it must survive the rewrite of the file.
    EXPECT_NE(text.find("example.com"), std::string::npos) << text;
    // The server's cookie for a domain other than its own was refused.
    EXPECT_EQ(text.find("foreign"), std::string::npos) << text;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask keeps just the permission bits. 0600 lets the owner read and write and gives others
    // nothing, since the cookies can hold live sessions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Another HTTP tool takes the file as it is.
    const std::string output = folder / "curl-out.txt";
    // Needs the curl command on the machine that runs the tests. The option -b with a file name
    // makes it read its cookies from there.
    ASSERT_TRUE(runCommand("curl -s -b " + path + " -o " + output + " '" + url("/echo") + "'"));
    EXPECT_NE(fileText(output).find("\"cookie\": \"session=42\""), std::string::npos) << fileText(output);
    client = HttpClient::getInstance();
}
