/*
 * Collects what code logs through the process-wide CLogger instance, so that a test can compare
 * the lines afterwards.
 */
#pragma once

#include "nxf/logger/CLogger.h"

#include <mutex>
#include <string>
#include <vector>

// Installs a framework logger that keeps its lines; puts a plain one back at the end.
class LoggerCapture {
public:
    LoggerCapture() : _logger(new Recorder) { nxf::CLogger::instance(_logger); }
    ~LoggerCapture() { nxf::CLogger::instance(new nxf::CLogger); }
    LoggerCapture(const LoggerCapture&) = delete;
    LoggerCapture& operator=(const LoggerCapture&) = delete;

    std::vector<std::string> lines() const { return _logger->lines(); }

private:
    class Recorder : public nxf::CLogger {
    public:
        std::vector<std::string> lines() {
            std::lock_guard<std::mutex> guard(_mutex);
            return _lines;
        }

    protected:
        void write(const char* line) override {
            std::lock_guard<std::mutex> guard(_mutex);
            _lines.emplace_back(line);
        }

    private:
        std::mutex _mutex;
        std::vector<std::string> _lines;
    };

    // Not owned here. Installing another logger deletes the current one, so this pointer is good
    // only while the Recorder stays installed.
    Recorder* _logger;
};
