/*
 * Joins geometry, a material, textures, a blend pair and an optional skin into one render command.
 * Textures and blending may be set before the material: they are kept here and replayed by
 * setMaterial. The geometry has to be there first, since setMaterial builds each pass's vertex
 * binding from it. Setters that change what the command's sort key is made of end in
 * updateMeshCommand. draw then refills the command, writes colour, bone palette and lights into
 * the program state of each pass, and queues the command.
 */
#include "3d/Mesh.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "3d/BaseLight.h"
#include "3d/Bone3D.h"
#include "3d/DirectionLight.h"
#include "3d/MeshSkin.h"
#include "3d/PointLight.h"
#include "3d/SpotLight.h"
#include "base/Log.h"
#include "director/Director.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Image.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Material.h"
#include "renderer/MeshIndexData.h"
#include "renderer/MeshVertexAttrib.h"
#include "renderer/MeshVertexData.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexBuffer.h"

namespace gx {

const char* const Mesh::DUMMY_TEXTURE_KEY = "/dummyTexture";

namespace {

// These match TextureData::DIFFUSE and TextureData::NORMAL in MaterialData.h and have to change
// with them.
constexpr int kDiffuseUsage = 2;
constexpr int kNormalUsage = 7;
constexpr std::uint32_t kNormalAttribFlag = 1u << GLProgram::VERTEX_ATTRIB_NORMAL;
constexpr BlendFunc kCommandKeyBlend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

// Samplers by texture usage; only normal maps have one of their own.
const char* samplerForUsage(int usage) {
    return usage == kNormalUsage ? "u_normalTex" : "";
}

TextureCache* textureCache() {
    return Director::exists() ? Director::getInstance()->getTextureCache() : nullptr;
}

// Stands in for a missing texture: one transparent pixel, made on first need and found in the
// cache by its key after that. Null when there is no director, and so no cache.
Texture2D* dummyTexture() {
    TextureCache* cache = textureCache();
    if (!cache)
        return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(Mesh::DUMMY_TEXTURE_KEY))
        return texture;
    const unsigned char transparent[4] = {0, 0, 0, 0};
    // adopt takes over the reference that new gives, so the image is freed on return.
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    if (!image->initWithRawData(transparent, sizeof transparent, 1, 1, 8, false))
        return nullptr;
    return cache->addImage(image.get(), Mesh::DUMMY_TEXTURE_KEY);
}

Vec3 lightColor(const BaseLight* light) {
    const Color3B& c = light->getDisplayedColor();
    const float k = light->getIntensity() / 255.0f;
    return Vec3(c.r * k, c.g * k, c.b * k);
}

Vec3 normalized(Vec3 v) {
    v.normalize();
    return v;
}

} // namespace

// The mesh has no material yet, and draw does nothing until it gets one. Null index data or a null
// skin is accepted and simply leaves that part empty.
Mesh* Mesh::create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin) {
    auto* mesh = new Mesh();
    mesh->_name = name;
    mesh->setMeshIndexData(indexData);
    mesh->setSkin(skin);
    mesh->autorelease();
    return mesh;
}

Mesh::Mesh() = default;

Mesh::~Mesh() = default;

// Compares pointers only: handing over the same object again refreshes neither the box nor the
// sort key, even if its contents changed. With null the old box stays, as calculateAABB then
// returns early.
void Mesh::setMeshIndexData(MeshIndexData* indexData) {
    if (_meshIndexData == indexData)
        return;
    _meshIndexData.reset(indexData);
    calculateAABB();
    updateMeshCommand();
}

void Mesh::setSkin(MeshSkin* skin) {
    if (_skin == skin)
        return;
    _skin.reset(skin);
    // The box depends on the skin's root bone; with the skin removed it goes back to the plain box
    // of the geometry.
    calculateAABB();
}

void Mesh::setVisible(bool visible) {
    if (_visible == visible)
        return;
    _visible = visible;
    if (_visibleChanged)
        _visibleChanged();
}

