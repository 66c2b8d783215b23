#pragma once

#include <functional>
#include <memory>
#include <string>

#include "2d/Node.h"
#include "2d/PolygonInfo.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "math/Rect.h"
#include "renderer/BlendFunc.h"
#include "renderer/EffectBase.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"

namespace gx {

class EventListenerCustom;
class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// The textured node: a rectangle of a texture or of a sprite frame, drawn as one quad
// through a triangles command. Sprite.cpp holds creation, geometry and drawing;
// SpriteMissingResource.cpp the wait for an image that is still being downloaded;
// SpriteEffect.cpp the effect switches and the effect steps of drawing;
// SpriteNineSlice.cpp the centre rect, the nine-slice mesh and its stretch.
// SpriteBatchMode.cpp the sprite as one quad of a batch node's atlas;
// SpritePolygon.cpp the sprite drawn as a triangle mesh.
class Sprite : public Node, public EffectBase {
public:
    enum class RenderMode { QUAD = 0, POLYGON = 1, SLICE9 = 2, QUAD_BATCHNODE = 3 };

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* create(const PolygonInfo& info);

    Sprite();
    ~Sprite() override;

    bool init() override;
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithSpriteFrameName(const std::string& name);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    // The texture comes from the info's file; the mesh is drawn instead of a quad.
    virtual bool initWithPolygon(const PolygonInfo& info);
    // Copies the mesh in and switches to polygon mode; geometry and colours stay as given.
    void setPolygonInfo(const PolygonInfo& info);
    // The mesh of polygon mode; empty in the other modes.
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }

    // A null texture stands for the shared 2 x 2 transparent texture.
    void setTexture(Texture2D* texture) override;
    virtual void setTexture(const std::string& filename);
    Texture2D* getTexture() const override { return _texture.get(); }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }

    virtual void setSpriteFrame(const std::string& name);
    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // Shows frame `index` of a cached animation; an unknown name or index is logged.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t index);
    // The frame set last, or a new one describing what is shown.
    virtual SpriteFrame* getSpriteFrame() const;

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    void setShaderWhiteEnabled(bool enabled) { setEffectEnable(enabled, EFFECT_WHITE); }
    void setShaderWhiteRate(float rate) { setEffectWhiteRate(rate); }
    void setDiscolored(bool discolored) { setEffectEnable(discolored, EFFECT_GREY); }
    bool isDiscolored() const { return isEffectEnabled(EFFECT_GREY); }
    // The triangles the sprite queues: its quad, or the quad grown for an edge effect.
    const TrianglesCommand::Triangles& getDrawnTriangles() const { return _triangles; }

    void setFlippedX(bool flippedX);
    void setFlippedY(bool flippedY);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setStretchEnabled(bool enabled);
    // The nine-slice centre as fractions of the texture rect, origin at the top-left;
    // (0, 0, 1, 1) is a plain quad. Only quad and nine-slice sprites take one.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    // The same in points of the texture rect; a zero-wide centre is taken as one point.
    virtual void setCenterRect(const Rect& rect);
    virtual Rect getCenterRect() const;
    // Inverted, the centre keeps its size and the borders take up the rest.
    void setInvert(bool invert);
    bool isInvert() const { return _invert; }
    const Vec2& getStretchFactor() const { return _stretchFactor; }
    bool isStretchEnabled() const { return _stretchEnabled; }

    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const std::string& getResourceName() const { return _fileName; }
    int getResourceType() const { return _fileType; }
    RenderMode getRenderMode() const { return _renderMode; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

    // Called after the real image of a placeholder was taken.
    void registerUpdateEndHandle(const std::function<void()>& callback) { _updateEndCallback = callback; }
    void unRegisterUpdateEndHandle() { _updateEndCallback = nullptr; }
    bool isWaitingForResource() const { return _missingListener.peek() != nullptr; }

    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // Batch mode: the batch node draws this sprite as quad `atlas index` of its atlas.
    // Null once the batch node is gone.
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode.peek(); }
    GX_SCRIPT_REFUSED("the batch node's own wiring; use batchNode:addChild(sprite)")
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    std::int64_t getAtlasIndex() const { return _atlasIndex; }
    GX_SCRIPT_REFUSED("the batch node's own wiring; use batchNode:addChild(sprite)")
    void setAtlasIndex(std::int64_t index) { _atlasIndex = index; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(TextureAtlas* atlas);
    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    virtual void setDirtyRecursively(bool dirty);
    virtual void setReorderChildDirtyRecursively();
    // Writes a dirty sprite's quad into the batch node's atlas, then the children's.
    void updateTransform() override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

protected:
    void updateColor() override;
    virtual void updateBlendFunc();
    void updateShader() override;
    virtual void flipX();
    virtual void flipY();
    void setTextureCoords(const Rect& rect, V3F_C4B_T2F_Quad* quad);
    void setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* quad);
    // Points the drawn triangles at the sprite's own quad.
    void useQuadTriangles();
    void refreshStretchFactor();
    void rebuildGeometry();
    void refreshSliceStretchFactor();
    void rebuildSliceGeometry();
    float sliceEdgeWidth() const;
    // The texture's size in points, or the listed size while a placeholder stands in.
    Size sizeOfTexture(Texture2D* texture) const;
    // Ends any wait; for a placeholder texture, notes the listed size and waits for the file.
    void checkMissing(Texture2D* texture, const std::string& filename);
    void stopWaiting();
    void onResourceArrived(std::string filename);
    // A mesh has no room for the edge effect's wider quad: a polygon sprite whose only drawn
    // effect is the edge draws plain.
    bool dropsEdgeEffect() const;
    // The program of the texture with no effect on.
    void usePlainProgram();
    // The effect steps of draw: the geometry an edge effect needs, then the uniform upload.
    void prepareEffectGeometry();
    void updateEffectCallback();
    // After a transform setter: a batched sprite must rewrite its quad.
    void markBatchTransformDirty();
    // The texture the quad samples: the atlas's in batch mode.
    Texture2D* quadTexture() const;
    // Copies the quad's colours into the atlas (or marks the quad for writing).
    void updateBatchColor();
    // Writes the quad's corners from the rect, the offset and the transform to the batch.
    void placeBatchQuad();
    // Gives a new child sprite quads in this sprite's batch node.
    void appendToBatch(Node* child);
    // A child sprite leaving takes its quads out of the batch node.
    void onChildDetached(Node* child) override;
    // Polygon mode: draw the mesh of _polygonInfo.
    void usePolygonMesh();
    // Polygon mode: mirrors the mesh's x (or y) about the content width (or height).
    void flipPolygon(bool alongX);

    // What setPosition and draw read first, then the command and the quad the renderer
    // reads: across many sprites each line of them is a load from memory.
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<Texture2D> _texture;
    RenderMode _renderMode = RenderMode::QUAD;
    bool _insideBounds = true;
    bool _hasEffectCallback = false;
    bool _edgeDropped = false; // the program was chosen without the edge
    bool _dirty = false;
    bool _recursiveDirty = false;
    TrianglesCommand::Triangles _triangles;
    TrianglesCommand _trianglesCommand;
    V3F_C4B_T2F_Quad _quad;

    RefPtr<SpriteFrame> _spriteFrame;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _stretchFactor{1.0f, 1.0f};
    Size _originalContentSize;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    std::string _fileName;
    int _fileType = 0;
    bool _stretchEnabled = true;
    Size _listedImageSize;
    std::function<void()> _updateEndCallback;
    // Owned by the event dispatcher, where a script may remove it first.
    TrackedRef<EventListenerCustom> _missingListener;
    V3F_C4B_T2F_Quad _effectQuad;
    // Bottom-left origin; the slice arrays exist in nine-slice mode only.
    Rect _centerRectNormalized{0, 0, 1, 1};
    std::unique_ptr<V3F_C4B_T2F[]> _sliceVertices;
    std::unique_ptr<unsigned short[]> _sliceIndices;
    bool _invert = false;

    // Retained: the batch node may swap its atlas (initWithTexture again) before it tells
    // its sprites.
    RefPtr<TextureAtlas> _textureAtlas;
    // Usually an ancestor, but a script may set any batch node.
    TrackedRef<SpriteBatchNode> _batchNode;
    std::int64_t _atlasIndex = -1;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    float _sliceEdgeWidth = 0.0f; // the edge width the slice mesh was built with
    PolygonInfo _polygonInfo;     // owns the mesh that _triangles points at in polygon mode
};

namespace utils {

// A sprite of the image that the base64 text encodes, its texture cached under key: the
// first call with a key decides the texture, later ones do not decode. Null when the
// bytes are no image. Defined in SpriteBase64.cpp.
Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key);

} // namespace utils
} // namespace gx
