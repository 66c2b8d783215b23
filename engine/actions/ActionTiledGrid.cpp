/*
 * Implements grid effects that treat a node's picture as separate tiles, each a quad with four
 * corners. An update typically walks the cells, takes each tile's original quad, changes the
 * corners and writes the result back with setTile, so changes do not add up from one update to the
 * next. Effects with a shuffled order or a window size prepare it in startWithTarget, which has to
 * run before update. When tiledGrid gives null, the updates leave without touching a tile. Cells
 * are numbered column by column wherever an order array is used.
 */
#include "actions/ActionTiledGrid.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>

#include "2d/TiledGrid3D.h"
#include "director/Director.h"
#include "math/MathConstants.h"

namespace gx {

namespace {

// The seed that leaves the order to the process-wide generator.
constexpr unsigned int kUnseeded = static_cast<unsigned int>(-1);

// A whole offset in -range .. range - 1 from the process-wide generator; none for a range
// below 1.
float offsetDraw(int range) {
    // The early return also avoids a remainder by zero. For range 3 the remainder is 0 .. 5 and
    // the offset -3 .. 2.
    if (range < 1)
        return 0.0f;
    // In 64 bits: twice a range past half an int would overflow.
    return static_cast<float>(std::rand() % (2 * static_cast<long long>(range)) - range);
}

// The tiles shaken in place: x of the four corners, then y, then (when asked) z, each
// corner by its own draw.
Quad3 shaken(Quad3 coords, int range, bool shakeZ) {
    Vec3* corners[4] = {&coords.bl, &coords.br, &coords.tl, &coords.tr};
    for (Vec3* corner : corners)
        corner->x += offsetDraw(range);
    for (Vec3* corner : corners)
        corner->y += offsetDraw(range);
    // Without z a tile takes eight draws instead of twelve, so the flag also changes which numbers
    // later tiles get from the shared generator.
    if (shakeZ) {
        for (Vec3* corner : corners)
            corner->z += offsetDraw(range);
    }
    return coords;
}

// 0 .. count - 1 shuffled from the last place down. A seeded order draws from a generator
// of its own, so it neither depends on nor disturbs the process-wide one.
std::unique_ptr<unsigned int[]> shuffledOrder(unsigned int count, unsigned int seed) {
    std::unique_ptr<unsigned int[]> order(new unsigned int[count]);
    for (unsigned int k = 0; k < count; ++k)
        order[k] = k;
    // Built in either case but drawn from only for a seeded order. The engine turns a seed of 0
    // into state 1, so seeds 0 and 1 give the same order.
    std::minstd_rand generator(seed);
    // The test lowers k before the body runs, so the body sees count - 1 down to 0 and a count of
    // 0 is skipped. Each place swaps with one at or below it: with four tiles the first draw is
    // taken modulo 4, the next modulo 3.
    for (unsigned int k = count; k-- > 0;) {
        const unsigned int draw = seed == kUnseeded ? static_cast<unsigned int>(std::rand())
                                                    : static_cast<unsigned int>(generator());
        std::swap(order[k], order[draw % (k + 1)]);
    }
    return order;
}

// Moves every corner inward, so the width drops by twice dx and the height by twice dy while the
// centre stays put.
Quad3 shrunk(Quad3 coords, float dx, float dy) {
    coords.bl.x += dx;
    coords.bl.y += dy;
    coords.br.x -= dx;
    coords.br.y += dy;
    coords.tl.x += dx;
    coords.tl.y -= dy;
    coords.tr.x -= dx;
    coords.tr.y -= dy;
    return coords;
}

void lift(Quad3* coords, float dz) {
    coords->bl.z += dz;
    coords->br.z += dz;
    coords->tl.z += dz;
    coords->tr.z += dz;
}

} // namespace

// ShakyTiles3D

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
    return createEffect<ShakyTiles3D>(duration, gridSize, range, shakeZ);
}

bool ShakyTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
    // When the base refuses, the fields below keep their earlier values; the other effects that
    // test this result do the same.
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _randrange = range;
    _shakeZ = shakeZ;
    return true;
}

ShakyTiles3D* ShakyTiles3D::clone() const {
    return create(_duration, _gridSize, _randrange, _shakeZ);
}

