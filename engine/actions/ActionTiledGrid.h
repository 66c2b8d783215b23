#pragma once

#include <memory>

#include "actions/GridAction.h"
#include "base/BindingAnnotations.h"

namespace gx {

// The tile effects. Each update builds the tiles afresh from the grid's base tiles.

// Moves every tile corner by a random whole offset in -range .. range - 1 on every update;
// a range below 1 moves nothing.
class ShakyTiles3D : public TiledGrid3DAction {
public:
    static ShakyTiles3D* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                                int range, bool shakeZ);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize, int range,
                          bool shakeZ);

    ShakyTiles3D* clone() const override;
    void update(float time) override;

protected:
    int _randrange = 0;
    bool _shakeZ = false;
};

// Scatters the tiles once, at its first update, and leaves them there.
class ShatteredTiles3D : public TiledGrid3DAction {
public:
    static ShatteredTiles3D* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                                    int range, bool shatterZ);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize, int range,
                          bool shatterZ);

    ShatteredTiles3D* clone() const override;
    void update(float time) override;

protected:
    int _randrange = 0;
    bool _once = false;
    bool _shatterZ = false;
};

// Slides every tile to the cell of a shuffled order. A seed other than the all-ones value
// gives the same order on every start, from a generator of the action's own.
class ShuffleTiles : public TiledGrid3DAction {
public:
    struct Tile {
        Vec2 position;
        Vec2 startPosition;
        Size delta;
    };

    static ShuffleTiles* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                                unsigned int seed);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          unsigned int seed);

    // How many cells the tile at the position moves, in whole columns and rows.
    Size getDelta(const Size& pos) const;

    ShuffleTiles* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    void placeTile(const Vec2& pos, const Tile& tile);

    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::unique_ptr<unsigned int[]> _tilesOrder;
    std::unique_ptr<Tile[]> _tiles;
};

// Shrinks the tiles away from the bottom-left corner toward the top-right one.
class FadeOutTRTiles : public TiledGrid3DAction {
public:
    static FadeOutTRTiles* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize) {
        return GridAction::initWithDuration(duration, gridSize);
    }

    // 0 hides the tile, below 1 shrinks it, 1 or more (or NaN) shows it whole.
    virtual float testFunc(const Size& pos, float time);
    virtual void transformTile(const Vec2& pos, float distance);
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

    FadeOutTRTiles* clone() const override;
    void update(float time) override;
};

// Shrinks the tiles away from the top-right corner toward the bottom-left one.
class FadeOutBLTiles : public FadeOutTRTiles {
public:
    static FadeOutBLTiles* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize);

    float testFunc(const Size& pos, float time) override;
    FadeOutBLTiles* clone() const override;
};

// Flattens the rows from the bottom upward.
class FadeOutUpTiles : public FadeOutTRTiles {
public:
    static FadeOutUpTiles* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize);

    float testFunc(const Size& pos, float time) override;
    // Only the height shrinks.
    void transformTile(const Vec2& pos, float distance) override;
    FadeOutUpTiles* clone() const override;
};

// Flattens the rows from the top downward.
class FadeOutDownTiles : public FadeOutUpTiles {
public:
    static FadeOutDownTiles* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize);

    float testFunc(const Size& pos, float time) override;
    FadeOutDownTiles* clone() const override;
};

// Hides the tiles one by one in a shuffled order. The seed works as for ShuffleTiles; the
// form without one uses seed 0.
class TurnOffTiles : public TiledGrid3DAction {
public:
    static TurnOffTiles* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize);
    static TurnOffTiles* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                                unsigned int seed);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          unsigned int seed);

    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

    TurnOffTiles* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::unique_ptr<unsigned int[]> _tilesOrder;
};

// Waves through the tiles in depth; each tile stays flat.
class WavesTiles3D : public TiledGrid3DAction {
public:
    static WavesTiles3D* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                                unsigned int waves, float amplitude);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          unsigned int waves, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    WavesTiles3D* clone() const override;
    void update(float time) override;

protected:
    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

// Makes the tiles jump in depth, neighbours in opposite phases (a checkerboard).
class JumpTiles3D : public TiledGrid3DAction {
public:
    static JumpTiles3D* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                               unsigned int numberOfJumps, float amplitude);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) const Size& gridSize,
                          unsigned int numberOfJumps, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }

    JumpTiles3D* clone() const override;
    void update(float time) override;

protected:
    unsigned int _jumps = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

// Slides alternate rows out of the window to the left and to the right.
class SplitRows : public TiledGrid3DAction {
public:
    static SplitRows* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) unsigned int rows);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) unsigned int rows);

    SplitRows* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    unsigned int _rows = 0;
    Size _winSize;
};

// Slides alternate columns out of the window downward and upward.
class SplitCols : public TiledGrid3DAction {
public:
    static SplitCols* create(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) unsigned int cols);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, GX_AT_MOST(gx::SizeCaps::kGridSide) unsigned int cols);

    SplitCols* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    unsigned int _cols = 0;
    Size _winSize;
};

} // namespace gx
