#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "2d/Node.h"
#include "3d/Mesh.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "renderer/BlendProtocol.h"
#include "renderer/MeshVertexData.h"

namespace gx {

class AttachNode;
class Material;
class MeshIndexData;
class Skeleton3D;
class Texture2D;
struct MaterialDatas;
struct MeshDatas;
struct ModelData;
struct NodeData;
struct NodeDatas;

// The scene node that shows one 3D model: meshes built from the model records, a
// skeleton, child sprites and plain child nodes, drawn with programs chosen from the
// meshes' vertex attributes and the running scene's lights. Models are read once and
// kept in Sprite3DCache; later sprites of the same path are built from it.
//
// The skinned-model layer replaces loadFromCache, genMaterial, createNode and
// createSprite3DNode; their order and arguments are a contract (see each).
// (Sprite3D.cpp: creation, loading and building; Sprite3DDraw.cpp: programs, drawing,
// the box and the per-mesh settings.)
class Sprite3D : public Node, public BlendProtocol {
public:
    using AsyncCallback = std::function<void(Sprite3D*, void*)>;

    // What an asynchronous load carries from the request to its completion.
    struct AsyncLoadParam {
        AsyncLoadParam();
        ~AsyncLoadParam();
        AsyncCallback afterLoadCallback;
        void* callbackParam = nullptr;
        bool result = false;
        std::string modelPath;
        std::string texturePath;
        std::unique_ptr<MeshDatas> meshDatas;
        std::unique_ptr<MaterialDatas> materialDatas;
        std::unique_ptr<NodeDatas> nodeDatas;
    };

    // Autoreleased; null when the node cannot be initialised.
    static Sprite3D* create();
    // Autoreleased, its content size the box's; null when the model cannot be loaded.
    static Sprite3D* create(const std::string& modelPath);
    // As above, then the texture (also when its path is empty).
    static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);
    // The callback receives the sprite on the main thread: at once for a cached model,
    // otherwise once the file has been read on the input/output worker. A model that
    // cannot be read gives an empty sprite.
    static void createAsync(const std::string& modelPath, const AsyncCallback& callback, void* callbackParam);
    static void createAsync(const std::string& modelPath, const std::string& texturePath,
                            const AsyncCallback& callback, void* callbackParam);

    ~Sprite3D() override;

    // (Re)builds the sprite from the path, through the cache when it holds the model.
    bool loadModel(const std::string& modelPath);
    // Reads a model file into the caller's lists by its extension (".obj", ".c3b",
    // ".c3t"); touches no sprite, so it runs on the worker for asynchronous loads.
    static bool loadFromFile(const std::string& modelPath, NodeDatas* nodeDatas, MeshDatas* meshDatas,
                             MaterialDatas* materialDatas);
    bool initFrom(const NodeDatas& nodeDatas, const MeshDatas& meshDatas, const MaterialDatas& materialDatas);
    // The first index data of that id in the vertex data list; null when none has it.
    MeshIndexData* getMeshIndexData(const std::string& indexId) const;
    void addMesh(Mesh* mesh);

    // Builds from the cache: true when the sprite now holds the model's meshes.
    virtual bool loadFromCache(const std::string& path);
    // Stores the flag and gives every mesh a program state chosen by vertex attributes.
    virtual void genMaterial(bool useLight = false);
    // Builds what one node record stands for, then recurses into its children.
    virtual void createNode(NodeData* nodeData, Node* root, const MaterialDatas& materialDatas,
                            bool singleSprite);
    // A new autoreleased sprite drawing one model part, or null.
    virtual Sprite3D* createSprite3DNode(NodeData* nodeData, ModelData* modelData,
                                         const MaterialDatas& materialDatas);
    // The attach node of the bone (made on first request); null without such a bone.
    virtual AttachNode* getAttachNode(const std::string& boneName);
    void removeAttachNode(const std::string& boneName);
    void removeAllAttachNode();

    void setTexture(const std::string& texturePath);
    void setTexture(Texture2D* texture);
    // Every mesh; clears the automatic program choice.
    void setMaterial(Material* material);
    // -1: every mesh. Another index outside the meshes changes nothing.
    void setMaterial(Material* material, int meshIndex);
    // Null outside the meshes.
    Material* getMaterial(int meshIndex) const;

    // Null outside the meshes.
    Mesh* getMeshByIndex(int index) const;
    Mesh* getMeshByName(const std::string& name) const;
    Mesh* getMesh() const;
    const Vector<Mesh*>& getMeshes() const { return _meshes; }
    ssize_t getMeshCount() const { return _meshes.size(); }
    Skeleton3D* getSkeleton() const { return _skeleton.get(); }

    // World box of the visible meshes, recomputed only after a move or a visibility change.
    const AABB& getAABB() const;
    Rect getBoundingBox() const override;

    void setCullFace(unsigned cullFace);
    void setCullFaceEnabled(bool enable);
    void setForce2DQueue(bool force2D);
    void setLightMask(unsigned mask) { _lightMask = mask; }
    unsigned getLightMask() const { return _lightMask; }
    void setForceDepthWrite(bool value) { _forceDepthWrite = value; }
    bool isForceDepthWrite() const { return _forceDepthWrite; }

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blend; }

    void setGLProgram(GLProgram* program) override;
    void setGLProgramState(GLProgramState* programState) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    Action* runAction(Action* action) override;
    bool init() override;

    // Main thread: builds the sprite from the records read on the worker and calls back.
    void completeAsyncLoad(AsyncLoadParam* param);

protected:
    Sprite3D();

    // Drops meshes, vertex data, skeleton and attach nodes before a (re)build; subclasses
    // drop what they built from the model too, so every path that reloads reaches them.
    virtual void clearModel();
    // Caches the built model under the path; the node and material records move in.
    void cacheModel(const std::string& path, std::unique_ptr<NodeDatas> nodeDatas,
                    std::unique_ptr<MaterialDatas> materialDatas);
    void createAttachSprite3DNode(NodeData* nodeData, const MaterialDatas& materialDatas);
    // The node's transform decomposed onto the node.
    static void applyTransform(Node* node, const Mat4& transform);
    // An attach node taken away by any removal route leaves the attachment map with it.
    void onChildDetached(Node* child) override;

    RefPtr<Skeleton3D> _skeleton;
    Vector<MeshVertexData*> _meshVertexDatas;
    // Children of this sprite: an entry leaves the map as its node leaves the children.
    std::unordered_map<std::string, AttachNode*> _attachments;
    BlendFunc _blend{0x0302, 0x0303}; // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    Vector<Mesh*> _meshes;
    mutable AABB _aabb;
    mutable Mat4 _nodeToWorldTransform;
    mutable bool _aabbDirty = true;
    unsigned _lightMask = 0xFFFFFFFFu;
    bool _shaderUsingLight = false;
    bool _forceDepthWrite = false;
    bool _usingAutogeneratedGLProgram = true;
    AsyncLoadParam _asyncLoadParam;
    // The file the model is being built from, for the log lines of the build.
    std::string _modelFile;
};

} // namespace gx