// The time is ignored: fresh offsets are drawn on every call, so the update rate sets how fast the
// tiles jitter.
void ShakyTiles3D::update(float) {
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr)
        return;
    for (int i = 0; i < _gridSize.width; ++i) {
        for (int j = 0; j < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            grid->setTile(pos, shaken(grid->getOriginalTile(pos), _randrange, _shakeZ));
        }
    }
}

// ShatteredTiles3D

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ) {
    return createEffect<ShatteredTiles3D>(duration, gridSize, range, shatterZ);
}

bool ShatteredTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    // Lets update scatter the tiles again after a new init.
    _once = false;
    _randrange = range;
    _shatterZ = shatterZ;
    return true;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const {
    return create(_duration, _gridSize, _randrange, _shatterZ);
}

void ShatteredTiles3D::update(float) {
    if (_once)
        return;
    TiledGrid3D* grid = tiledGrid();
    // Leaving before the flag is set means a later update can still do the scatter once there is a
    // grid.
    if (grid == nullptr)
        return;
    for (int i = 0; i < _gridSize.width; ++i) {
        for (int j = 0; j < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            grid->setTile(pos, shaken(grid->getOriginalTile(pos), _randrange, _shatterZ));
        }
    }
    _once = true;
}

// ShuffleTiles

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed) {
    return createEffect<ShuffleTiles>(duration, gridSize, seed);
}

bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    // Both arrays were sized for the earlier grid. While they are null, getDelta returns an empty
    // size and update does nothing.
    _tilesOrder.reset();
    _tiles.reset();
    return true;
}

ShuffleTiles* ShuffleTiles::clone() const {
    return create(_duration, _gridSize, _seed);
}

Size ShuffleTiles::getDelta(const Size& pos) const {
    // In a grid of 4 columns and 3 rows, cell (2, 1) has index 2 * 3 + 1 = 7. If the order holds 3
    // there, the target is column 3 / 3 = 1 and row 3 % 3 = 0, so the delta is (-1, -1).
    const auto index = static_cast<unsigned int>(pos.width * _gridSize.height + pos.height);
    if (!_tilesOrder || index >= _tilesCount)
        return Size();
    const auto rows = static_cast<unsigned int>(static_cast<int>(_gridSize.height));
    const unsigned int n = _tilesOrder[index];
    const auto column = static_cast<float>(n / rows);
    const auto row = static_cast<float>(n % rows);
    return Size(std::trunc(column - pos.width), std::trunc(row - pos.height));
}

void ShuffleTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    // The count and the order must be in place before the loop, because getDelta reads both and
    // would otherwise report no movement.
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    _tilesOrder = shuffledOrder(_tilesCount, _seed);
    _tiles.reset(new Tile[_tilesCount]());
    // k counts cells in the same column-by-column order as the index in getDelta; update walks the
    // tiles the same way and must stay in step.
    unsigned int k = 0;
    for (int i = 0; i < _gridSize.width; ++i) {
        for (int j = 0; j < _gridSize.height; ++j) {
            Tile& tile = _tiles[k++];
            tile.position = Vec2(static_cast<float>(i), static_cast<float>(j));
            tile.startPosition = tile.position;
            tile.delta = getDelta(Size(static_cast<float>(i), static_cast<float>(j)));
        }
    }
}

void ShuffleTiles::placeTile(const Vec2& pos, const Tile& tile) {
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr)
        return;
    Quad3 coords = grid->getOriginalTile(pos);
    const Vec2& step = grid->getStep();
    // The position is an offset in cells, and the step turns it into grid units. Truncation goes
    // toward zero: 0.75 cells of 25 units is 18.75 and moves 18, and -0.75 moves -18.
    const float dx = std::trunc(tile.position.x * step.x);
    const float dy = std::trunc(tile.position.y * step.y);
    for (Vec3* corner : {&coords.bl, &coords.br, &coords.tl, &coords.tr}) {
        corner->x += dx;
        corner->y += dy;
    }
    grid->setTile(pos, coords);
}

