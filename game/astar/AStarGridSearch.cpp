/*
 * Finds paths over the grid's cells with A* and answers whether a straight line between two cells
 * or pixels is blocked. A query first drops the previous path, pulls an impassable goal towards
 * the start, and tries the straight line; only a blocked line leads to search, which leaves parent
 * pointers that buildPath follows back from the goal. The line tests also serve buildPath, to
 * leave out points that are not needed. Queries share the open list, the search counter and the
 * search fields of the nodes, so one grid can run only one query at a time.
 */
#include "game/astar/AStarGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/astar/AStarNode.h"
#include "game/astar/AStarPath.h"
#include "game/astar/Link.h"

namespace {

constexpr float kDiagonalCost = 1.4142135f;
// A pass costs three quarters of its straight distance: one leading 4 cells along a row costs 3,
// against 4 for walking.
constexpr float kPassCostFactor = 0.75f;
constexpr float kOnGridLine = 0.00001f;

int32_t signOf(int32_t value) {
    return (value > 0) - (value < 0);
}

// Truncation to unsigned, as the line tests do (towards zero, so -0.5 gives 0); a value
// that unsigned cannot hold reads as outside every grid instead of being undefined.
int64_t truncated(float value) {
    // The negated comparison also catches NaN, for which a plain "value <= -1" would be false.
    if (!(value > -1.0f) || value >= 4294967296.0f)
        return -1;
    return static_cast<int64_t>(static_cast<uint32_t>(value));
}

} // namespace

// ---- links and search ----

void AStarGrid::addLink(AStarNode* from, AStarNode* to, float cost) {
    // One build adds at most nine links, eight neighbours and one pass, and the node's array must
    // have room for them.
    from->links[from->linkCount++] = astar::Link{to, cost};
}

// Links are built when a node is first expanded and kept for later searches. They are built again
// when the crossing type differs or when an edit of the grid has cleared linksBuilt.
void AStarGrid::buildLinks(AStarNode* node, astar::CrossType type) {
    if (node->linksBuilt && node->linksType == type)
        return;
    node->linksType = type;
    node->linksBuilt = true;
    node->releaseLinks();
    const int32_t x = node->x, y = node->y;
    const int32_t lastColumn = static_cast<int32_t>(_columns) - 1, lastRow = static_cast<int32_t>(_rows) - 1;
    for (int32_t cx = std::max(x - 1, 0); cx <= std::min(x + 1, lastColumn); ++cx) {
        for (int32_t cy = std::max(y - 1, 0); cy <= std::min(y + 1, lastRow); ++cy) {
            AStarNode* n = nodeAt(cx, cy);
            if (!nodePassable(n, type))
                continue;
            if (n == node) {
                // The node's own place in the 3 x 3 block stands for its pass link. It is reached
                // only if the node's cell is itself passable for this type.
                if (!node->hasPassTarget())
                    continue;
                const int64_t tx = truncated(node->passTargetX), ty = truncated(node->passTargetY);
                if (!contains(tx, ty))
                    continue;
                const float dx = static_cast<float>(tx - x), dy = static_cast<float>(ty - y);
                addLink(node, nodeAt(static_cast<int32_t>(tx), static_cast<int32_t>(ty)),
                        kPassCostFactor * std::sqrt(dx * dx + dy * dy));
            } else if (cx == x || cy == y) {
                addLink(node, n, 1.0f);
            } else if (nodePassable(nodeAt(x, cy), type) && nodePassable(nodeAt(cx, y), type)) {
                // Both cells beside the diagonal are passable here: a step from (2,2) to (3,3)
                // needs (2,3) and (3,2), so it cannot cut a blocked corner.
                addLink(node, n, kDiagonalCost);
            }
        }
    }
}

// The cost over open ground with diagonal and straight steps and no passes. For dx 3 and dy 1, one
// diagonal and two straight steps give 1.414 + 2 = 3.414.
float AStarGrid::estimate(const AStarNode* node) const {
    const float dx = static_cast<float>(std::abs(node->x - _goal->x));
    const float dy = static_cast<float>(std::abs(node->y - _goal->y));
    const float m = std::min(dx, dy);
    return m * kDiagonalCost + (dx + dy - 2.0f * m);
}