// Speaks for the first pass of the current technique only; further passes can hold states of their
// own. Null when any link of the chain is missing.
GLProgramState* Mesh::getGLProgramState() const {
    if (!_material || !_material->getTechnique())
        return nullptr;
    Pass* pass = _material->getTechnique()->getPassByIndex(0);
    return pass ? pass->getGLProgramState() : nullptr;
}

// Setting the same material again is not a no-op: the vertex bindings are rebuilt from the current
// geometry, and textures are handed over once more.
void Mesh::setMaterial(Material* material) {
    if (_material != material)
        _material.reset(material);
    if (_material) {
        // Covers the passes of every technique, not just the current one, so that a technique
        // chosen later is bound as well.
        for (const RefPtr<Technique>& technique : _material->getTechniques())
            for (const RefPtr<Pass>& pass : technique->getPasses())
                pass->setVertexAttribBinding(
                    VertexAttribBinding::create(_meshIndexData.get(), pass->getGLProgramState()));
    }
    // The new passes' states have no palette yet: a skinned draw hands it over only while
    // it is dirty.
    if (_skin)
        _skin->setPaletteDirty();
    // Textures given before the material reach its passes now. A copy: setTexture
    // replaces the map's entries.
    const std::map<int, RefPtr<Texture2D>> textures = _textures;
    for (const auto& entry : textures)
        setTexture(entry.second.get(), entry.first, true);
    // Still dirty only if the pair was changed while no state block could take it. A pair already
    // handed to an earlier material is not sent again, so the new material keeps its own.
    if (_blendDirty)
        setBlendFunc(_blend);
    updateMeshCommand();
}

void Mesh::setGLProgramState(GLProgramState* programState) {
    RefPtr<Material> material(Material::createWithGLStateProgram(programState));
    if (!material)
        return;
    // The old material's state block moves over, so its blend and depth settings survive the
    // change of program. This has to come before setMaterial, which replaces the old material.
    if (_material)
        material->setStateBlock(_material->getStateBlock());
    setMaterial(material.get());
}

void Mesh::setTexture(const std::string& texturePath) {
    // The path given here lasts only when no texture at all can be had; otherwise the call below
    // replaces it with the path of the texture really used, be it the loaded one or the dummy.
    _texFile = texturePath;
    TextureCache* cache = textureCache();
    setTexture(cache ? cache->addImage(texturePath) : nullptr, kDiffuseUsage, true);
}

void Mesh::setTexture(Texture2D* texture, int usage, bool cacheFileName) {
    if (!texture)
        texture = dummyTexture();
    // Stored even without a material, for setMaterial to hand over later. Usages other than
    // diffuse and normal go no further than this map.
    _textures[usage].reset(texture);
    Technique* technique = _material ? _material->getTechnique() : nullptr;
    if (usage == kNormalUsage) {
        if (technique)
            for (const RefPtr<Pass>& pass : technique->getPasses())
                if (GLProgramState* state = pass->getGLProgramState())
                    state->setUniformTexture(samplerForUsage(usage), texture);
    } else if (usage == kDiffuseUsage) {
        if (technique)
            for (const RefPtr<Pass>& pass : technique->getPasses())
                pass->setTexture(texture);
        // The sort key holds the first pass's texture name, which has just changed.
        updateMeshCommand();
        if (cacheFileName && texture)
            _texFile = texture->getPath();
    }
}

Texture2D* Mesh::getTexture() const {
    const auto found = _textures.find(kDiffuseUsage);
    return found == _textures.end() ? nullptr : found->second.get();
}

// Unlike getTexture this uses operator[], which adds an empty entry for a usage not set before;
// hence it is not const. The answer is then null.
Texture2D* Mesh::getTextureOfUsage(int usage) {
    return _textures[usage].get();
}