void ShuffleTiles::update(float time) {
    if (!_tiles)
        return;
    unsigned int k = 0;
    for (int i = 0; i < _gridSize.width; ++i) {
        for (int j = 0; j < _gridSize.height; ++j) {
            Tile& tile = _tiles[k++];
            // Replaces the cell position set at start with the share of the delta covered so far:
            // nothing at time 0, the whole delta at time 1. The tile is still written to its own
            // slot; only its corners travel.
            tile.position = Vec2(tile.delta.width, tile.delta.height) * time;
            placeTile(Vec2(static_cast<float>(i), static_cast<float>(j)), tile);
        }
    }
}

// FadeOutTRTiles

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize) {
    return createEffect<FadeOutTRTiles>(duration, gridSize);
}

FadeOutTRTiles* FadeOutTRTiles::clone() const {
    return create(_duration, _gridSize);
}

// The front lies where column plus row equals s, and the sixth power makes tiles behind it shrink
// sharply. In a 4 by 4 grid at time 0.5, s is 4: tile (1, 1) gets (2 / 4)^6, about 0.016, and tile
// (2, 2) gets 1. At time 0 there is no front to divide by, so every tile is whole.
float FadeOutTRTiles::testFunc(const Size& pos, float time) {
    const float s = _gridSize.width * time + _gridSize.height * time;
    if (s == 0.0f)
        return 1.0f;
    return std::pow((pos.width + pos.height) / s, 6.0f);
}

// Writes the original quad back, which undoes a shrink or a hide from an earlier update.
void FadeOutTRTiles::turnOnTile(const Vec2& pos) {
    setTile(pos, getOriginalTile(pos));
}

void FadeOutTRTiles::turnOffTile(const Vec2& pos) {
    setTile(pos, Quad3());
}

void FadeOutTRTiles::transformTile(const Vec2& pos, float distance) {
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr)
        return;
    const Vec2& step = grid->getStep();
    // The distance is the share of the side that is kept. With a step of 20 and a distance of
    // 0.25, each edge moves in by 7.5 and leaves 5.
    const float dx = step.x * 0.5f * (1.0f - distance);
    const float dy = step.y * 0.5f * (1.0f - distance);
    grid->setTile(pos, shrunk(grid->getOriginalTile(pos), dx, dy));
}

// Shared by the other fades, which change the result only through the virtual testFunc and
// transformTile.
void FadeOutTRTiles::update(float time) {
    if (tiledGrid() == nullptr)
        return;
    for (int i = 0; i < _gridSize.width; ++i) {
        for (int j = 0; j < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            const float distance = testFunc(Size(pos.x, pos.y), time);
            // The order of the tests matters for NaN, which fails both comparisons and so falls
            // through to the whole tile.
            if (distance == 0.0f)
                turnOffTile(pos);
            else if (distance < 1.0f)
                transformTile(pos, distance);
            else
                turnOnTile(pos);
        }
    }
}

// FadeOutBLTiles

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize) {
    return createEffect<FadeOutBLTiles>(duration, gridSize);
}

FadeOutBLTiles* FadeOutBLTiles::clone() const {
    return create(_duration, _gridSize);
}

float FadeOutBLTiles::testFunc(const Size& pos, float time) {
    // The origin tile has no sum to divide by and is reported whole at every time.
    if (pos.width + pos.height == 0.0f)
        return 1.0f;
    // The front falls from the top-right corner as time grows. In a 4 by 4 grid at time 0.5, s is
    // 4: tile (3, 3) gets (4 / 6)^6, about 0.088, while (2, 2) is still whole. At time 1, s is 0
    // and so is the result for tiles other than the origin.
    const float s = (1.0f - time) * _gridSize.height + (1.0f - time) * _gridSize.width;
    return std::pow(s / (pos.width + pos.height), 6.0f);
}

// FadeOutUpTiles

FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize) {
    return createEffect<FadeOutUpTiles>(duration, gridSize);
}

FadeOutUpTiles* FadeOutUpTiles::clone() const {
    return create(_duration, _gridSize);
}

