/*
 * Builds the node tree of a skinned model from a record shared through ModelSpriteCache.
 * setModelPath gives up the old record, clears the sprite, loads the new one and counts itself in;
 * loadFromCache does the building, and createSprite3DNode makes the sub-model sprites. Work that
 * is the same for each sprite of a model, such as making the vertex data and looking for alpha, is
 * done once and kept in the record. The sprite remembers the record's serial so that it lowers the
 * count of that record alone. Sub-models are tracked without being retained, so getSubModels
 * checks them again on each call.
 */
#include "game/skin/SkinModelSprite.h"

#include <GLES2/gl2.h>

#include "3d/MaterialData.h"
#include "3d/Mesh.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/Skeleton3D.h"
#include "director/Director.h"
#include "game/skin/ModelSpriteCache.h"
#include "game/skin/SkinPath.h"
#include "math/Quaternion.h"
#include "renderer/GLProgram.h"
#include "renderer/Material.h"
#include "renderer/MeshIndexData.h"
#include "renderer/MeshVertexData.h"
#include "renderer/PixelFormat.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

// Gives null when there is no director or no texture cache, so callers have to test the result.
gx::Texture2D* loadSkinTexture(const std::string& file) {
    if (!gx::Director::exists())
        return nullptr;
    gx::TextureCache* textures = gx::Director::getInstance()->getTextureCache();
    return textures ? textures->addImage(file) : nullptr;
}

// The first match wins. The pointer leads into the material's own list and is good only while that
// record lives.
const gx::TextureData* firstTextureOfUsage(const gx::MaterialData& material, int usage) {
    for (const gx::TextureData& texture : material.textures)
        if (texture.usage == usage)
            return &texture;
    return nullptr;
}

bool meshesHaveNormals(const gx::Vector<gx::Mesh*>& meshes) {
    for (gx::Mesh* mesh : meshes)
        if (mesh->hasVertexAttrib(gx::GLProgram::VERTEX_ATTRIB_NORMAL))
            return true;
    return false;
}

} // namespace

