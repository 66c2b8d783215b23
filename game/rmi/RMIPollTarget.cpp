#include "game/rmi/RMIPollTarget.h"

#include "base/RefPtr.h"
#include "director/Director.h"
#include "scheduler/Scheduler.h"
#include "io/UserDefault.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/util/CDateTime.h"

void RMIPollTarget::schedule(RMIPollTarget* target) {
    if (target == nullptr)
        return;
    const int milliseconds = gx::UserDefault::getInstance()->getIntegerForKey("netInterval", 0);
    const float interval = milliseconds > 0 ? static_cast<float>(milliseconds) / 1000.0f : 0.0f;
    target->_timer.start(
        "RMIPollTarget", [target](float dt) { target->poll(dt); }, interval, gx::Scheduler::REPEAT_FOREVER,
        0.0f, gx::Director::getInstance()->getScheduler());
}

void RMIPollTarget::unschedule(RMIPollTarget* target) {
    if (target != nullptr)
        target->_timer.stop();
}

void RMIPollTarget::poll(float /*dt*/) {
    // Held: a handler may stop the network, which lets go of this target.
    const gx::RefPtr<RMIPollTarget> hold(this);
    // One "now" for the whole poll: every time-out of this poll compares against it.
    nxf::CDateTime::refresh();
    if (nxf::CReactor* reactor = nxf::CReactor::instance())
        reactor->poll();
}
