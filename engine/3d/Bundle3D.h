#pragma once

#include <memory>
#include <string>
#include <vector>

#include "3d/BundleReader.h"
#include "base/Data.h"
#include "math/AABB.h"
#include "math/Vec3.h"

namespace gx {

struct Animation3DData;
struct MaterialDatas;
struct MeshData;
struct MeshDatas;
struct NodeData;
struct NodeDatas;
struct SkinData;
class JsonModelDocument;

// Reads one 3D model file at a time into the model records: binary files (".c3b" and any
// extension but ".c3t") and JSON files (".c3t") through `load` and the read operations;
// OBJ files through the static `loadObjFile`. Every read works on the file that the last
// successful `load` left, and a binary read seeks its own section first, so their order
// does not matter. One thread at a time per reader.
//
// Bundle3D.cpp holds the life cycle, the dispatch by kind and version, the name tables,
// the nodes built from a skin and the triangle list; Bundle3DBinary.cpp, Bundle3DJson.cpp
// and Bundle3DObj.cpp the three formats.
class Bundle3D {
public:
    // A section of a binary file, located by type and id.
    struct Reference {
        std::string id;
        unsigned int type = 0;
        unsigned int offset = 0; // from the start of the file
    };

    static Bundle3D* createBundle();
    static void destroyBundle(Bundle3D* bundle);

    // Reads an OBJ file into the three lists (reset first): one mesh and one node per
    // shape, one material per OBJ material. The material folder defaults to the file's.
    static bool loadObjFile(MeshDatas& meshDatas, MaterialDatas& materialDatas, NodeDatas& nodeDatas,
                            const std::string& fullPath, const char* materialFolder = nullptr);
    // The positions of every index of every part of every mesh of a model file: three
    // points a triangle. Empty when the file cannot be read.
    static std::vector<Vec3> getTrianglesList(const std::string& path);
    // The box of the positions (first three floats) of the indexed vertices.
    static AABB boxOfIndexedVertices(const std::vector<float>& vertices, long vertexSizeInBytes,
                                     const std::vector<unsigned short>& indices);

    Bundle3D();
    virtual ~Bundle3D();

    // Frees the loaded file; afterwards nothing counts as loaded. The version stays.
    virtual void clear();
    // Loads a model file; the loaded path again answers true without reading.
    virtual bool load(const std::string& path);
    // Resets the record, then reads the skin; the id is not used.
    virtual bool loadSkinData(const std::string& id, SkinData* skinData);
    // Resets the record, then reads the animation with that id (empty: the first one).
    virtual bool loadAnimationData(const std::string& id, Animation3DData* animationData);
    // Resets the list, then appends the file's meshes.
    virtual bool loadMeshDatas(MeshDatas& meshDatas);
    // Appends the file's node trees (the lists are not reset); true in every case.
    virtual bool loadNodes(NodeDatas& nodeDatas);
    // Empties the list, then appends the file's materials.
    virtual bool loadMaterials(MaterialDatas& materialDatas);

    // The folder that texture names are joined to: the path up to its last "/".
    void setModelRelativePath(const std::string& path);
    // The first section of that type with that id (any id when empty), with the binary
    // reader moved to it; null when none or nothing is loaded.
    Reference* findReference(unsigned int type, const std::string& id);

protected:
    bool loadBinary(const std::string& path);
    bool loadJson(const std::string& path);

    bool loadMeshDatasBinary(MeshDatas& meshDatas);
    bool loadMeshDatasBinarySingle(MeshDatas& meshDatas);
    bool loadMaterialsBinary(MaterialDatas& materialDatas);
    bool loadMaterialsBinarySingle(MaterialDatas& materialDatas);
    bool loadMaterialsBinaryList(MaterialDatas& materialDatas);
    bool loadSkinDataBinary(SkinData* skinData);
    bool loadNodesBinary(NodeDatas& nodeDatas);
    bool loadAnimationDataBinary(const std::string& id, Animation3DData* animationData);

    bool loadMeshDatasJson(MeshDatas& meshDatas);
    bool loadMeshDatasJsonSingle(MeshDatas& meshDatas);
    bool loadMaterialsJson(MaterialDatas& materialDatas);
    bool loadMaterialsJsonBase(MaterialDatas& materialDatas);
    bool loadMaterialsJsonNames(MaterialDatas& materialDatas);
    bool loadSkinDataJson(SkinData* skinData);
    bool loadNodesJson(NodeDatas& nodeDatas);
    bool loadAnimationDataJson(const std::string& id, Animation3DData* animationData);

    // Versions "0.1", "0.2" and "1.2" keep no node section: the nodes come from the skin.
    bool loadNodesFromSkin(NodeDatas& nodeDatas);
    bool isVersionUpTo06() const;

    std::string _modelPath; // the model folder
    std::string _path;      // the loaded file, empty when none
    std::string _version;
    std::unique_ptr<JsonModelDocument> _json;
    Data _binaryBuffer;
    BundleReader _binaryReader;
    std::vector<Reference> _references;
    bool _isBinary = false;
};

} // namespace gx
