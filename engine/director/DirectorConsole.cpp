#include "director/Director.h"

#include "base/Log.h"
#include "network/Console.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFunctionQueue.h"

#include "host/storage/Settings.h"

namespace gx {

namespace {

// The settings that make the console listen; it stays silent without a port.
const char kPortSetting[] = "DebugConsolePort";
const char kBindAddressSetting[] = "DebugConsoleBindAddress";
const char kDefaultBindAddress[] = "127.0.0.1";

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
    _console->setBindAddress(settings.getString(kBindAddressSetting, kDefaultBindAddress));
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
