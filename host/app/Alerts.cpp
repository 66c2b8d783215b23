/*
 * Keeps a record of alerts and shows each on the main queue. show() adds to the list under the
 * mutex, then logs and queues the alert after letting the lock go. clear() empties the record
 * only; windows already open stay.
 */
#include "host/app/Alerts.h"

#include "host/app/MainQueue.h"
#include "host/device/SystemLog.h"
#include "host/ui/AlertController.h"
#include "host/ui/View.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

namespace host {
namespace {

// A window of its own over everything, holding the alert until its button is pressed.
void present(const std::string& title, const std::string& message, const std::string& button) {
    ViewKit* kit = ViewKit::current();
    if (!kit)
        return;
    auto alert = std::make_shared<AlertController>(title, message);
    // The button's action is made before its window exists, so it shares this slot, filled in
    // last. The weak pointer keeps the action from holding the window alive.
    auto shownIn = std::make_shared<std::weak_ptr<Window>>();
    alert->addAction(button, AlertAction::Style::Default, [kit, shownIn](AlertAction&) {
        if (auto shown = shownIn->lock())
            if (ViewKit::current() == kit)
                kit->removeWindow(shown.get());
    });
    *shownIn = AlertController::presentInOwnWindow(alert);
}

} // namespace

Alerts& Alerts::shared() {
    static Alerts alerts;
    return alerts;
}

void Alerts::show(const std::string& title, const std::string& message, const std::string& button) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _shown.push_back(Alert{title, message, button});
    }
    SystemLog::write(("alert: " + title + ": " + message).c_str());
    MainQueue::main().async([title, message, button] { present(title, message, button); });
}

std::vector<Alerts::Alert> Alerts::shown() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _shown;
}

void Alerts::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _shown.clear();
}

} // namespace host
