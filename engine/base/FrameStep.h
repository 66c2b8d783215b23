#pragma once

namespace gx {

// Whether a step of the frame loop is running on this thread: a main-loop pass, the drawing
// of a frame, a scheduler or action manager pass, an event dispatch, a touch hand-off. Those
// steps nest within one another legitimately inside the engine; a script's call of one while
// any runs is refused by its binding (GX_FRAME_STEP in base/BindingAnnotations.h).
class FrameStep {
public:
    static bool running() { return t_depth > 0; }

    // Marks its scope as a frame step.
    class Scope {
    public:
        Scope() { ++t_depth; }
        ~Scope() { --t_depth; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    static inline thread_local int t_depth = 0;
};

} // namespace gx