void Mesh::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blend != blendFunc) {
        _blend = blendFunc;
        _blendDirty = true;
    }
    // Without a block the pair waits in _blend, marked dirty, until setMaterial calls this again.
    // With one it is passed on even when unchanged.
    if (_material && _material->getStateBlock()) {
        _material->getStateBlock()->setBlendFunc(_blend);
        _blendDirty = false;
        updateMeshCommand();
    }
}

// Rebuilds the sort key from the first pass: its texture, its program state and the mesh's two
// buffers. Whoever changes one of these has to call this, or the mesh sorts under its old key.
void Mesh::updateMeshCommand() {
    if (!_material || !_meshIndexData || !_material->getTechnique())
        return;
    Pass* pass = _material->getTechnique()->getPassByIndex(0);
    if (!pass)
        return;
    Texture2D* texture = pass->getTexture();
    // The key ignores the mesh's own blend pair: the renderer orders meshes by material.
    _meshCommand.genMaterialID(texture ? texture->getName() : 0, pass->getGLProgramState(), getVertexBuffer(),
                               getIndexBuffer(), kCommandKeyBlend);
    // This writes to the material's own block, so a material that had turned culling or the depth
    // test off gets them back on here.
    if (RenderState::StateBlock* block = _material->getStateBlock()) {
        block->setCullFace(true);
        block->setDepthTest(true);
    }
}

void Mesh::calculateAABB() {
    if (!_meshIndexData)
        return;
    _aabb = _meshIndexData->getAABB();
    if (!_skin || _skin->getBoneCount() == 0)
        return;
    // Climbs from bone 0 to the topmost ancestor still in the skin. With bones hand, arm and
    // shoulder, hand first, it goes to arm, then shoulder, and stops there because the shoulder's
    // parent is not in the skin.
    Bone3D* root = _skin->getBoneByIndex(0);
    for (;;) {
        Bone3D* parent = root->getParentBone();
        bool parentInSkin = false;
        for (int i = 0; parent && i < _skin->getBoneCount(); ++i)
            parentInSkin = parentInSkin || _skin->getBoneByIndex(i) == parent;
        if (!parentInSkin)
            break;
        root = parent;
    }
    // The inverse bind pose takes the box into the root bone's space and the world matrix brings
    // it out in the current pose; at the bind pose the two cancel. One matrix moves the whole box,
    // so bones bending away from the root do not widen it.
    Mat4 pose;
    Mat4::multiply(root->getWorldMat(), _skin->getInvBindPose(root), &pose);
    _aabb.transform(pose);
}

