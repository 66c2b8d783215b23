#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HttpTestServer.h"
#include "director/Director.h"
#include "network/Downloader.h"
#include "network/HttpAsynConnection.h"
#include "scheduler/Scheduler.h"
#include "support/TempFolder.h"

// One callback of a downloader, as the test saw it.
struct Report {
    std::string kind; // "data", "file", "progress" or "error"
    std::string identifier;
    int64_t bytesReceived = 0;
    int64_t totalBytesReceived = 0;
    int64_t totalBytesExpected = 0;
    int errorCode = 0;
    int errorCodeInternal = 0;
    std::string text;
    std::string data;
    bool onMainThread = false;
};

// Runs main-thread frames with the real time between them (the downloader's tick is a
// 0.1 s timer) until the condition holds or the time is up; returns the condition.
inline bool pumpDownloadsUntil(const std::function<bool()>& done, int timeoutMsec = 15000) {
    auto last = std::chrono::steady_clock::now();
    const auto end = last + std::chrono::milliseconds(timeoutMsec);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        gx::Scheduler::getMain()->update(std::chrono::duration<float>(now - last).count());
        last = now;
        if (done())
            return true;
        if (now >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Frames for a while, whatever happens.
inline void pumpFor(int msec) {
    pumpDownloadsUntil([] { return false; }, msec);
}

// The bytes that the test server's /file/NAME?etag=E&size=N serves.
inline std::string serverFileBytes(const std::string& name, const std::string& etag, size_t size) {
    unsigned seed = 0;
    for (unsigned char c : name + etag)
        seed += c;
    seed %= 251;
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) % 251);
    return bytes;
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline bool fileExists(const std::string& path) {
    return std::ifstream(path).good();
}

inline void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A test server for the whole suite, a fresh folder and downloaders that record every
// callback in arrival order.
class DownloaderFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new HttpTestServer();
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        gx::Director::getInstance();
        _mainThread = std::this_thread::get_id();
        ASSERT_FALSE(folder.path().empty());
    }

    static std::string url(const std::string& path) { return s_server->url(path); }

    std::unique_ptr<gx::network::Downloader>
    make(gx::network::Downloader::Backend backend = gx::network::Downloader::Backend::TRANSFER,
         const gx::network::DownloaderHints& hints = gx::network::DownloaderHints()) {
        auto downloader = std::make_unique<gx::network::Downloader>(hints, backend);
        record(*downloader);
        return downloader;
    }

    void record(gx::network::Downloader& downloader) {
        using gx::network::DownloadTask;
        downloader.onDataTaskSuccess = [this](const DownloadTask& task, std::vector<unsigned char>& data) {
            Report report = base("data", task);
            report.data.assign(data.begin(), data.end());
            reports.push_back(report);
        };
        downloader.onFileTaskSuccess = [this](const DownloadTask& task) {
            reports.push_back(base("file", task));
        };
        downloader.onTaskProgress = [this](const DownloadTask& task, int64_t received, int64_t total,
                                           int64_t expected) {
            Report report = base("progress", task);
            report.bytesReceived = received;
            report.totalBytesReceived = total;
            report.totalBytesExpected = expected;
            reports.push_back(report);
        };
        downloader.onTaskError = [this](const DownloadTask& task, int code, int internal,
                                        const std::string& text) {
            Report report = base("error", task);
            report.errorCode = code;
            report.errorCodeInternal = internal;
            report.text = text;
            reports.push_back(report);
        };
    }

    // The number of ends (success or error) reported so far.
    size_t ends() const {
        size_t count = 0;
        for (const Report& report : reports)
            count += report.kind != "progress";
        return count;
    }
    bool waitForEnds(size_t count, int timeoutMsec = 15000) {
        return pumpDownloadsUntil([&] { return ends() >= count; }, timeoutMsec);
    }
    // The end of the task with the identifier; a report of kind "none" when there is none.
    Report endOf(const std::string& identifier) const {
        for (const Report& report : reports) {
            if (report.identifier == identifier && report.kind != "progress")
                return report;
        }
        Report none;
        none.kind = "none";
        return none;
    }
    std::vector<Report> progressOf(const std::string& identifier) const {
        std::vector<Report> found;
        for (const Report& report : reports) {
            if (report.identifier == identifier && report.kind == "progress")
                found.push_back(report);
        }
        return found;
    }

    // The server's lines for requests of the path: "METHOD PATH RANGE IF-RANGE".
    static std::vector<std::string> serverLog(const std::string& path) {
        gx::network::HttpAsynConnection connection;
        gx::network::HttpAsynConnection::Options options;
        options.url = url("/log");
        EXPECT_TRUE(connection.startRequest(options));
        const std::vector<char>& body = connection.getResponseData();
        std::stringstream lines(std::string(body.begin(), body.end()));
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" " + path + " ") != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    // In the program's own temporary folder: downloads land through the file gate.
    testsupport::TempFolder folder{"vostel-download", testsupport::TempFolder::Where::Program};
    std::vector<Report> reports;

private:
    Report base(const char* kind, const gx::network::DownloadTask& task) const {
        Report report;
        report.kind = kind;
        report.identifier = task.identifier;
        report.onMainThread = std::this_thread::get_id() == _mainThread;
        return report;
    }

    static inline HttpTestServer* s_server = nullptr;
    std::thread::id _mainThread;
};
