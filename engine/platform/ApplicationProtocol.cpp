#include "platform/ApplicationProtocol.h"

#include "base/AutoreleasePool.h"
#include "base/ScriptEngineHolder.h"

namespace gx {

ApplicationProtocol::~ApplicationProtocol() {
    ApplicationProtocol::applicationWillEnd();
}

void ApplicationProtocol::applicationWillEnd() {
    // Pools first: objects they release may still reach the script engine.
    ReleasePoolManager::destroyInstance();
    ScriptEngineHolder::destroyInstance();
}

} // namespace gx
