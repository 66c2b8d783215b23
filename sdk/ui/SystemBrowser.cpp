/*
 * Passes an address to the shared application and returns its answer; with no application it logs
 * that and returns false.
 */
#include "sdk/ui/SystemBrowser.h"

#include "host/app/Application.h"
#include "host/device/SystemLog.h"

namespace sdk {

bool SystemBrowser::open(const std::string& url) {
    host::Application* application = host::Application::shared();
    if (!application) {
        host::SystemLog::write("cannot open an address: no application");
        return false;
    }
    return application->openURL(url);
}

} // namespace sdk
