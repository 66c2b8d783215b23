#pragma once

namespace gxsound {

// Something whose sound can be muted and switched off, so that a group can do it for
// many at once.
class CDAudioInterruptTarget {
public:
    virtual ~CDAudioInterruptTarget() = default;
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace gxsound