// The heap starts at slot 1, so the parent of slot i is i / 2 and its children are 2i and 2i + 1.
// The new node rises from the end while its parent has a larger f.
void AStarGrid::push(AStarNode* node) {
    _open.push_back(node);
    size_t i = _open.size() - 1;
    // Equal f stays below: the node already in the heap keeps its place.
    while (i > 1 && _open[i / 2]->f > _open[i]->f) {
        std::swap(_open[i / 2], _open[i]);
        i /= 2;
    }
}

// Needs at least one node besides the sentinel. The last node takes the root's place and sinks
// below children with a smaller f.
AStarNode* AStarGrid::pop() {
    AStarNode* top = _open[1];
    std::swap(_open[1], _open.back());
    _open.pop_back();
    // This size counts the sentinel, so a child's slot is valid as long as it is below it.
    const size_t size = _open.size();
    size_t i = 1;
    while (2 * i < size) {
        size_t child = 2 * i;
        // The left child wins a tie.
        if (child + 1 < size && _open[child + 1]->f < _open[child]->f)
            ++child;
        if (!(_open[i]->f > _open[child]->f))
            break;
        std::swap(_open[i], _open[child]);
        i = child;
    }
    return top;
}

void AStarGrid::clearOpen() {
    // Slot 0 must survive, as push and pop rely on it. The dropped nodes belong to the grid and
    // are not put back here.
    _open.resize(1);
}

// Needs _start, _goal and _crossType set, the start's g at 0, the open list cleared and a fresh
// counter. The goal counts as reached when it is popped, not when a link first leads to it, so a
// cheaper way found in the meantime still replaces its parent.
bool AStarGrid::search() {
    AStarNode* node = _start;
    _start->searchId = _searchCounter;
    while (node != _goal) {
        buildLinks(node, _crossType);
        for (const astar::Link* link = node->linksBegin(); link != node->linksEnd(); ++link) {
            AStarNode* n = link->node;
            const float g = node->g + link->cost;
            const float h = estimate(n);
            const float f = g + h;
            // The stamp tells values of this search from leftovers of earlier ones, so no pass
            // over all nodes is needed to reset them.
            if (n->searchId == _searchCounter) {
                // Reached before in this search: improved in place, never moved in the heap.
                if (f < n->f) {
                    n->h = h;
                    n->f = f;
                    n->g = g;
                    n->parent = node;
                }
            } else {
                n->h = h;
                n->f = f;
                n->g = g;
                n->parent = node;
                n->searchId = _searchCounter;
                push(n);
            }
        }
        // Only the sentinel is left: all that can be reached was expanded without meeting the
        // goal.
        if (_open.size() < 2)
            return false;
        node = pop();
    }
    return true;
}

// ---- queries ----

void AStarGrid::clearPath() {
    for (AStarPath* point : _path)
        point->putBack();
    _path.clear();
}

gx::Vector<AStarPath*> AStarGrid::pathCopy() const {
    gx::Vector<AStarPath*> copy(static_cast<ssize_t>(_path.size()));
    // Only the list is copied. Both lists point to the same AStarPath objects, and the next query
    // calls putBack on them through clearPath.
    for (AStarPath* point : _path)
        copy.pushBack(point);
    return copy;
}

gx::Vector<AStarPath*> AStarGrid::findPath(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                           astar::CrossType type) {
    clearPath();
    if (!contains(x1, y1) || !contains(x2, y2) || (x1 == x2 && y1 == y2))
        return pathCopy();
    // The goal steps towards the start on both axes at once: from goal (5,2) and start (1,1) it
    // tries (4,1), then (3,1). Each step comes nearer to a start inside the grid, so the loop ends
    // and isPassable can fail only for the cell itself.
    while (!isPassable(x2, y2, type)) {
        x2 += signOf(x1 - x2);
        y2 += signOf(y1 - y2);
        if (x2 == x1 && y2 == y1)
            return pathCopy();
    }
    // With a free line the goal is the whole path, and no search is run.
    if (!isLineBlocked(x1, y1, x2, y2, type)) {
        _path.push_back(pathPoint(x2, y2));
        return pathCopy();
    }
    _start = nodeAt(x1, y1);
    _goal = nodeAt(x2, y2);
    _crossType = type;
    clearOpen();
    _start->g = 0.0f;
    // A new counter value makes the stamps of earlier searches stale, so each search needs its
    // own.
    ++_searchCounter;
    if (search())
        buildPath(false);
    return pathCopy();
}

