#include "director/Director.h"

#include "base/Log.h"
#include "network/Console.h"
#include "network/DebugAccess.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFunctionQueue.h"

#include "host/storage/Settings.h"

namespace gx {

namespace {

// The settings that make the console listen; it stays silent without a port. The address
// there may only be a loopback one (DebugAccess).
const char kPortSetting[] = "DebugConsolePort";
const char kBindAddressSetting[] = "DebugConsoleBindAddress";

} // namespace

void Director::createConsole() {
#ifdef VOSTEL_DEBUG_CONSOLE
    _console = RefPtr<Console>::adopt(new Console());
    const host::Settings& settings = host::Settings::standard();
    const int64_t port = settings.getInteger(kPortSetting, 0);
    if (port <= 0)
        return;
    if (port > 65535) {
        log("Director: debug console port %lld is out of range", static_cast<long long>(port));
        return;
    }
    using network::DebugAccess;
    std::string address =
        DebugAccess::bindAddress(DebugAccess::Door::Console, settings.getString(kBindAddressSetting, ""));
    if (!DebugAccess::isLoopback(address) && DebugAccess::consoleToken().empty()) {
        log("Director: the debug console on %s needs a token given at start (--debug-console-token or "
            "VOSTEL_DEBUG_CONSOLE_TOKEN); it listens on %s",
            address.c_str(), DebugAccess::kLoopback);
        address = DebugAccess::kLoopback;
    }
    _console->setBindAddress(address);
    _console->listenOnTCP(static_cast<int>(port));
#endif
}

void Director::destroyConsole() {
#ifdef VOSTEL_DEBUG_CONSOLE
    // Joined here, so no command is running while the scheduler and the scene go.
    if (_console)
        _console->stop();
    _console.reset();
#endif
}

void Director::runQueuedFunctionsWhilePaused() {
    for (std::function<void()>& function : _scheduler->getFunctionQueue()->takeAll())
        function();
}

} // namespace gx
