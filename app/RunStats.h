#pragma once

#include <cstdio>
#include <string>

// One CSV line of the process's resident memory, its heap and the engine's live counts every so many
// seconds of game time: a long run shows by them whether something keeps growing. Turning
// it on makes every engine object tracked, so the live objects can be counted by class, and
// each line starts with a full collection of the script state, so Lua memory is live memory.
class RunStats {
public:
    RunStats(std::string path, double everySeconds);
    ~RunStats();
    RunStats(const RunStats&) = delete;
    RunStats& operator=(const RunStats&) = delete;

    // Creates the file with its header line; false with the reason in error.
    bool open(std::string& error);
    // After each frame: writes a line when the game time has reached the next sample.
    void afterFrame(double gameSeconds);
    // After the frame that followed a memory warning: a line marked "memwarn", which shows
    // what stays resident once the free heap went back.
    void afterMemoryWarning(double gameSeconds);

private:
    void write(double gameSeconds, const char* event);

    std::string _path;
    double _every;
    double _next = 0.0;
    std::FILE* _file = nullptr;
};
