#include "director/ViewHandover.h"

#include "base/TrackedRef.h"
#include "platform/GLView.h"

namespace gx {

namespace {

// Weak: whoever ended the view meanwhile (a test's teardown) took the reference with it.
TrackedRef<GLView> s_handed;

} // namespace

void ViewHandover::give(GLView* view) {
    // One not taken by the Director after the one that gave it is released.
    if (GLView* handed = s_handed.get())
        handed->release();
    s_handed.reset(view);
}

bool ViewHandover::take(GLView* view) {
    GLView* handed = s_handed.get();
    s_handed.reset();
    if (handed == nullptr)
        return false;
    if (handed == view)
        return true;
    handed->release();
    return false;
}

} // namespace gx
