#pragma once

#include <cstdint>
#include <vector>

namespace gx {

// What an object keeps for the nesting walk below: the walk that last reached it and the level
// it was reached at.
struct NestingMarks {
    std::uint32_t walk = 0;
    std::uint32_t level = 0;
};

// The deepest level below `start` (level 1) through what `listNext(item, out)` lists of each
// object, walked without recursion and no deeper than `room` levels past which a caller refuses
// anyway. Each object is reached at the deepest level a path to it gives (one may be held
// twice); `reached` gets every object walked, its level in `marks(object).level`. The lists
// are kept between walks: listNext never calls out, so no walk runs inside another.
template <class T, class Marks, class ListNext>
std::uint32_t walkNesting(const T* start, std::uint32_t room, Marks marks, ListNext listNext,
                          std::vector<const T*>& reached) {
    static std::uint32_t walk = 0;
    static std::vector<const T*> pending;
    static std::vector<const T*> next;
    const std::uint32_t mark = ++walk;
    pending.clear();
    reached.clear();
    std::uint32_t deepest = 1;
    marks(start) = {mark, 1};
    pending.push_back(start);
    while (!pending.empty() && deepest <= room) {
        const T* item = pending.back();
        pending.pop_back();
        reached.push_back(item);
        const std::uint32_t level = marks(item).level + 1;
        next.clear();
        listNext(item, next);
        for (const T* held : next) {
            NestingMarks& heldMarks = marks(held);
            if (heldMarks.walk == mark && heldMarks.level >= level)
                continue;
            heldMarks = {mark, level};
            if (level > deepest)
                deepest = level;
            pending.push_back(held);
        }
    }
    return deepest;
}

} // namespace gx