gx::Vector<AStarPath*> AStarGrid::findPathPixel(float x1, float y1, float x2, float y2,
                                                astar::CrossType type) {
    clearPath();
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!pixelToCell(x1, y1, c1, r1) || !pixelToCell(x2, y2, c2, r2) || (c1 == c2 && r1 == r2))
        return pathCopy();
    if (!isPassable(c2, r2, type)) {
        do {
            c2 += signOf(c1 - c2);
            r2 += signOf(r1 - r2);
            if (c2 == c1 && r2 == r1)
                return pathCopy();
        } while (!isPassable(c2, r2, type));
        // A moved goal no longer matches the pixel asked for, so the line tests use the new cell's
        // centre. An unmoved goal keeps its exact pixel.
        const gx::Vec2 centre = cellCentre(c2, r2);
        x2 = centre.x;
        y2 = centre.y;
    }
    if (!isLineBlockedPixel(x1, y1, x2, y2, type)) {
        _path.push_back(pathPoint(c2, r2));
        return pathCopy();
    }
    _start = nodeAt(c1, r1);
    _goal = nodeAt(c2, r2);
    _crossType = type;
    clearOpen();
    _start->g = 0.0f;
    ++_searchCounter;
    // Kept for buildPath, whose line tests run from the true end positions and not from the
    // centres of their cells.
    _startPixelX = x1;
    _startPixelY = y1;
    _endPixelX = x2;
    _endPixelY = y2;
    if (search())
        buildPath(true);
    return pathCopy();
}

AStarPath* AStarGrid::pathPoint(int32_t x, int32_t y) {
    AStarPath* point = AStarPath::get(x, y);
    point->_holder = AStarPath::Holder::Grid;
    return point;
}

// Walks from the goal back to the start and inserts each point at the front, so _path[0] is the
// point nearest the start so far. When the new point reaches _path[1] directly, _path[0] between
// them is dropped.
void AStarGrid::buildPath(bool pixel) {
    for (AStarNode* node = _goal; node != nullptr; node = node->parent) {
        AStarPath* point = pathPoint(node->x, node->y);
        if (_path.size() >= 2) {
            AStarPath* first = _path[0];
            AStarPath* second = _path[1];
            // A cheap test for equal steps that saves a line test. With (5,5) and (4,4) in the
            // path, (3,3) drops (4,4). The next point (2,2) then sees steps of 2 and 1 and goes on
            // to the line test.
            const bool collinear =
                second->getCellX() - first->getCellX() == first->getCellX() - point->getCellX() &&
                second->getCellY() - first->getCellY() == first->getCellY() - point->getCellY();
            bool drop = collinear;
            if (!drop && !pixel) {
                drop = !isLineBlocked(second->getCellX(), second->getCellY(), point->getCellX(),
                                      point->getCellY(), _crossType);
            } else if (!drop) {
                const bool secondIsGoal = second->getCellX() == _goal->x && second->getCellY() == _goal->y;
                const gx::Vec2 from = secondIsGoal ? gx::Vec2(_endPixelX, _endPixelY)
                                                   : cellCentre(second->getCellX(), second->getCellY());
                const gx::Vec2 to =
                    node == _start ? gx::Vec2(_startPixelX, _startPixelY) : cellCentre(node->x, node->y);
                drop = !isLineBlockedPixel(from.x, from.y, to.x, to.y, _crossType);
            }
            if (drop) {
                _path.erase(_path.begin());
                first->putBack();
            }
        }
        // Runs after the drop, so _path[0] is the point that really follows this node. The flag
        // goes on the landing point, and the check comes before the start's exit below so that a
        // pass leaving the start is marked too.
        if (node->hasPassTarget() && !_path.empty() &&
            node->passTargetX == static_cast<float>(_path[0]->getCellX()) &&
            node->passTargetY == static_cast<float>(_path[0]->getCellY()))
            _path[0]->setPass(true);
        // The queries do not reset the start's parent, which may still come from an earlier
        // search, so the walk has to end on the start itself and not on null. Its point served
        // only the tests above and is put back.
        if (node == _start) {
            point->putBack();
            break;
        }
        _path.insert(_path.begin(), point);
    }
}

