#pragma once

#include "nxf/reactor/CTask.h"

namespace nxf {

// The framework's logger. Its lines go to write(), which writes nothing in the
// framework's own logger; a deployment or a test installs a subclass that keeps them.
class CLogger : public CTask {
public:
    explicit CLogger(CThreadManager* manager = nullptr) : CTask(manager) {}

    // No argument: the process-wide logger, made on first use. With a logger: it
    // replaces (and deletes) the current one.
    static CLogger* instance(CLogger* logger = nullptr);

    int run() override { return 0; }

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

protected:
    virtual void write(const char* line);
};

} // namespace nxf
