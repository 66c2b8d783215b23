#include "game/astar/AStarNode.h"

#include "game/astar/Link.h"
#include "game/astar/ObjectPool.h"

AStarNode::AStarNode() = default;

AStarNode::~AStarNode() {
    releaseLinks();
}

void AStarNode::releaseLinks() {
    auto& pool = astar::ObjectPool<astar::Link>::getInstance();
    for (astar::Link* link : links)
        pool.put(link);
    links.clear();
}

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
