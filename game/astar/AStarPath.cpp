/*
 * Moves path points between the shared pool and their users, with the holder mark deciding whether
 * revert may return one.
 */
#include "game/astar/AStarPath.h"

#include "base/Log.h"
#include "game/astar/ObjectPool.h"

AStarPath::AStarPath() = default;

AStarPath* AStarPath::get(int32_t x, int32_t y) {
    AStarPath* point = astar::ObjectPool<AStarPath>::getInstance().get();
    point->_holder = Holder::Caller;
    point->_x = x;
    point->_y = y;
    return point;
}

void AStarPath::revert() {
    if (_holder != Holder::Caller) {
        gx::log("AStarPath::revert: the point is %s; it stays there",
                _holder == Holder::Pool ? "in the pool already" : "on a grid's path");
        return;
    }
    putBack();
}

void AStarPath::putBack() {
    // Marked before the put: once the point is on the free list, another get may hand it out.
    _holder = Holder::Pool;
    astar::ObjectPool<AStarPath>::getInstance().put(this);
}

void AStarPath::reset() {
    _x = -1;
    _y = -1;
    _isPass = false;
}
