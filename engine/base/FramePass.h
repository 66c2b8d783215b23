#pragma once

#include <cstdint>

namespace gx {

// Which passes of the frame are running on this thread, and for which object: the one place
// that answers it. Passes nest within one another legitimately (the Director's frame updates
// the scheduler, a timer dispatches an event, a listener feeds a touch, steps a scheduler of
// its own); what faults is a pass re-entering itself, the same object's pass asked again while
// it runs: the scheduler that is updating updated from its own timer, a dispatcher's walk of
// one kind of listener asked for that kind from inside it, the main loop or the drawing of a
// frame from inside a frame. The bindings of the frame's steps (GX_FRAME_STEP in
// base/BindingAnnotations.h) refuse exactly that; the scheduler and the action manager refuse
// their own re-entry for C++ callers too. Main thread; another thread runs no pass.
class FramePass {
public:
    enum Kind : std::uint8_t {
        Run,      // the program's run: its start, and the frames it drives (Application::run)
        Frame,    // the Director's main loop and the drawing of a frame
        Draw,     // the visit and render of a frame, or a node's own visit
        Schedule, // a scheduler's update
        Actions,  // an action manager's update
        Dispatch, // an event dispatcher's walk of the listeners of one kind of event
        Touch,    // a dispatch of touches: there is one set of touches, whichever dispatcher
    };

    // Marks its scope as the pass of the kind for the owner; `detail` tells passes of one
    // owner apart (the event's type of a dispatch).
    class Scope {
    public:
        Scope(Kind kind, const void* owner, int detail = 0);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Whether a pass of the kind runs: for the owner and detail given, or for any owner when
    // the owner is null.
    static bool isRunning(Kind kind, const void* owner = nullptr, int detail = 0);
    // Whether the pass of the kind that the owner would start runs already. Run, Frame, Draw
    // and Touch are one per program, whatever the owner; the program's run also runs while a
    // frame does (the frames are its own). Schedule, Actions and Dispatch are per owner.
    static bool wouldReenter(Kind kind, const void* owner, int detail = 0);
    // What the pass is, for a refusal's text: "this scheduler's update".
    static const char* describe(Kind kind);
};

} // namespace gx
