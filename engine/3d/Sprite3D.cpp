/*
 * Builds a model node from a path by one of two routes. The cache route shares stored vertex data
 * and clones program states; the file route reads records, builds vertex data and meshes, then
 * caches the result. Both need the vertex data and skeleton in place before createNode runs,
 * because parts look up index data by id and bones by name. Asynchronous loads read the records on
 * a worker and build on the main thread. Attach nodes are children of the sprite, also tracked by
 * bone name in a map that does not own them.
 */
#include "3d/Sprite3D.h"

#include <GLES2/gl2.h>

#include <utility>

#include "3d/AttachNode.h"
#include "3d/Bundle3D.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/NodeData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DCache.h"
#include "base/Log.h"
#include "io/FileUtils.h"
#include "math/Quaternion.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshIndexData.h"
#include "renderer/MeshVertexData.h"
#include "renderer/Texture2D.h"
#include "scheduler/AsyncTaskPool.h"
#include "io/MissingFile.h"

namespace gx {

namespace {

// Exactly 19 characters long, the length createNode tests a file name against before searching it
// for this folder.
constexpr const char* kEffectModelFolder = "EffectSystem/Model/";

// The first DIFFUSE entry of a material; null without one.
const TextureData* diffuseOf(const MaterialData& material) {
    for (const TextureData& texture : material.textures)
        if (texture.usage == TextureData::DIFFUSE)
            return &texture;
    return nullptr;
}

bool hasTransparency(const MaterialData& material) {
    for (const TextureData& texture : material.textures)
        if (texture.usage == TextureData::TRANSPARENCY)
            return true;
    return false;
}

// A part without a material id takes the first material's DIFFUSE texture; when that
// material has none, the mesh keeps the transparent stand-in rather than an unset texture.
void setFirstMaterialTexture(Mesh* mesh, const MaterialDatas& materialDatas) {
    // front() needs a material in the list; both callers test for an empty list first.
    if (const TextureData* entry = diffuseOf(materialDatas.materials.front()))
        mesh->setTexture(entry->fileName);
    else
        mesh->setTexture(nullptr, TextureData::DIFFUSE, false);
}

// Filters linearly both ways without mipmaps; only the wrap modes come from the material entry.
void setLinearSampling(Texture2D* texture, const TextureData& entry) {
    Texture2D::TexParams params{GL_LINEAR, GL_LINEAR, entry.wrapS, entry.wrapT};
    texture->setTexParameters(params);
}

// The first bone a skinned part names that the skeleton (or its absence) lacks; null when
// the part names none or the skeleton has them all.
const std::string* boneMissingFrom(const Skeleton3D* skeleton, const ModelData& part) {
    for (const std::string& name : part.boneNames)
        if (!skeleton || !skeleton->getBoneByName(name))
            return &name;
    return nullptr;
}

} // namespace

// Defined here because the header only forward-declares the record types, and the unique_ptr
// members need them complete to delete them.
Sprite3D::AsyncLoadParam::AsyncLoadParam() = default;
Sprite3D::AsyncLoadParam::~AsyncLoadParam() = default;

Sprite3D::Sprite3D() {
    _attachments.max_load_factor(1.0f);
}

Sprite3D::~Sprite3D() {
    // A mesh held elsewhere must not call back into this sprite.
    for (Mesh* mesh : _meshes)
        mesh->setVisibleChangedCallback(nullptr);
    _meshes.clear();
    _meshVertexDatas.clear();
    _skeleton.reset();
    // Done here because the map is destroyed before the Node destructor runs, and from there this
    // class's onChildDetached would no longer be the one called.
    removeAllAttachNode();
}

bool Sprite3D::init() {
    return Node::init();
}

Sprite3D* Sprite3D::create() {
    auto* sprite = new Sprite3D();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create(const std::string& modelPath) {
    auto* sprite = new Sprite3D();
    if (!sprite->loadModel(modelPath)) {
        delete sprite;
        return nullptr;
    }
    // loadModel sets the size only after a build from the file; a cache hit returns earlier, so
    // the size is set here for both routes.
    sprite->setContentSize(sprite->getBoundingBox().size);
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath) {
    Sprite3D* sprite = create(modelPath);
    if (sprite)
        sprite->setTexture(texturePath);
    return sprite;
}

void Sprite3D::createAsync(const std::string& modelPath, const AsyncCallback& callback, void* callbackParam) {
    createAsync(modelPath, std::string(), callback, callbackParam);
}

void Sprite3D::createAsync(const std::string& modelPath, const std::string& texturePath,
                           const AsyncCallback& callback, void* callbackParam) {
    // The pending load holds the sprite's one reference.
    auto* sprite = new Sprite3D();
    // On a hit the callback runs before createAsync returns, so the caller must have its own state
    // ready by then. A miss returns before changing the sprite, which leaves it empty for the
    // later build.
    if (sprite->loadFromCache(modelPath)) {
        sprite->autorelease();
        if (!texturePath.empty())
            sprite->setTexture(texturePath);
        if (callback)
            callback(sprite, callbackParam);
        return;
    }

    // The parameters live inside the sprite, so this plain pointer stays valid only while the
    // pending reference keeps the sprite alive.
    AsyncLoadParam* param = &sprite->_asyncLoadParam;
    param->afterLoadCallback = callback;
    param->texturePath = texturePath;
    param->modelPath = modelPath;
    param->callbackParam = callbackParam;
    param->materialDatas = std::make_unique<MaterialDatas>();
    param->meshDatas = std::make_unique<MeshDatas>();
    param->nodeDatas = std::make_unique<NodeDatas>();

    // The worker touches only the three record lists and the path; the sprite crosses in
    // the completion as a moved reference, released on the main thread even when the pool
    // drops the task.
    RefPtr<Sprite3D> pending = RefPtr<Sprite3D>::adopt(sprite);
    auto completion = [pending = std::move(pending)](void* data) mutable {
        Sprite3D* loaded = pending.get();
        // Retaining before the reset swaps the moved reference for a plain one without the count
        // reaching zero. The autorelease at the start of completeAsyncLoad gives that one back.
        loaded->retain();
        pending.reset();
        loaded->completeAsyncLoad(static_cast<AsyncLoadParam*>(data));
    };
    // The file layer of the moment, held: a reset or a script may destroy it meanwhile.
    auto task = [param, files = FileUtils::sharedInstance()] {
        const FileUtils::ThreadScope scope(files);
        param->result = loadFromFile(param->modelPath, param->nodeDatas.get(), param->meshDatas.get(),
                                     param->materialDatas.get());
    };
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, std::move(completion), param,
                                          std::move(task));
}

void Sprite3D::completeAsyncLoad(AsyncLoadParam* param) {
    // Balances the retain made by the completion, so it comes before the early return. The sprite
    // outlives the callback, and a receiver that wants to keep it must retain it.
    autorelease();
    if (!param)
        return;
    // A failed read skips the whole build and the texture, yet the callback below still runs with
    // the empty sprite.
    if (param->result) {
        clearModel();
        _modelFile = param->modelPath;
        initFrom(*param->nodeDatas, *param->meshDatas, *param->materialDatas);
        // Another load of the same path may have filled the cache while the worker was reading.
        // The existing entry is then kept and this load's records are dropped.
        if (Sprite3DCache::getInstance()->getSpriteData(param->modelPath)) {
            param->nodeDatas.reset();
            param->materialDatas.reset();
        } else {
            cacheModel(param->modelPath, std::move(param->nodeDatas), std::move(param->materialDatas));
        }
        param->meshDatas.reset();
        if (!param->texturePath.empty())
            setTexture(param->texturePath);
    }
    // Moved to a local first, so the sprite no longer holds the callback or what it captured while
    // it runs. The member is then set to null because a moved-from std::function has an
    // unspecified value.
    const AsyncCallback callback = std::move(param->afterLoadCallback);
    param->afterLoadCallback = nullptr;
    if (callback)
        callback(this, param->callbackParam);
}

// The callbacks are cut before the meshes are released, as in the destructor, since each captures
// this sprite as a plain pointer and a mesh may be held elsewhere.
void Sprite3D::clearModel() {
    for (Mesh* mesh : _meshes)
        mesh->setVisibleChangedCallback(nullptr);
    _meshes.clear();
    _meshVertexDatas.clear();
    _skeleton.reset();
    removeAllAttachNode();
    _aabbDirty = true;
}

bool Sprite3D::loadModel(const std::string& modelPath) {
    // Both build routes append to the mesh and vertex data lists, so without this a second load
    // would add the new model to the old one. A load that then fails leaves the sprite empty, not
    // showing its former model.
    clearModel();
    _modelFile = modelPath;
    if (loadFromCache(modelPath))
        return true;
    auto meshDatas = std::make_unique<MeshDatas>();
    auto materialDatas = std::make_unique<MaterialDatas>();
    auto nodeDatas = std::make_unique<NodeDatas>();
    if (!loadFromFile(modelPath, nodeDatas.get(), meshDatas.get(), materialDatas.get()))
        return false;
    initFrom(*nodeDatas, *meshDatas, *materialDatas);
    // Must follow initFrom: the cache entry takes the vertex data and program states from this
    // sprite's members, and the records are moved away here.
    cacheModel(modelPath, std::move(nodeDatas), std::move(materialDatas));
    setContentSize(getBoundingBox().size);
    return true;
}

void Sprite3D::cacheModel(const std::string& path, std::unique_ptr<NodeDatas> nodeDatas,
                          std::unique_ptr<MaterialDatas> materialDatas) {
    auto data = std::make_unique<Sprite3DCache::Sprite3DData>();
    data->nodedatas = std::move(nodeDatas);
    data->materialdatas = std::move(materialDatas);
    data->meshVertexDatas = _meshVertexDatas;
    // One state per mesh in mesh order, null included, because loadFromCache pairs them by index.
    // Child sprites are not covered; they choose their own programs in createSprite3DNode.
    for (Mesh* mesh : _meshes)
        data->glProgramStates.emplace_back(mesh->getGLProgramState());
    Sprite3DCache::getInstance()->addSprite3DData(path, std::move(data));
}

bool Sprite3D::loadFromFile(const std::string& modelPath, NodeDatas* nodeDatas, MeshDatas* meshDatas,
                            MaterialDatas* materialDatas) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(modelPath);
    if (fullPath.empty()) {
        MissingFile::note(modelPath, "model", "Sprite3D");
        return false;
    }
    const MissingFile::AskedBy asker("Sprite3D");
    const std::string extension = files->getFileExtension(modelPath);
    if (extension == ".obj")
        return Bundle3D::loadObjFile(*meshDatas, *materialDatas, *nodeDatas, fullPath);
    // Any other extension fails here, before a bundle exists that would have to be destroyed.
    if (extension != ".c3b" && extension != ".c3t")
        return false;
    Bundle3D* bundle = Bundle3D::createBundle();
    if (!bundle->load(fullPath)) {
        Bundle3D::destroyBundle(bundle);
        return false;
    }
    bundle->setModelRelativePath(modelPath);
    // Stops at the first list that fails, so the later ones may stay unfilled. The result is kept
    // in a variable so that the bundle is destroyed on success and failure alike.
    const bool ok = bundle->loadMeshDatas(*meshDatas) && bundle->loadMaterials(*materialDatas) &&
                    bundle->loadNodes(*nodeDatas);
    Bundle3D::destroyBundle(bundle);
    return ok;
}

