#pragma once

namespace gx {

class Ref;

// The part of a frame that visits the tree and renders it; the Director marks it, and so does
// a node's no-argument visit. A node taken out of the tree meanwhile (or a stencil or grid
// target replaced) is kept to the end of the frame, retained and autoreleased (the pool is
// cleared after the render): visits under way and commands queued for it still read it.
// Between frames, one taken out while commands are queued (a script visited a node, to draw
// it into a render texture) is kept until the renderer has drawn them. Main thread only.
class DrawPhase {
public:
    DrawPhase() { ++s_depth; }
    ~DrawPhase() { --s_depth; }
    DrawPhase(const DrawPhase&) = delete;
    DrawPhase& operator=(const DrawPhase&) = delete;

    static bool isUnderWay() { return s_depth > 0; }
    // Keeps the object to the end of the frame when a draw phase is under way, or to the next
    // render while commands are queued.
    static void keep(Ref* object);

private:
    static int s_depth;
};

} // namespace gx
