#include "game/astar/AStarPath.h"

#include "game/astar/ObjectPool.h"

AStarPath::AStarPath() = default;

AStarPath* AStarPath::get(int32_t x, int32_t y) {
    AStarPath* point = astar::ObjectPool<AStarPath>::getInstance().get();
    point->_x = x;
    point->_y = y;
    return point;
}

void AStarPath::revert() {
    astar::ObjectPool<AStarPath>::getInstance().put(this);
}

void AStarPath::reset() {
    _x = -1;
    _y = -1;
    _isPass = false;
}
