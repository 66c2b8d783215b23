#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"

// Digests a list of files on a worker thread and reports the digests to a script handler
// on the main thread, as one table {"data" = the digests in the order of the paths}. One
// run at a time per task; the task lives until its run has reported.
class MD5Task : public gx::Ref {
public:
    // Autoreleased.
    static MD5Task* create();
    ~MD5Task() override;

    // False, doing nothing, for an empty list and while a run has not reported (logged).
    // Replaces the stored handler, releasing the previous one.
    bool fileMD5Asyn(const std::vector<std::string>& paths, int handler);
    bool isRunning() const { return _running; }

    // The lower-case hex MD5 of the file's whole content; empty for an empty path and for
    // an unreadable or empty file.
    static std::string fileMD5(const std::string& path);
    // The upper-case hex MD5 of the first count bytes of the text (at most all of them).
    static std::string textMD5(const std::string& text, long long count);

private:
    void complete(std::vector<std::string> digests);

    int _handler = 0;
    std::vector<std::string> _paths;
    std::vector<std::string> _digests;
    bool _running = false;
};