void Mesh::draw(Renderer* renderer, float globalZOrder, const Mat4& transform, std::uint32_t flags,
                unsigned lightMask, const Vec4& color, bool /*forceDepthWrite*/) {
    if (!_visible || !_material || !_meshIndexData || !_material->getTechnique())
        return;
    // Alpha counts as well as the flag: a mesh marked opaque but drawn with color.w = 0.5 is
    // treated as transparent, and so gives up the caller's global order for 0.
    const bool transparent = _isTransparent || color.w < 1.0f;
    float globalZ = globalZOrder;
    if (transparent) {
        globalZ = 0;
        flags |= Node::FLAGS_RENDER_AS_3D;
    }
    _meshCommand.init(globalZ, _material.get(), getVertexBuffer(), getIndexBuffer(), getPrimitiveType(),
                      getIndexFormat(), getIndexCount(), transform, flags);
    _meshCommand.setTransparent(transparent);
    // Blending depends on the order of drawing, so transparent meshes are kept out of batches.
    _meshCommand.setSkipBatching(transparent);
    _meshCommand.set3D(!_force2DQueue);
    if (RenderState::StateBlock* block = _material->getStateBlock()) {
        // Blending and depth writes are decided separately: an opaque mesh forced into the 2D
        // queue blends, yet still writes depth.
        block->setBlend(transparent || _force2DQueue);
        // Binding the block resets what it leaves unset, the opaque queue's depth writes
        // included: without this a far mesh drawn later covers a near one.
        block->setDepthWrite(!transparent);
    }

    Scene* scene = Director::exists() ? Director::getInstance()->getRunningScene() : nullptr;
    const bool lit = scene && !scene->getLights().empty();
    for (const RefPtr<Pass>& pass : _material->getTechnique()->getPasses()) {
        GLProgramState* state = pass->getGLProgramState();
        if (!state)
            continue;
        // Has to come before the lights: for a pass without normals setLightUniforms overwrites
        // u_color with the ambient-tinted colour.
        state->setUniformVec4("u_color", color);
        // A skin of no bones has no palette to hand over.
        if (_skin && _skin->getBoneCount() > 0 && _skin->isPaletteDirty()) {
            ssize_t rows = _skin->getMatrixPaletteSize();
            if (rows > kMaxPaletteBones * 3) {
                // The programs declare no more rows: the first bones still pose the mesh.
                if (!_paletteLimitLogged)
                    log("Mesh \"%s\": %zd bones, the skinned programs take %d; the rest are left out",
                        _name.c_str(), _skin->getBoneCount(), kMaxPaletteBones);
                _paletteLimitLogged = true;
                rows = kMaxPaletteBones * 3;
            }
            // The length counts Vec4 rows, three to a bone, so 20 bones make 60.
            state->setUniformVec4v("u_matrixPalette", static_cast<int>(rows), _skin->getMatrixPalette());
        }
        if (lit)
            setLightUniforms(pass.get(), scene, color, lightMask);
    }
    // Queued by address, so the mesh has to stay alive until the renderer has used the command.
    renderer->addCommand(&_meshCommand);
}

// Sizes each array to the number of lights the shaders are built for and fills it with neutral
// values. A slot left unused is black and adds no light. The max with 0 matters because a negative
// count cast to size_t would ask for a huge array.
void Mesh::resetLightUniformValues() {
    Configuration* conf = Configuration::getInstance();
    const size_t dirs = static_cast<size_t>(std::max(0, conf->getMaxDirLightsInShader()));
    const size_t points = static_cast<size_t>(std::max(0, conf->getMaxPointLightsInShader()));
    const size_t spots = static_cast<size_t>(std::max(0, conf->getMaxSpotLightsInShader()));
    // assign keeps the storage once the length is set: no allocation per frame.
    _dirLightUniformColorValues.assign(dirs, Vec3());
    _dirLightUniformDirValues.assign(dirs, Vec3());
    _pointLightUniformColorValues.assign(points, Vec3());
    _pointLightUniformPositionValues.assign(points, Vec3());
    _pointLightUniformRangeInverseValues.assign(points, 0.0f);
    _spotLightUniformColorValues.assign(spots, Vec3());
    _spotLightUniformPositionValues.assign(spots, Vec3());
    _spotLightUniformDirValues.assign(spots, Vec3());
    // Unused spots keep their two cosines apart, 1 and 0, so a falloff taken between them has a
    // width.
    _spotLightUniformInnerAngleCosValues.assign(spots, 1.0f);
    _spotLightUniformOuterAngleCosValues.assign(spots, 0.0f);
    _spotLightUniformRangeInverseValues.assign(spots, 0.0f);
}