bool Sprite3D::initFrom(const NodeDatas& nodeDatas, const MeshDatas& meshDatas,
                        const MaterialDatas& materialDatas) {
    // Records that yield no vertex data are skipped without failing the build; parts that refer to
    // them find no index data later and are left out.
    for (const std::unique_ptr<MeshData>& meshData : meshDatas.meshDatas)
        if (meshData)
            if (MeshVertexData* vertexData = MeshVertexData::create(*meshData))
                _meshVertexDatas.pushBack(vertexData);
    _skeleton.reset(Skeleton3D::create(nodeDatas.skeleton));
    // With a single root node its parts become meshes of this sprite. With two root nodes, each
    // holding one part without bones, the sprite gets two child sprites instead.
    const bool single = nodeDatas.nodes.size() == 1;
    for (const std::unique_ptr<NodeData>& node : nodeDatas.nodes)
        if (node)
            createNode(node.get(), this, materialDatas, single);
    for (const std::unique_ptr<NodeData>& node : nodeDatas.skeleton)
        if (node)
            createAttachSprite3DNode(node.get(), materialDatas);
    // Comes last because it gives programs to the meshes that exist by then. The cache route does
    // not call it and clones the stored states instead.
    genMaterial(false);
    return true;
}

bool Sprite3D::loadFromCache(const std::string& path) {
    Sprite3DCache::Sprite3DData* data = Sprite3DCache::getInstance()->getSpriteData(path);
    if (!data)
        return false;
    // Set only after a hit, and before the nodes are built, because createNode names this file in
    // its log line.
    _modelFile = path;
    for (MeshVertexData* vertexData : data->meshVertexDatas)
        _meshVertexDatas.pushBack(vertexData);
    _skeleton.reset(Skeleton3D::create(data->nodedatas->skeleton));
    const bool single = data->nodedatas->nodes.size() == 1;
    for (const std::unique_ptr<NodeData>& node : data->nodedatas->nodes)
        if (node)
            createNode(node.get(), this, *data->materialdatas, single);
    // Once, as a build from the file does: a pass per node would attach duplicates.
    for (const std::unique_ptr<NodeData>& bone : data->nodedatas->skeleton)
        if (bone)
            createAttachSprite3DNode(bone.get(), *data->materialdatas);
    // Every sprite owns its program states: clones of the cached ones.
    for (size_t i = 0; i < static_cast<size_t>(_meshes.size()) && i < data->glProgramStates.size(); ++i)
        if (GLProgramState* state = data->glProgramStates[i].get())
            _meshes.at(static_cast<ssize_t>(i))->setGLProgramState(state->clone());
    return true;
}

