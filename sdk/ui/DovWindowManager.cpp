/*
 * Picks the window for overlays by testing the key window first and then the others from the end
 * of the kit's list. The result is a plain pointer that does not keep the window alive.
 */
#include "sdk/ui/DovWindowManager.h"

#include "host/device/SystemLog.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace sdk {

namespace {

// The bounds must match the screen exactly, without tolerance, so a window even slightly smaller
// is passed over.
bool coversScreen(const host::Window& window, host::Size screen) {
    const host::Rect b = window.bounds();
    return b.x == 0 && b.y == 0 && b.width == screen.width && b.height == screen.height &&
           !window.isHidden() && window.isOpaque();
}

} // namespace

host::Window* DovWindowManager::topWindow() {
    host::ViewKit* kit = host::ViewKit::current();
    if (!kit)
        return nullptr;
    const host::Size screen = kit->screenSize();
    host::Window* key = kit->keyWindow();
    if (key && coversScreen(*key, screen)) {
        host::SystemLog::write(("keyWindow = " + std::string(key->className())).c_str());
        return key;
    }
    const std::vector<std::shared_ptr<host::Window>> windows = kit->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (coversScreen(**it, screen))
            return it->get();
    // The last resort has failed the test above, so it may be hidden, smaller than the screen or
    // null.
    return key;
}

} // namespace sdk
