#pragma once

class AStarNode;

namespace astar {

// One move out of a node: to a neighbour or along a pass link, with its cost. Held by
// value inside the node, so a search reads the cost and the neighbour without another
// object to fetch.
struct Link {
    AStarNode* node = nullptr;
    float cost = 0.0f;
};

} // namespace astar
