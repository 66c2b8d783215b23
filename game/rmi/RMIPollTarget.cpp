#include "game/rmi/RMIPollTarget.h"

#include "director/Director.h"
#include "scheduler/Scheduler.h"
#include "io/UserDefault.h"
#include "nxf/reactor/CReactor.h"
#include "nxf/util/CDateTime.h"

namespace {

const char* const kPollKey = "RMIPollTarget";

} // namespace

void RMIPollTarget::schedule(RMIPollTarget* target) {
    if (target == nullptr)
        return;
    const int milliseconds = gx::UserDefault::getInstance()->getIntegerForKey("netInterval", 0);
    const float interval = milliseconds > 0 ? static_cast<float>(milliseconds) / 1000.0f : 0.0f;
    gx::Director::getInstance()->getScheduler()->schedule([target](float dt) { target->poll(dt); }, target,
                                                          interval, false, kPollKey);
}

void RMIPollTarget::unschedule(RMIPollTarget* target) {
    if (target == nullptr || !gx::Director::exists())
        return;
    gx::Director::getInstance()->getScheduler()->unschedule(kPollKey, target);
}

void RMIPollTarget::poll(float /*dt*/) {
    // One "now" for the whole poll: every time-out of this poll compares against it.
    nxf::CDateTime::refresh();
    if (nxf::CReactor* reactor = nxf::CReactor::instance())
        reactor->poll();
}
