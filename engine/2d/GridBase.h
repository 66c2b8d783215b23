#pragma once

#include <new>
#include <utility>

#include "base/Ref.h"
#include "director/Director.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

class GLProgram;
class Grabber;
class Node;
class Texture2D;

// The picture a grid effect distorts: an off-screen texture the size of the window (sides
// rounded up to powers of two), the frame buffer that draws into it and the mesh that
// draws it back. beforeDraw and afterDraw run around the subtree's commands; the
// subclasses build and draw the mesh.
class GridBase : public Ref {
public:
    // Autoreleased; null when the texture cannot be made.
    static GridBase* create(const Size& gridSize);
    static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);

    GridBase() = default;
    ~GridBase() override;

    // A zero rect covers the whole texture. Without a texture one the window's size is made.
    // False for a side past SizeCaps::kGridSide (see sidesWithinCap).
    bool initWithSize(const Size& gridSize);
    bool initWithSize(const Size& gridSize, const Rect& rect);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    // Sides past SizeCaps::kGridSide, or NaN, are refused with a log line naming the call: the
    // mesh is drawn with 16-bit indices, which a bigger grid's points would pass.
    static bool sidesWithinCap(const char* call, const Size& gridSize);

    bool isActive() const { return _active; }
    // Deactivating puts the Director's projection back.
    void setActive(bool active);
    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    const Size& getGridSize() const { return _gridSize; }
    void setGridSize(const Size& gridSize) { _gridSize = gridSize; }
    const Vec2& getStep() const { return _step; }
    void setStep(const Vec2& step) { _step = step; }
    bool isTextureFlipped() const { return _isTextureFlipped; }
    // Rebuilds the mesh when the value changes.
    void setTextureFlipped(bool flipped);
    // Only stored: the mesh keeps the rectangle it was built with.
    void setGridRect(const Rect& rect) { _gridRect = rect; }
    const Rect& getGridRect() const { return _gridRect; }
    Texture2D* getTexture() const { return _texture; }

    // An orthographic projection over the window in pixels and an identity model-view.
    void set2DProjection();
    // Points drawing at the texture.
    void beforeDraw();
    // Points drawing back at the screen and draws the mesh.
    void afterDraw(Node* target);

    virtual void beforeBlit() {}
    virtual void afterBlit() {}
    virtual void blit() {}
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

protected:
    // A new grid of class T, initialised with the arguments and autoreleased; null when
    // initialisation fails.
    template <class T, class... Args> static T* createGrid(Args&&... args) {
        T* grid = new (std::nothrow) T();
        if (grid && grid->initWithSize(std::forward<Args>(args)...)) {
            grid->autorelease();
            return grid;
        }
        if (grid)
            grid->release();
        return nullptr;
    }

    bool _active = false;
    int _reuseGrid = 0;
    Size _gridSize;
    Texture2D* _texture = nullptr; // retained
    Vec2 _step;
    Grabber* _grabber = nullptr; // retained
    bool _isTextureFlipped = false;
    GLProgram* _shaderProgram = nullptr;
    Director::Projection _directorProjection = Director::Projection::DEFAULT;
    Rect _gridRect;

private:
    GridBase(const GridBase&) = delete;
    GridBase& operator=(const GridBase&) = delete;
};

} // namespace gx