SkinModelSprite* SkinModelSprite::create() {
    auto* sprite = new SkinModelSprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

SkinModelSprite::SkinModelSprite() = default;

SkinModelSprite::~SkinModelSprite() {
    releaseModelRecord();
}

// Setting the serial back to 0 makes a second call do nothing, so the destructor can follow a
// setModelPath that already released the record.
void SkinModelSprite::releaseModelRecord() {
    if (_modelRecordSerial == 0)
        return;
    ModelSpriteCache* cache = ModelSpriteCache::getInstance();
    // After removeSprite3DData and a reload the path names another record: leave it alone.
    SkinModelData* data = cache->getSpriteData(_modelPath);
    if (data != nullptr && data->serial == _modelRecordSerial)
        cache->releaseSpriteData(_modelPath);
    _modelRecordSerial = 0;
}

// Loads textures one by one and stops at the first with alpha. One that fails to load counts as
// having none.
bool SkinModelSprite::hasAlphaTextures(const gx::MaterialDatas& materialDatas) {
    for (const gx::MaterialData& material : materialDatas.materials) {
        for (const gx::TextureData& entry : material.textures) {
            gx::Texture2D* texture = loadSkinTexture(entry.fileName);
            if (texture == nullptr)
                continue;
            const gx::PixelFormat format = texture->getPixelFormat();
            if (format == gx::PixelFormat::RGBA8888 || format == gx::PixelFormat::RGBA4444 ||
                format == gx::PixelFormat::PVRTC4A || format == gx::PixelFormat::PVRTC2A ||
                texture->getAlphaTexture() != nullptr)
                return true;
        }
    }
    return false;
}

bool SkinModelSprite::setModelPath(const std::string& path) {
    ModelSpriteCache* cache = ModelSpriteCache::getInstance();
    // Must come before _modelPath changes, because the record to release is looked up by the old
    // path.
    releaseModelRecord();
    clearModel();
    _modelPath = path;
    splitSkinPath(path, &_modelFolder, nullptr);
    // The cache is tried first and the folder is loaded only on a miss, followed by a second try.
    bool loaded = loadFromCache(path);
    if (!loaded && cache->loadSpriteData(path))
        loaded = loadFromCache(path);
    if (!loaded) {
        _modelPath.clear();
        _modelFolder.clear();
        return false;
    }
    // The base class may have supplied the model without a skin record. Then nothing is counted
    // and the serial stays 0.
    if (SkinModelData* data = cache->getSpriteData(path)) {
        cache->retainSpriteData(path);
        // Say this sprite took serial 7 and the path now names serial 9: releaseModelRecord sees
        // the difference and leaves the count of 9 alone.
        _modelRecordSerial = data->serial;
    }
    return true;
}

bool SkinModelSprite::loadFromCache(const std::string& path) {
    SkinModelData* data = ModelSpriteCache::getInstance()->getSpriteData(path);
    if (data == nullptr)
        return Sprite3D::loadFromCache(path);
    _modelFile = path;
    // Runs for the first sprite built from the record. The raw mesh data is turned into vertex
    // data, the alpha answer is stored beside it, and the raw data is dropped, so later sprites
    // skip this block and share the result.
    if (data->meshDatas) {
        for (const std::unique_ptr<gx::MeshData>& meshData : data->meshDatas->meshDatas)
            if (meshData)
                if (gx::MeshVertexData* vertexData = gx::MeshVertexData::create(*meshData))
                    data->meshVertexDatas.pushBack(vertexData);
        data->hasAlphaTexture = hasAlphaTextures(*data->materialDatas);
        data->meshDatas.reset();
    }
    for (gx::MeshVertexData* vertexData : data->meshVertexDatas)
        _meshVertexDatas.pushBack(vertexData);
    _skeleton.reset(gx::Skeleton3D::create(data->nodeDatas->skeleton));
    const bool single = data->nodeDatas->nodes.size() == 1;
    for (const std::unique_ptr<gx::NodeData>& node : data->nodeDatas->nodes)
        if (node)
            createNode(node.get(), this, *data->materialDatas, single);

    // One flag covers the whole model. The sub-models are asked after the nodes are created, since
    // getSubModels lists only those already hanging below this node.
    _hasNormals = meshesHaveNormals(_meshes);
    for (SkinModelSprite* sub : getSubModels())
        if (!_hasNormals)
            _hasNormals = meshesHaveNormals(sub->getMeshes());

    _hasAlphaTexture = data->hasAlphaTexture;
    _pickBoxes = data->pickBoxes;
    _hasModelBox = data->hasModelBox;
    if (_hasModelBox)
        _modelBoxMatrix = data->modelBoxMatrix;

    _specularTexture.reset();
    // The specular texture is the first AMBIENT entry of the first material, and is loaded only
    // for a model with normals.
    if (_hasNormals && !data->materialDatas->materials.empty())
        if (const gx::TextureData* entry =
                firstTextureOfUsage(data->materialDatas->materials.front(), gx::TextureData::AMBIENT))
            _specularTexture.reset(loadSkinTexture(entry->fileName));
    return true;
}

// Makes one sub-model with a single mesh and records it in _subModels. The caller has to hang it
// below this node; until then getSubModels leaves it out.
gx::Sprite3D* SkinModelSprite::createSprite3DNode(gx::NodeData* nodeData, gx::ModelData* modelData,
                                                  const gx::MaterialDatas& materialDatas) {
    auto* sprite = new SkinModelSprite();
    sprite->init();
    sprite->setName(nodeData->id);
    gx::Mesh* mesh = gx::Mesh::create(nodeData->id, getMeshIndexData(modelData->meshPartId), nullptr);

    // A part without a material id borrows the diffuse texture of the first material. Wrap modes
    // and the transparency flag are set only for a part whose material is found by id.
    if (modelData->materialId.empty() && !materialDatas.materials.empty()) {
        if (const gx::TextureData* entry =
                firstTextureOfUsage(materialDatas.materials.front(), gx::TextureData::DIFFUSE))
            mesh->setTexture(entry->fileName);
    } else if (const gx::MaterialData* material = materialDatas.getMaterialData(modelData->materialId)) {
        const gx::TextureData* entry = firstTextureOfUsage(*material, gx::TextureData::DIFFUSE);
        if (entry != nullptr)
            mesh->setTexture(entry->fileName);
        // Null when the mesh has no texture; then there is nothing to set wrap modes on.
        if (gx::Texture2D* texture = mesh->getTexture()) {
            if (entry != nullptr) {
                gx::Texture2D::TexParams params{GL_LINEAR, GL_LINEAR, entry->wrapS, entry->wrapT};
                texture->setTexParameters(params);
            }
            mesh->setTransparent(firstTextureOfUsage(*material, gx::TextureData::TRANSPARENCY) != nullptr);
        }
    }

    gx::Vec3 scale;
    gx::Quaternion rotation;
    gx::Vec3 translation;
    nodeData->transform.decompose(&scale, &rotation, &translation);
    sprite->setPosition3D(translation);
    sprite->setRotationQuat(rotation);
    sprite->setScaleX(scale.x);
    sprite->setScaleY(scale.y);
    sprite->setScaleZ(scale.z);

    sprite->addMesh(mesh);
    sprite->autorelease();
    // The materials are generated after the mesh is added, and their state blocks can be changed
    // only once they exist.
    sprite->genMaterial(false);
    for (gx::Mesh* own : sprite->getMeshes())
        if (gx::Material* drawing = own->getMaterial())
            if (gx::RenderState::StateBlock* block = drawing->getStateBlock())
                block->setDepthWrite(true);
    _subModels.emplace_back(sprite);
    return sprite;
}

void SkinModelSprite::clearModel() {
    Sprite3D::clearModel();
    _subModels.clear();
    _hasAlphaTexture = false;
    _hasModelBox = false;
}

void SkinModelSprite::removeSubModels() {
    // Held: removing one runs exit callbacks, which may remove another.
    gx::Vector<SkinModelSprite*> subModels;
    for (SkinModelSprite* sub : getSubModels())
        subModels.pushBack(sub);
    // Emptied before the removals, so an exit callback that asks for the sub-models, or calls this
    // method again, finds none.
    _subModels.clear();
    for (SkinModelSprite* sub : subModels)
        if (isBelow(sub))
            sub->removeFromParent();
}

// Walks up the parents until it meets this node or the top. A null node and this node itself both
// give false.
bool SkinModelSprite::isBelow(const gx::Node* node) const {
    const gx::Node* above = node ? node->getParent() : nullptr;
    while (above != nullptr && above != this)
        above = above->getParent();
    return above == this;
}

// The pointers are not retained. A caller that runs callbacks while using them has to hold them
// itself, as removeSubModels does.
std::vector<SkinModelSprite*> SkinModelSprite::getSubModels() const {
    std::vector<SkinModelSprite*> live;
    live.reserve(_subModels.size());
    for (const gx::TrackedRef<SkinModelSprite>& entry : _subModels)
        if (SkinModelSprite* sub = entry.peek(); isBelow(sub))
            live.push_back(sub);
    return live;
}

// Looked up by path on each call. The result belongs to the cache record, so it should not be kept
// across a call that may drop the record.
const gx::MaterialDatas* SkinModelSprite::getMaterialDatas() const {
    SkinModelData* data = ModelSpriteCache::getInstance()->getSpriteData(_modelPath);
    return data ? data->materialDatas.get() : nullptr;
}