// Ids are searched in list order, so when two vertex data hold the same id the earlier one wins.
MeshIndexData* Sprite3D::getMeshIndexData(const std::string& indexId) const {
    for (MeshVertexData* vertexData : _meshVertexDatas)
        if (MeshIndexData* indexData = vertexData->getMeshIndexDataById(indexId))
            return indexData;
    return nullptr;
}

void Sprite3D::addMesh(Mesh* mesh) {
    if (!mesh || !mesh->getMeshIndexData())
        return;
    // A mesh whose vertex data has gone brings none.
    if (MeshVertexData* vertexData = mesh->getMeshIndexData()->getMeshVertexData())
        _meshVertexDatas.pushBack(vertexData);
    _meshes.pushBack(mesh);
    // The box was computed without this mesh, so it has to be worked out again.
    _aabbDirty = true;
}

void Sprite3D::applyTransform(Node* node, const Mat4& transform) {
    Vec3 position;
    Vec3 scale;
    Quaternion rotation;
    transform.decompose(&scale, &rotation, &position);
    node->setPosition3D(position);
    node->setRotationQuat(rotation);
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    node->setScaleZ(scale.z);
}

// Each part takes one of two ways: skinned parts and those of a single node become meshes of this
// sprite, the others become child sprites under root. A record without parts becomes a plain node
// that carries the transform for its children.
void Sprite3D::createNode(NodeData* nodeData, Node* root, const MaterialDatas& materialDatas,
                          bool singleSprite) {
    Node* node = nullptr;
    for (const std::unique_ptr<ModelData>& part : nodeData->modelParts) {
        if (!part)
            continue;
        if (!part->boneNames.empty() || singleSprite) {
            if (singleSprite && root)
                root->setName(nodeData->id);
            // A part whose mesh part id names no index data is left out.
            Mesh* mesh = Mesh::create(nodeData->id, getMeshIndexData(part->meshPartId), nullptr);
            if (!mesh->getMeshIndexData())
                continue;
            // So is a skinned part naming a bone the skeleton lacks: its vertices would be
            // posed by the wrong bones, or by none.
            if (const std::string* missing = boneMissingFrom(_skeleton.get(), *part)) {
                log("Sprite3D: %s: the part \"%s\" of \"%s\" names the bone \"%s\", which its skeleton "
                    "lacks; the part is left out",
                    _modelFile.c_str(), part->meshPartId.c_str(), nodeData->id.c_str(), missing->c_str());
                continue;
            }
            _meshes.pushBack(mesh);
            // The skin needs the skeleton's bones, which is why the skeleton is made before any
            // node. The check above has already made sure that every bone named here exists.
            if (_skeleton && !part->boneNames.empty())
                mesh->setSkin(MeshSkin::create(_skeleton.get(), part->boneNames, part->inverseBindPoses));
            // Captures the sprite without retaining it, so whatever drops the mesh from the sprite
            // must clear this callback first.
            mesh->setVisibleChangedCallback([this] { _aabbDirty = true; });
            _aabbDirty = true;

            // An empty id falls back to the first material. An id that matches no material sets no
            // texture here, and the part is still drawn as a mesh of the sprite.
            if (part->materialId.empty() && !materialDatas.materials.empty()) {
                setFirstMaterialTexture(mesh, materialDatas);
            } else if (const MaterialData* material = materialDatas.getMaterialData(part->materialId)) {
                if (const TextureData* entry = diffuseOf(*material)) {
                    // The skinned-model layer binds these effect textures itself.
                    if (entry->fileName.size() >= 19 &&
                        entry->fileName.find(kEffectModelFolder) != std::string::npos)
                        mesh->setTexture(std::string());
                    else
                        mesh->setTexture(entry->fileName);
                    // Read back from the mesh because setTexture was given a path, not a texture.
                    // The default texture is left with its own sampling parameters.
                    Texture2D* texture = mesh->getTexture();
                    if (texture && !texture->isDefaultTexture())
                        setLinearSampling(texture, *entry);
                }
            }
            // The mesh belongs to the sprite itself, so the record's transform goes there too and
            // replaces the position, rotation and scale the sprite had.
            applyTransform(this, nodeData->transform);
            node = this;
        } else {
            Sprite3D* sprite = createSprite3DNode(nodeData, part.get(), materialDatas);
            if (sprite && root)
                root->addChild(sprite);
            node = sprite;
        }
    }
    if (nodeData->modelParts.empty()) {
        node = Node::create();
        if (node) {
            node->setName(nodeData->id);
            applyTransform(node, nodeData->transform);
            if (root)
                root->addChild(node);
        }
    }
    // An only child counts as single too, so its parts become meshes of this sprite while its name
    // goes to the node made above. For example, a plain node with one child leads to one more own
    // mesh; with two children without bones it gets two child sprites.
    const bool singleChild = nodeData->children.size() == 1;
    for (const std::unique_ptr<NodeData>& child : nodeData->children)
        if (child)
            createNode(child.get(), node, materialDatas, singleChild);
}

