#pragma once

#include "base/Ref.h"

class AStarNode;

namespace astar {

// One move out of a node: to a neighbour or along a pass link, with its cost.
class Link : public gx::Ref {
public:
    AStarNode* node = nullptr;
    float cost = 0.0f;

    void reset() {
        node = nullptr;
        cost = 0.0f;
    }
};

} // namespace astar
