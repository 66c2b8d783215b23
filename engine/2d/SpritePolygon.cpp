/*
 * Gives a sprite a polygon mesh to draw. The texture comes through the texture cache, then the
 * PolygonInfo is stored and usePolygonMesh points _triangles at its arrays. Because the info and
 * the draw data share those vertices, flipPolygon changes both at once.
 */
#include "2d/Sprite.h"

#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <new>

namespace gx {

Sprite* Sprite::create(const PolygonInfo& info) {
    auto* sprite = new (std::nothrow) Sprite();
    if (!sprite->initWithPolygon(info)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Sprite::initWithPolygon(const PolygonInfo& info) {
    Director* director = Director::getInstance();
    Texture2D* texture = director->getTextureCache()->addImage(info.getFilename());
    if (!texture || !initWithTexture(texture))
        return false;
    _polygonInfo = info;
    _renderMode = RenderMode::POLYGON;
    usePolygonMesh();
    updateColor();
    const float scale = director->getContentScaleFactor();
    // The rect is divided by the content scale: 200 wide at scale 2 gives 100.
    Node::setContentSize(Size(info.getRect().size.width / scale, info.getRect().size.height / scale));
    return true;
}

void Sprite::setPolygonInfo(const PolygonInfo& info) {
    _polygonInfo = info;
    _renderMode = RenderMode::POLYGON;
    usePolygonMesh();
}

void Sprite::usePolygonMesh() {
    // The command draws _triangles; the info keeps owning the arrays.
    _triangles = _polygonInfo.triangles;
    // The shader is updated only when the new mesh changes the edge choice.
    if (dropsEdgeEffect() != _edgeDropped)
        updateShader();
}

// Mirrors within the content size, which must be set first: at width 100, x 30 becomes 70, and a
// second flip restores 30.
void Sprite::flipPolygon(bool alongX) {
    for (int i = 0; i < _triangles.vertCount; ++i) {
        Vec3& position = _triangles.verts[i].vertices;
        if (alongX)
            position.x = _contentSize.width - position.x;
        else
            position.y = _contentSize.height - position.y;
    }
}

} // namespace gx
