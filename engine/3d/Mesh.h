#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/AABB.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/BlendFunc.h"
#include "renderer/MeshCommand.h"

namespace gx {

class GLProgramState;
class Material;
class MeshIndexData;
class MeshSkin;
class Pass;
class Renderer;
class Scene;
class Texture2D;
struct MeshVertexAttrib;

// One drawable part of a 3D model: an index range of shared vertex data, an optional skin,
// a material with its program states, textures by usage and a blend function. Each draw
// fills its one mesh command, sets colour, skin palette and light uniforms on every pass
// of the material's current technique and queues the command.
class Mesh : public Ref {
public:
    // The skinned programs declare a palette of this many bones.
    static constexpr int kMaxPaletteBones = 60;
    // Key of the 1 x 1 transparent texture that stands in for a null one.
    static const char* const DUMMY_TEXTURE_KEY;

    // Autoreleased; the skin may be null.
    static Mesh* create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin = nullptr);

    ~Mesh() override;

    void setMeshIndexData(MeshIndexData* indexData);
    MeshIndexData* getMeshIndexData() const { return _meshIndexData.get(); }
    void setSkin(MeshSkin* skin);
    MeshSkin* getSkin() const { return _skin.get(); }

    void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    // Called whenever setVisible changes the flag.
    void setVisibleChangedCallback(std::function<void()> callback) { _visibleChanged = std::move(callback); }

    void setMaterial(Material* material);
    Material* getMaterial() const { return _material.get(); }
    // A new material around the state, keeping the old material's state block.
    void setGLProgramState(GLProgramState* programState);
    // The first pass's state of the current technique; null without a material.
    GLProgramState* getGLProgramState() const;

    // The texture from the texture cache, as the DIFFUSE texture.
    void setTexture(const std::string& texturePath);
    // A null texture is replaced by the dummy texture.
    void setTexture(Texture2D* texture, int usage = 2, bool cacheFileName = true);
    // The DIFFUSE texture; null when none was ever given (no entry is added).
    Texture2D* getTexture() const;
    // An absent usage gets an entry holding null, which is returned.
    Texture2D* getTextureOfUsage(int usage);
    const std::string& getTextureFileName() const { return _texFile; }

    void setBlendFunc(const BlendFunc& blendFunc);
    const BlendFunc& getBlendFunc() const { return _blend; }

    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool isTransparent() const { return _isTransparent; }
    void setForce2DQueue(bool force2D) { _force2DQueue = force2D; }
    bool isForce2DQueue() const { return _force2DQueue; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // The part's box, carried into the pose of the skin's root bone when skinned.
    void calculateAABB();
    const AABB& getAABB() const { return _aabb; }

    // forceDepthWrite is accepted for the model node's sake and changes nothing.
    void draw(Renderer* renderer, float globalZOrder, const Mat4& transform, std::uint32_t flags,
              unsigned lightMask, const Vec4& color, bool forceDepthWrite);

    unsigned getVertexBuffer() const;
    bool hasVertexAttrib(int attrib) const;
    size_t getMeshVertexAttribCount() const;
    // An empty attribute past the end.
    const MeshVertexAttrib& getMeshVertexAttribute(size_t index) const;
    int getVertexSizeInBytes() const;
    unsigned getIndexBuffer() const;
    unsigned getPrimitiveType() const;
    unsigned getIndexFormat() const;
    std::int64_t getIndexCount() const;

    MeshCommand& getMeshCommand() { return _meshCommand; }

protected:
    Mesh();

private:
    void updateMeshCommand();
    void resetLightUniformValues();
    void setLightUniforms(Pass* pass, Scene* scene, const Vec4& color, unsigned lightMask);

    std::map<int, RefPtr<Texture2D>> _textures;
    RefPtr<MeshSkin> _skin;
    bool _visible = true;
    bool _isTransparent = false;
    std::function<void()> _visibleChanged;
    bool _force2DQueue = false;
    std::string _name;
    MeshCommand _meshCommand;
    RefPtr<MeshIndexData> _meshIndexData;
    BlendFunc _blend{0x0302, 0x0303}; // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    bool _blendDirty = true;
    RefPtr<Material> _material;
    AABB _aabb;
    bool _paletteLimitLogged = false;

    // Handed to the program states by pointer: they live as long as the mesh.
    std::vector<Vec3> _dirLightUniformColorValues;
    std::vector<Vec3> _dirLightUniformDirValues;
    std::vector<Vec3> _pointLightUniformColorValues;
    std::vector<Vec3> _pointLightUniformPositionValues;
    std::vector<float> _pointLightUniformRangeInverseValues;
    std::vector<Vec3> _spotLightUniformColorValues;
    std::vector<Vec3> _spotLightUniformPositionValues;
    std::vector<Vec3> _spotLightUniformDirValues;
    std::vector<float> _spotLightUniformInnerAngleCosValues;
    std::vector<float> _spotLightUniformOuterAngleCosValues;
    std::vector<float> _spotLightUniformRangeInverseValues;

    std::string _texFile;
};

} // namespace gx
