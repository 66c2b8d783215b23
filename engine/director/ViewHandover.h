#pragma once

namespace gx {

class GLView;

// A soft restart keeps the view, and the outgoing Director's reference to it, for the next
// Director: that one takes the reference over instead of adding its own, so a view does not
// gain a reference each restart.
class ViewHandover {
public:
    // The outgoing Director's reference to the view.
    static void give(GLView* view);
    // Whether a reference to this view was handed over (and is now the caller's). A reference
    // handed over for another view, still alive, is released.
    static bool take(GLView* view);
};

} // namespace gx
