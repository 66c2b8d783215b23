/*
 * Returns a path-finding node to its pooled state, freeing its cell data and emptying its links by
 * count alone.
 */
#include "game/astar/AStarNode.h"

AStarNode::AStarNode() = default;

AStarNode::~AStarNode() = default;

void AStarNode::reset() {
    x = y = 0;
    g = h = f = 0.0f;
    searchId = 1;
    parent = nullptr;
    linksBuilt = false;
    linksType = 0;
    cellData.reset();
    blocked = false;
    passTargetX = passTargetY = -1.0f;
    releaseLinks();
}
