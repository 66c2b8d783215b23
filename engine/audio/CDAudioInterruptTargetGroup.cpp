/*
 * Hands one mute value and one enabled value on to a changing list of targets. The group keeps
 * both, so a target that joins late takes them before it is listed, and a call that changes
 * nothing stops at the group.
 */
#include "audio/CDAudioInterruptTargetGroup.h"

#include <algorithm>

namespace gxsound {

CDAudioInterruptTargetGroup::CDAudioInterruptTargetGroup() {
    _children.reserve(32);
}

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(CDAudioInterruptTarget* target) {
    if (target == nullptr)
        return;
    target->setMute(_mute);
    target->setEnabled(_enabled);
    _children.push_back(target);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(CDAudioInterruptTarget* target) {
    // Drops every entry equal to the pointer, so a target added twice goes in one call; an unknown
    // pointer changes nothing.
    _children.erase(std::remove(_children.begin(), _children.end(), target), _children.end());
}

void CDAudioInterruptTargetGroup::setMute(bool mute) {
    if (mute == _mute)
        return;
    _mute = mute;
    for (CDAudioInterruptTarget* child : _children)
        child->setMute(mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    for (CDAudioInterruptTarget* child : _children)
        child->setEnabled(enabled);
}

} // namespace gxsound
