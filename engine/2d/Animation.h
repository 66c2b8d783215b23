/*
 * Describes a timed sequence of frames as plain data for a player to read. Time is kept in two
 * parts: frames carry relative delay units, and the animation carries the length of one unit, so
 * the speed can change without touching a frame. The loop count and the restore flag are only
 * stored here for the player.
 */
#pragma once

#include <cstdint>
#include <string>

#include "2d/AnimationFrame.h"
#include "2d/SpriteFrame.h"
#include "base/BindingAnnotations.h"
#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Rect.h"

namespace gx {

class Texture2D;

// A frame-by-frame animation: frames shown for their delay units, each unit lasting
// the delay per unit. It holds no playback state.
class Animation : public Ref, public Clonable {
public:
    static Animation* create();
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    // With the default delay of 0 the duration stays 0 until setDelayPerUnit gives the units a
    // length.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned loops = 1);

    GX_SCRIPT_SAFE("sets the animation's frames; a running animate shows only the frames it timed")
    bool init();
    GX_SCRIPT_SAFE("sets the animation's frames; a running animate shows only the frames it timed")
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops);
    GX_SCRIPT_SAFE("sets the animation's frames; a running animate shows only the frames it timed")
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame);
    // The whole image of the file as one frame.
    void addSpriteFrameWithFile(const std::string& filename);
    // Rect in points.
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    // Length of a single pass, with loops left out: 4 units at 0.25 give 1.0 whatever getLoops
    // returns.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delay) { _delayPerUnit = delay; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    void setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }
    unsigned getLoops() const { return _loops; }
    void setLoops(unsigned loops) { _loops = loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

    // Shares the frame objects with this animation.
    Animation* clone() const override;

private:
    // Sum of delay units gathered as frames are added, so getDuration need not walk the list.
    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    std::uint32_t _loops = 0;
};

} // namespace gx
