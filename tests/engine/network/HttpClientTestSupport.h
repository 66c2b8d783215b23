#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HttpTestServer.h"
#include "director/Director.h"
#include "scheduler/Scheduler.h"
#include "network/HttpClient.h"

// What one callback saw.
struct Answer {
    std::string tag;
    bool succeed = false;
    long long code = 0;
    std::string header;
    std::string body;
    std::string error;
};

// Runs main-thread frames (the scheduler update that delivers answers) until the
// condition holds or the time is up; returns the condition.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMsec = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMsec);
    for (;;) {
        gx::Director::getInstance()->getScheduler()->update(0.0f);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The threads of this process. ThreadSanitizer starts a helper thread of its own with the
// first thread the process makes, so one is made and joined before the first count.
inline int processThreadCount() {
    static const bool helperStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)helperStarted;
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(tasks);
    }
    return count;
}

// A fresh client per test; answers are recorded in arrival order.
class HttpClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers reach the main thread through the running Director's scheduler.
        gx::Director::getInstance();
        client = gx::network::HttpClient::getInstance();
        threadsAtStart = processThreadCount();
    }
    void TearDown() override {
        gx::network::HttpClient::destroyInstance();
        for (gx::network::HttpRequest* request : requests) {
            // Every reference the client took comes back on the main thread.
            EXPECT_TRUE(pumpUntil([&] { return request->getReferenceCount() == 1; })) << request->getUrl();
            request->release();
        }
        // The client's workers are joined when it is destroyed.
        EXPECT_LE(processThreadCount(), threadsAtStart);
    }

    // A request whose answer is recorded under the tag; the fixture keeps it.
    gx::network::HttpRequest*
    request(const std::string& url, const std::string& tag = "",
            gx::network::HttpRequest::Type type = gx::network::HttpRequest::Type::GET) {
        auto* made = new gx::network::HttpRequest();
        made->setUrl(url);
        made->setTag(tag);
        made->setRequestType(type);
        made->setResponseCallback([this](gx::network::HttpClient*, gx::network::HttpResponse* response) {
            Answer answer;
            answer.tag = response->getHttpRequest()->getTag();
            answer.succeed = response->isSucceed();
            answer.code = response->getResponseCode();
            answer.header.assign(response->getResponseHeader()->begin(),
                                 response->getResponseHeader()->end());
            answer.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            answer.error = response->getErrorBuffer();
            answers.push_back(answer);
        });
        requests.push_back(made);
        return made;
    }

    // Sends one request on a thread of its own and waits for its answer.
    Answer fetch(gx::network::HttpRequest* made) {
        const size_t before = answers.size();
        client->sendImmediate(made);
        EXPECT_TRUE(pumpUntil([&] { return answers.size() > before; })) << made->getUrl();
        return answers.size() > before ? answers.back() : Answer();
    }

    gx::network::HttpClient* client = nullptr;
    std::vector<gx::network::HttpRequest*> requests;
    int threadsAtStart = 0;
    std::vector<Answer> answers;
};