float FadeOutUpTiles::testFunc(const Size& pos, float time) {
    // Only the row counts here. With 4 rows at time 0.5, s is 2: row 0 gets 0, row 1 gets (1 /
    // 2)^6 and row 2 is whole.
    const float s = _gridSize.height * time;
    if (s == 0.0f)
        return 1.0f;
    return std::pow(pos.height / s, 6.0f);
}

void FadeOutUpTiles::transformTile(const Vec2& pos, float distance) {
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr)
        return;
    // Top and bottom edges close on the middle of the row; the zero passed for x keeps the full
    // width.
    const float dy = (1.0f - distance) * grid->getStep().y * 0.5f;
    grid->setTile(pos, shrunk(grid->getOriginalTile(pos), 0.0f, dy));
}

// FadeOutDownTiles

FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize) {
    return createEffect<FadeOutDownTiles>(duration, gridSize);
}

FadeOutDownTiles* FadeOutDownTiles::clone() const {
    return create(_duration, _gridSize);
}

float FadeOutDownTiles::testFunc(const Size& pos, float time) {
    const float s = (1.0f - time) * _gridSize.height;
    // The 0.1 stands in for row 0, which avoids a division by zero and lets the bottom row flatten
    // last. With 4 rows it stays whole until s drops below 0.1, just after time 0.975. The tile is
    // then flattened by the transformTile inherited from FadeOutUpTiles.
    return std::pow(s / (pos.height > 0.0f ? pos.height : 0.1f), 6.0f);
}

// TurnOffTiles

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize) {
    return create(duration, gridSize, 0);
}

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed) {
    return createEffect<TurnOffTiles>(duration, gridSize, seed);
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    _tilesOrder.reset();
    return true;
}

TurnOffTiles* TurnOffTiles::clone() const {
    return create(_duration, _gridSize, _seed);
}

void TurnOffTiles::turnOnTile(const Vec2& pos) {
    setTile(pos, getOriginalTile(pos));
}

void TurnOffTiles::turnOffTile(const Vec2& pos) {
    setTile(pos, Quad3());
}

void TurnOffTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    // Made anew on each start: a fixed seed repeats the same order, while the unseeded value draws
    // another one.
    _tilesOrder = shuffledOrder(_tilesCount, _seed);
}

void TurnOffTiles::update(float time) {
    if (!_tilesOrder || tiledGrid() == nullptr)
        return;
    // Rounds down, so a tile goes only when its full share of time has passed: 16 tiles at time
    // 0.53 give 8.48 and hide 8.
    const auto hidden = static_cast<unsigned int>(time * static_cast<float>(_tilesCount));
    const auto rows = static_cast<unsigned int>(_gridSize.height);
    // Every tile is written on each update, hidden or whole, so tiles come back if the time runs
    // backwards. With no rows there are no tiles, and the remainder below is not reached.
    for (unsigned int k = 0; k < _tilesCount; ++k) {
        const unsigned int n = _tilesOrder[k];
        // Undoes the column-by-column numbering: with 3 rows, tile 7 is column 2, row 1.
        const Vec2 pos(std::trunc(static_cast<float>(n) / _gridSize.height), static_cast<float>(n % rows));
        if (k < hidden)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

// WavesTiles3D

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves,
                                   float amplitude) {
    return createEffect<WavesTiles3D>(duration, gridSize, waves, amplitude);
}

bool WavesTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves,
                                    float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    // Starts at full strength. clone does not pass the rate on, so a copy begins at 1 whatever
    // this action was set to.
    _amplitudeRate = 1.0f;
    return true;
}

WavesTiles3D* WavesTiles3D::clone() const {
    return create(_duration, _gridSize, _waves, _amplitude);
}

void WavesTiles3D::update(float time) {
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr)
        return;
    // One full turn per wave, so a whole run ends at the height it began with. With 2 waves at
    // time 0.125 the phase is half of pi, the crest for a tile whose bottom-left corner is at the
    // origin.
    const float phase = time * kPi * static_cast<float>(_waves) * 2.0f;
    for (int i = 0; i < _gridSize.width; ++i) {
        for (int j = 0; j < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Quad3 coords = grid->getOriginalTile(pos);
            // The corner's x plus y shifts the phase, so tiles along a diagonal of equal sum move
            // together. The result replaces the original z instead of adding to it.
            const float z =
                std::sin(phase + (coords.bl.y + coords.bl.x) * 0.01f) * _amplitude * _amplitudeRate;
            coords.bl.z = z;
            coords.br.z = z;
            coords.tl.z = z;
            coords.tr.z = z;
            grid->setTile(pos, coords);
        }
    }
}

