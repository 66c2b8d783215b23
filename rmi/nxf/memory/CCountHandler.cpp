/*
 * Registers a counter by address on construction, withdraws it on destruction and prints its
 * counts as one line.
 */
#include "nxf/memory/CCountHandler.h"

#include "nxf/base/CObjectManager.h"

namespace nxf {

CCountHandler::CCountHandler(const std::string& name) : _name(name) {
    CObjectManager::addCounter(this);
}

CCountHandler::~CCountHandler() {
    try {
        // Locking can throw, and an exception leaving a destructor would end the program.
        CObjectManager::removeCounter(this);
    } catch (...) {
    }
}

void CCountHandler::print(ICountSink& sink) {
    const std::string text =
        "Object:" + _name + " count:" + std::to_string(count()) + " countEx:" + std::to_string(countEx());
    sink.write(text.c_str(), static_cast<int>(text.size()), 0);
}

} // namespace nxf
