#pragma once

#include <vector>

#include "audio/CDAudioInterruptTarget.h"

namespace gxsound {

// Mutes and enables many targets at once. It does not own them: a target is removed
// before it is destroyed. Main thread.
class CDAudioInterruptTargetGroup : public CDAudioInterruptTarget {
public:
    CDAudioInterruptTargetGroup();

    // The new target takes the group's mute and enabled values first.
    void addAudioInterruptTarget(CDAudioInterruptTarget* target);
    // Removes that very target.
    void removeAudioInterruptTarget(CDAudioInterruptTarget* target);

    bool mute() const override { return _mute; }
    // Passed to every target in order when it changes.
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

private:
    bool _mute = false;
    bool _enabled = true;
    std::vector<CDAudioInterruptTarget*> _children;
};

} // namespace gxsound