// JumpTiles3D

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int numberOfJumps,
                                 float amplitude) {
    return createEffect<JumpTiles3D>(duration, gridSize, numberOfJumps, amplitude);
}

bool JumpTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps,
                                   float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _jumps = numberOfJumps;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

JumpTiles3D* JumpTiles3D::clone() const {
    return create(_duration, _gridSize, _jumps, _amplitude);
}

void JumpTiles3D::update(float time) {
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr)
        return;
    const float jumps = static_cast<float>(_jumps);
    const float sinz = std::sin(time * kPi * jumps * 2.0f) * _amplitude * _amplitudeRate;
    // Half a turn ahead of sinz, hence its opposite. With one jump, amplitude 10 and rate 1, time
    // 0.25 gives 10 for sinz and -10 here.
    const float sinz2 = std::sin((jumps * time * 2.0f + 1.0f) * kPi) * _amplitude * _amplitudeRate;
    for (int i = 0; i < _gridSize.width; ++i) {
        for (int j = 0; j < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Quad3 coords = grid->getOriginalTile(pos);
            // Cells that share an edge differ by one in i + j, so they take opposite heights; lift
            // adds these to the original z.
            lift(&coords, (i + j) % 2 == 0 ? sinz : sinz2);
            grid->setTile(pos, coords);
        }
    }
}

// SplitRows

SplitRows* SplitRows::create(float duration, unsigned int rows) {
    return createEffect<SplitRows>(duration, rows);
}

bool SplitRows::initWithDuration(float duration, unsigned int rows) {
    // Stored before the base has accepted the grid, which is one column wide and has one cell per
    // row.
    _rows = rows;
    return GridAction::initWithDuration(duration, Size(1, static_cast<float>(rows)));
}

SplitRows* SplitRows::clone() const {
    return create(_duration, _rows);
}

void SplitRows::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    // Read once per start, so the distance travelled stays the same if the window changes size
    // during the run.
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitRows::update(float time) {
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr)
        return;
    for (int j = 0; j < _gridSize.height; ++j) {
        const Vec2 pos(0.0f, static_cast<float>(j));
        Quad3 coords = grid->getOriginalTile(pos);
        // Even rows go left and odd rows right, by a full window width at time 1. With a width of
        // 800 at time 0.25, row 0 has moved -200 and row 1 has moved 200.
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        const float dx = direction * _winSize.width * time;
        coords.bl.x += dx;
        coords.br.x += dx;
        coords.tl.x += dx;
        coords.tr.x += dx;
        grid->setTile(pos, coords);
    }
}

// SplitCols

SplitCols* SplitCols::create(float duration, unsigned int cols) {
    return createEffect<SplitCols>(duration, cols);
}

bool SplitCols::initWithDuration(float duration, unsigned int cols) {
    _cols = cols;
    // The grid is one row high, so update needs only the column index and keeps the row at 0.
    return GridAction::initWithDuration(duration, Size(static_cast<float>(cols), 1));
}

SplitCols* SplitCols::clone() const {
    return create(_duration, _cols);
}

void SplitCols::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    // Taken in pixels, as in SplitRows; here only the height is used.
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitCols::update(float time) {
    TiledGrid3D* grid = tiledGrid();
    if (grid == nullptr)
        return;
    for (int i = 0; i < _gridSize.width; ++i) {
        const Vec2 pos(static_cast<float>(i), 0.0f);
        Quad3 coords = grid->getOriginalTile(pos);
        // Even columns move toward lower y and odd ones toward higher y. With a height of 600 at
        // time 0.5, column 0 is at -300 and column 1 at 300 from its original place.
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        const float dy = direction * _winSize.height * time;
        coords.bl.y += dy;
        coords.br.y += dy;
        coords.tl.y += dy;
        coords.tr.y += dy;
        grid->setTile(pos, coords);
    }
}

} // namespace gx
