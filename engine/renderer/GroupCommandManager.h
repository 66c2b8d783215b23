#pragma once

#include <vector>

#include "base/Ref.h"

namespace gx {

class Renderer;

// Hands out the render-queue ids of group commands, reusing given-back ids last in,
// first out, so the renderer's queue list stays as long as the most groups alive at once.
class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

    // A given-back id, or a new queue of the renderer; -1 once the renderer is gone.
    int getGroupID();
    void releaseGroupID(int groupID);

    // The renderer forgets itself here when it dies; group commands may hold the manager longer.
    void detachRenderer() { _renderer = nullptr; }

private:
    Renderer* _renderer; // not retained: it owns this manager
    std::vector<int> _unusedIDs;
};

} // namespace gx