Sprite3D* Sprite3D::createSprite3DNode(NodeData* nodeData, ModelData* modelData,
                                       const MaterialDatas& materialDatas) {
    // The lookup uses this sprite's vertex data, not the new sprite's, whose list is still empty
    // until addMesh copies the reference over.
    MeshIndexData* indexData = getMeshIndexData(modelData->meshPartId);
    if (!indexData)
        return nullptr;
    auto* sprite = new Sprite3D();
    sprite->setName(nodeData->id);
    Mesh* mesh = Mesh::create(nodeData->id, indexData, nullptr);
    if (modelData->materialId.empty() && !materialDatas.materials.empty()) {
        setFirstMaterialTexture(mesh, materialDatas);
    } else if (const MaterialData* material = materialDatas.getMaterialData(modelData->materialId)) {
        if (const TextureData* entry = diffuseOf(*material)) {
            mesh->setTexture(entry->fileName);
            if (Texture2D* texture = mesh->getTexture())
                setLinearSampling(texture, *entry);
        }
        // Decided by the presence of a TRANSPARENCY entry, whether or not the material has a
        // DIFFUSE one. The fallback to the first material does not reach this line.
        mesh->setTransparent(hasTransparency(*material));
    }
    applyTransform(sprite, nodeData->transform);
    sprite->addMesh(mesh);
    sprite->autorelease();
    // Needs the mesh to be added already, since programs are given to the meshes the sprite holds.
    sprite->genMaterial(false);
    return sprite;
}

