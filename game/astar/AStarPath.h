#pragma once

#include <cstdint>

#include "base/Ref.h"

// One point of a found path: a cell, and whether a pass link leads to it.
class AStarPath : public gx::Ref {
public:
    AStarPath();

    // A point from the pool, set to the cell; the caller puts it back with revert.
    static AStarPath* get(int32_t x, int32_t y);
    // Back into the pool. A point already there, or one of a grid's path (the grid puts those
    // back itself), stays where it is, with a log line: the pool would hand it out twice.
    void revert();
    void reset();

    int32_t getCellX() const { return _x; }
    int32_t getCellY() const { return _y; }
    bool isPass() const { return _isPass; }
    void setPass(bool pass) { _isPass = pass; }

private:
    friend class AStarGrid;
    enum class Holder : std::uint8_t { Pool, Caller, Grid };
    // Into the pool from whoever holds it.
    void putBack();

    Holder _holder = Holder::Pool;
    bool _isPass = false;
    int32_t _x = -1;
    int32_t _y = -1;
};