// ---- line tests ----

bool AStarGrid::pixelToCell(float px, float py, int32_t& column, int32_t& row) const {
    if (_gridWidth <= 0 || _gridHeight <= 0)
        return false;
    // A negative pixel, or one above the top of the map, lies outside the grid.
    const float columnValue = px / static_cast<float>(_gridWidth);
    // Rows count down from the top: with a total height of 600 and cells 20 high, pixel y 590
    // gives 0.5, which is row 0.
    const float rowValue = (static_cast<float>(_totalHeight) - py) / static_cast<float>(_gridHeight);
    // Tested before truncating, since truncated(-0.5) is 0 and would pass for the first column or
    // row. NaN is refused here as well.
    if (!(columnValue >= 0.0f) || !(rowValue >= 0.0f))
        return false;
    const int64_t c = truncated(columnValue), r = truncated(rowValue);
    if (!contains(c, r))
        return false;
    column = static_cast<int32_t>(c);
    row = static_cast<int32_t>(r);
    return true;
}

// The reverse of pixelToCell: with cells of 20 x 20 and a total height of 600, column 2 and row 0
// give pixel (50, 590).
gx::Vec2 AStarGrid::cellCentre(int32_t column, int32_t row) const {
    const double x = (column + 0.5) * _gridWidth;
    const double y = _totalHeight - (row + 0.5) * _gridHeight;
    // A map file's cells as wide as an int put the last centre past one: truncated within it.
    const auto whole = [](double v) {
        return static_cast<float>(static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)));
    };
    return gx::Vec2(whole(x), whole(y));
}

// A point on a grid line touches the cells on both sides, and one on a crossing touches four:
// (3.0, 2.5) tests (3,2) and (2,2), while (3.0, 2.0) also tests (3,1) and (2,1). Cells outside the
// grid block nothing.
bool AStarGrid::pointBlocked(float x, float y, astar::CrossType type) const {
    const int64_t c = truncated(x), r = truncated(y);
    if (c < 0 || r < 0)
        return false;
    const float fx = std::fabs(x - static_cast<float>(c)), fy = std::fabs(y - static_cast<float>(r));
    const bool onColumnLine = fx < kOnGridLine, onRowLine = fy < kOnGridLine;
    auto blocked = [&](int64_t cx, int64_t cy) {
        return contains(cx, cy) && !nodePassable(nodeAt(cx, cy), type);
    };
    if (blocked(c, r))
        return true;
    if (onColumnLine && blocked(c - 1, r))
        return true;
    if (onRowLine && blocked(c, r - 1))
        return true;
    return onColumnLine && onRowLine && blocked(c - 1, r - 1);
}

bool AStarGrid::pixelBlocked(float x, float y, astar::CrossType type) const {
    return pointBlocked(x / static_cast<float>(_gridWidth),
                        (static_cast<float>(_totalHeight) - y) / static_cast<float>(_gridHeight), type);
}

