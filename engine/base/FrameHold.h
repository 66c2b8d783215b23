#pragma once

namespace gx {

class Ref;

// Keeping an engine object alive past the code that uses it, at most to the end of the frame:
// the release pool (base/AutoreleasePool.h), which the Director clears after each frame's
// render, drops the reference taken here. Every hold the engine takes on an object it is
// handed shares one rule, kept here: an object whose count is already 0 is being destroyed
// (its destructor runs, and may call out, to a script's cleanup handler say). It is never
// retained: a hold would revive it, and its release would free it a second time. Main thread.
class FrameHold {
public:
    // Whether the object's destructor runs: its count reached 0.
    static bool isBeingDestroyed(const Ref* object);
    // Takes a reference on a live object; false, with nothing taken, for null or an object
    // being destroyed.
    static bool take(Ref* object);
    // Keeps a live object to the frame's end: a reference the pool drops. False, with nothing
    // taken, for null or an object being destroyed.
    static bool keep(Ref* object);
    // Hands a reference the caller took to the pool: the object lives to the frame's end.
    static void keepTaken(Ref* object);
    // Gives back a reference the caller took: at once while another remains, to the pool when
    // it is the last, so a caller further up that goes on with the object finds it until the
    // frame's end.
    static void letGo(Ref* object);
};

} // namespace gx
