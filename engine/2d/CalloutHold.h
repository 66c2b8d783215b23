#pragma once

namespace gx {

class Ref;

// Holds an object across calls that may run a script (a handler, a listener, a callback). When
// the script dropped every other reference meanwhile, the object goes to the release pool
// instead of being freed at once, so a caller that goes on with it afterwards (a subclass's add
// or remove wrapper, an override after its base's call) still finds it until the frame ends.
// Holds nothing on an object being destroyed (base/FrameHold.h).
class CalloutHold {
public:
    explicit CalloutHold(Ref* object);
    ~CalloutHold();
    CalloutHold(const CalloutHold&) = delete;
    CalloutHold& operator=(const CalloutHold&) = delete;

private:
    Ref* _object;
};

} // namespace gx
