#pragma once

#include "nxf/base/CAtomic.h"

#include <string>

namespace nxf {

// Where CCountHandler::print writes its line.
class ICountSink {
public:
    virtual ~ICountSink() = default;
    virtual void write(const char* text, int length, int flags) = 0;
};

// A named live-object counter, registered with the object manager while it lives.
class CCountHandler {
public:
    explicit CCountHandler(const std::string& name);
    CCountHandler(const CCountHandler&) = delete;
    CCountHandler& operator=(const CCountHandler&) = delete;
    virtual ~CCountHandler();

    // Writes "Object:<name> count:<count> countEx:<countEx>".
    virtual void print(ICountSink& sink);

    void increment() { _count.increment(); }
    void decrement() { _count.decrement(); }
    int32_t count() const { return _count.get(); }
    int32_t countEx() const { return _countEx.get(); }
    const std::string& name() const { return _name; }

private:
    CAtomic _count;
    CAtomic _countEx;
    std::string _name;
};

} // namespace nxf