void Mesh::setLightUniforms(Pass* pass, Scene* scene, const Vec4& color, unsigned lightMask) {
    GLProgramState* state = pass->getGLProgramState();
    VertexAttribBinding* binding = pass->getVertexAttributeBinding();
    const bool hasNormals = binding && (binding->getVertexAttribsFlags() & kNormalAttribFlag);
    const std::vector<BaseLight*>& lights = scene->getLights();
    // One shared bit is enough: a light with flag 2 lights a mesh with mask 3 (2 & 3 = 2) but not
    // one with mask 1.
    auto takesPart = [lightMask](const BaseLight* light) {
        return light->isEnabled() && (light->getLightFlag() & lightMask) != 0;
    };

    if (!hasNormals) {
        // Without normals only ambient light tints the colour.
        Vec3 sum;
        // Tells "no ambient light" from "ambient light that sums to black". In the first case
        // u_color stays as draw set it; a zero sum written there would blacken the mesh.
        bool any = false;
        for (const BaseLight* light : lights) {
            if (!takesPart(light) || light->getLightType() != BaseLight::LightType::AMBIENT)
                continue;
            const Color3B& c = light->getDisplayedColor();
            const float intensity = light->getIntensity();
            // The sum stays in 0..255 units and is scaled once below: one light with red 128 at
            // intensity 1 turns a colour of 1.0 into 128 / 255, about 0.5. Alpha is left alone.
            sum = Vec3(sum.x + c.r * intensity, sum.y + c.g * intensity, sum.z + c.b * intensity);
            any = true;
        }
        if (any) {
            const float k = 1.0f / 255.0f;
            state->setUniformVec4(
                "u_color", Vec4(color.x * sum.x * k, color.y * sum.y * k, color.z * sum.z * k, color.w));
        }
        return;
    }

    // The array sizes serve as the limits in the loop below, so this has to run first.
    resetLightUniformValues();
    Vec3 ambient;
    size_t dirs = 0;
    size_t points = 0;
    size_t spots = 0;
    for (const BaseLight* light : lights) {
        if (!takesPart(light))
            continue;
        const Vec3 c = lightColor(light);
        switch (light->getLightType()) {
        case BaseLight::LightType::DIRECTIONAL:
            // Lights beyond the shader's limit are dropped in scene order: with room for one, the
            // first directional light that takes part wins.
            if (dirs < _dirLightUniformColorValues.size()) {
                const auto* dir = static_cast<const DirectionLight*>(light);
                _dirLightUniformColorValues[dirs] = c;
                _dirLightUniformDirValues[dirs] = normalized(dir->getDirectionInWorld());
                ++dirs;
            }
            break;
        case BaseLight::LightType::POINT:
            if (points < _pointLightUniformColorValues.size()) {
                const auto* point = static_cast<const PointLight*>(light);
                const Mat4 world = point->getNodeToWorldTransform();
                _pointLightUniformColorValues[points] = c;
                // Elements 12 to 14 of the column-major matrix are its translation, here the
                // light's position in the world.
                _pointLightUniformPositionValues[points] = Vec3(world.m[12], world.m[13], world.m[14]);
                // A range of 10 is sent as 0.1. The range must not be zero.
                _pointLightUniformRangeInverseValues[points] = 1.0f / point->getRange();
                ++points;
            }
            break;
        case BaseLight::LightType::SPOT:
            if (spots < _spotLightUniformColorValues.size()) {
                const auto* spot = static_cast<const SpotLight*>(light);
                const Mat4 world = spot->getNodeToWorldTransform();
                _spotLightUniformColorValues[spots] = c;
                _spotLightUniformPositionValues[spots] = Vec3(world.m[12], world.m[13], world.m[14]);
                _spotLightUniformDirValues[spots] = normalized(spot->getDirectionInWorld());
                _spotLightUniformInnerAngleCosValues[spots] = spot->getCosInnerAngle();
                _spotLightUniformOuterAngleCosValues[spots] = spot->getCosOuterAngle();
                _spotLightUniformRangeInverseValues[spots] = 1.0f / spot->getRange();
                ++spots;
            }
            break;
        case BaseLight::LightType::AMBIENT:
            // Ambient lights share one sum, so there is no limit on their number.
            ambient = Vec3(ambient.x + c.x, ambient.y + c.y, ambient.z + c.z);
            break;
        }
    }

    if (!_dirLightUniformColorValues.empty()) {
        // The full array goes up, not just the slots filled, so lights left in the state by an
        // earlier draw are overwritten. An array of length zero is skipped.
        const int n = static_cast<int>(_dirLightUniformColorValues.size());
        state->setUniformVec3v("u_DirLightSourceColor", n, _dirLightUniformColorValues.data());
        state->setUniformVec3v("u_DirLightSourceDirection", n, _dirLightUniformDirValues.data());
    }
    if (!_pointLightUniformColorValues.empty()) {
        const int n = static_cast<int>(_pointLightUniformColorValues.size());
        state->setUniformVec3v("u_PointLightSourceColor", n, _pointLightUniformColorValues.data());
        state->setUniformVec3v("u_PointLightSourcePosition", n, _pointLightUniformPositionValues.data());
        state->setUniformFloatv("u_PointLightSourceRangeInverse", n,
                                _pointLightUniformRangeInverseValues.data());
    }
    if (!_spotLightUniformColorValues.empty()) {
        const int n = static_cast<int>(_spotLightUniformColorValues.size());
        state->setUniformVec3v("u_SpotLightSourceColor", n, _spotLightUniformColorValues.data());
        state->setUniformVec3v("u_SpotLightSourcePosition", n, _spotLightUniformPositionValues.data());
        state->setUniformVec3v("u_SpotLightSourceDirection", n, _spotLightUniformDirValues.data());
        state->setUniformFloatv("u_SpotLightSourceInnerAngleCos", n,
                                _spotLightUniformInnerAngleCosValues.data());
        state->setUniformFloatv("u_SpotLightSourceOuterAngleCos", n,
                                _spotLightUniformOuterAngleCosValues.data());
        state->setUniformFloatv("u_SpotLightSourceRangeInverse", n,
                                _spotLightUniformRangeInverseValues.data());
    }
    // Sent even when no ambient light takes part, so that an old value does not linger in the
    // state.
    state->setUniformVec3("u_AmbientLightSourceColor", ambient);
}