// Tests the line between two cell centres only where it crosses grid lines, as pointBlocked looks
// at the cells on both sides of each crossing. The cells at both ends are therefore tested too.
bool AStarGrid::isLineBlocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2, astar::CrossType type) const {
    if (x1 == x2 && y1 == y2)
        return false;
    // Samples outside the grid touch no cell of it, so the ranges stop one cell beyond it.
    const int32_t lowX = std::max(std::min(x1, x2), -1),
                  highX = std::min(std::max(x1, x2), int32_t(_columns) + 1);
    const int32_t lowY = std::max(std::min(y1, y2), -1),
                  highY = std::min(std::max(y1, y2), int32_t(_rows) + 1);
    const float cx = static_cast<float>(x1) + 0.5f, cy = static_cast<float>(y1) + 0.5f;
    if (x1 == x2) {
        // From row 2 to row 5 the lines crossed are 3, 4 and 5, which cover rows 2 to 5.
        for (int32_t y = lowY + 1; y <= highY; ++y)
            if (pointBlocked(cx, static_cast<float>(y), type))
                return true;
        return false;
    }
    if (y1 == y2) {
        for (int32_t x = lowX + 1; x <= highX; ++x)
            if (pointBlocked(static_cast<float>(x), cy, type))
                return true;
        return false;
    }
    const float k = (cy - (static_cast<float>(y2) + 0.5f)) / (cx - (static_cast<float>(x2) + 0.5f));
    const float b = cy - k * cx;
    // Samples are taken along the axis with the longer distance, so the other coordinate moves at
    // most one cell between two of them. An exact diagonal goes by rows and meets the cell
    // corners, where all four cells are tested.
    if (std::llabs(int64_t(x2) - x1) <= std::llabs(int64_t(y2) - y1)) {
        for (int32_t y = lowY + 1; y <= highY; ++y)
            if (pointBlocked((static_cast<float>(y) - b) / k, static_cast<float>(y), type))
                return true;
        return false;
    }
    for (int32_t x = lowX + 1; x <= highX; ++x)
        if (pointBlocked(static_cast<float>(x), k * static_cast<float>(x) + b, type))
            return true;
    return false;
}

namespace {

// The grid-line positions from the first multiple of step above low to high: step +
// (low / step) x step, then every step. Clamped to a band around the map so that far
// points outside it cost nothing.
template <class Visit> bool anySample(float low, float high, int32_t step, float limit, Visit visit) {
    // A step of 0 would divide by zero below, and a negative one would never reach the end.
    // Without a usable step no sample is taken.
    if (step <= 0)
        return false;
    // Both ends within the band: a far end (a script's 1e30) never reaches the integer below.
    const float highClamped = std::min(high, limit + static_cast<float>(step));
    const float lowClamped =
        std::min(std::max(low, -static_cast<float>(step)), limit + static_cast<float>(step));
    // With step 20, low 50 gives 20 + 2 x 20 = 60, and up to a high of 100 the samples are 60, 80
    // and 100. A low of 40 also starts at 60, because the line at low itself is skipped.
    const int64_t first = static_cast<int64_t>(step) + static_cast<int64_t>(lowClamped) / step * step;
    for (int64_t v = first; static_cast<float>(v) <= highClamped; v += step)
        if (visit(static_cast<float>(v)))
            return true;
    return false;
}

} // namespace

// The pixel form of isLineBlocked: it samples at multiples of the cell size, and pixelBlocked
// turns each sample into cell units with y flipped. The samples fall on row edges as long as
// _totalHeight is a multiple of _gridHeight, since rows are counted down from it.
bool AStarGrid::isLineBlockedPixel(float x1, float y1, float x2, float y2, astar::CrossType type) const {
    if (x1 == x2 && y1 == y2)
        return false;
    // An infinite or NaN end would spoil the slope and the sample range, so such a line counts as
    // not blocked.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    const float width = static_cast<float>(_totalWidth), height = static_cast<float>(_totalHeight);
    if (x1 == x2)
        return anySample(std::min(y1, y2), std::max(y1, y2), _gridHeight, height,
                         [&](float y) { return pixelBlocked(x1, y, type); });
    if (y1 == y2)
        return anySample(std::min(x1, x2), std::max(x1, x2), _gridWidth, width,
                         [&](float x) { return pixelBlocked(x, y1, type); });
    const float k = (y1 - y2) / (x1 - x2);
    const float b = y1 - k * x1;
    // The longer axis is chosen by pixel distance, not by cells. When the rows are sampled, y1 and
    // y2 differ, so k is the slope to divide by.
    if (std::fabs(x2 - x1) <= std::fabs(y2 - y1))
        return anySample(std::min(y1, y2), std::max(y1, y2), _gridHeight, height,
                         [&](float y) { return pixelBlocked((y - b) / k, y, type); });
    return anySample(std::min(x1, x2), std::max(x1, x2), _gridWidth, width,
                     [&](float x) { return pixelBlocked(x, k * x + b, type); });
}