// Hangs models on bones: a part is built only when its record's id names a bone. Two parts of one
// record share a single attach node, because the second request finds the first one's. Children
// are visited even when the record itself has no parts or no bone.
void Sprite3D::createAttachSprite3DNode(NodeData* nodeData, const MaterialDatas& materialDatas) {
    for (const std::unique_ptr<ModelData>& part : nodeData->modelParts) {
        if (!part)
            continue;
        if (AttachNode* attach = getAttachNode(nodeData->id))
            if (Sprite3D* sprite = createSprite3DNode(nodeData, part.get(), materialDatas))
                attach->addChild(sprite);
    }
    for (const std::unique_ptr<NodeData>& child : nodeData->children)
        if (child)
            createAttachSprite3DNode(child.get(), materialDatas);
}

AttachNode* Sprite3D::getAttachNode(const std::string& boneName) {
    const auto found = _attachments.find(boneName);
    if (found != _attachments.end())
        return found->second;
    Bone3D* bone = _skeleton ? _skeleton->getBoneByName(boneName) : nullptr;
    if (!bone)
        return nullptr;
    AttachNode* attach = AttachNode::create(bone);
    // Recorded only once it is a child: the record does not retain it.
    if (!tryAddChild(attach))
        return nullptr;
    // A plain pointer, valid because the child list keeps the node alive and onChildDetached
    // erases the entry when the node leaves.
    _attachments[boneName] = attach;
    return attach;
}

void Sprite3D::removeAttachNode(const std::string& boneName) {
    const auto found = _attachments.find(boneName);
    if (found == _attachments.end())
        return;
    AttachNode* attach = found->second;
    // Erased before the child is removed: onChildDetached searches the same map, and an entry it
    // erased would leave this iterator invalid.
    _attachments.erase(found);
    removeChild(attach, true);
}

void Sprite3D::removeAllAttachNode() {
    // Held: the exit callbacks of one may remove another.
    Vector<AttachNode*> attached;
    for (const auto& entry : _attachments)
        attached.pushBack(entry.second);
    // Emptied before the first removal, so onChildDetached finds nothing to erase and a request
    // made by an exit callback cannot return a node about to be removed.
    _attachments.clear();
    for (AttachNode* attach : attached)
        removeChild(attach, true);
}

void Sprite3D::onChildDetached(Node* child) {
    Node::onChildDetached(child);
    for (auto entry = _attachments.begin(); entry != _attachments.end(); ++entry) {
        if (entry->second == child) {
            // Erasing invalidates the iterator, so the loop must end here. One match is enough,
            // since getAttachNode records each node it makes under one bone name.
            _attachments.erase(entry);
            return;
        }
    }
}

} // namespace gx