// 0, GL's name for no buffer, when there is no geometry or it has no vertex buffer.
unsigned Mesh::getVertexBuffer() const {
    VertexBuffer* buffer = _meshIndexData ? _meshIndexData->getVertexBuffer() : nullptr;
    return buffer ? buffer->getVBO() : 0;
}

bool Mesh::hasVertexAttrib(int attrib) const {
    MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
    return data && data->hasVertexAttrib(attrib);
}

size_t Mesh::getMeshVertexAttribCount() const {
    MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
    return data ? data->getMeshVertexAttribCount() : 0;
}

const MeshVertexAttrib& Mesh::getMeshVertexAttribute(size_t index) const {
    // Scripts reach this too: an index past the attributes answers an empty one.
    static const MeshVertexAttrib none;
    MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
    return data && index < data->getMeshVertexAttribCount() ? data->getMeshVertexAttrib(index) : none;
}

int Mesh::getVertexSizeInBytes() const {
    VertexBuffer* buffer = _meshIndexData ? _meshIndexData->getVertexBuffer() : nullptr;
    return buffer ? buffer->getSizePerVertex() : 0;
}

unsigned Mesh::getIndexBuffer() const {
    IndexBuffer* buffer = _meshIndexData ? _meshIndexData->getIndexBuffer() : nullptr;
    return buffer ? buffer->getVBO() : 0;
}

unsigned Mesh::getPrimitiveType() const {
    return _meshIndexData ? _meshIndexData->getPrimitiveType() : GL_TRIANGLES;
}

// Fixed at 16 bits: the index buffer has to hold unsigned shorts, and a mesh can reach no vertex
// beyond 65535.
unsigned Mesh::getIndexFormat() const {
    return GL_UNSIGNED_SHORT;
}

// Counts indices, not triangles; 0 without an index buffer.
std::int64_t Mesh::getIndexCount() const {
    IndexBuffer* buffer = _meshIndexData ? _meshIndexData->getIndexBuffer() : nullptr;
    return buffer ? buffer->getIndexNumber() : 0;
}

} // namespace gx
