#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/RefPtr.h"
#include "base/Vector.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshVertexData.h"

namespace gx {

struct MaterialDatas;
struct NodeDatas;

// The records and GPU vertex data of every model path loaded once, so that later sprites
// of the same model are built without reading the file. Keyed by the path exactly as
// passed to loading. Main thread only.
class Sprite3DCache {
public:
    struct Sprite3DData {
        Sprite3DData();
        ~Sprite3DData();
        Vector<MeshVertexData*> meshVertexDatas;
        // One per mesh of the sprite that was cached, in mesh order; null for a mesh that
        // got no program.
        std::vector<RefPtr<GLProgramState>> glProgramStates;
        std::unique_ptr<NodeDatas> nodedatas;
        std::unique_ptr<MaterialDatas> materialdatas;
    };

    static Sprite3DCache* getInstance();
    static void destroyInstance();

    // Null when the path is not cached.
    Sprite3DData* getSpriteData(const std::string& key) const;
    // False, storing nothing, when the path is already cached.
    bool addSprite3DData(const std::string& key, std::unique_ptr<Sprite3DData> data);
    void removeSprite3DData(const std::string& key);
    void removeAllSprite3DData();

private:
    Sprite3DCache();
    ~Sprite3DCache();

    std::unordered_map<std::string, std::unique_ptr<Sprite3DData>> _spriteDatas;
};

} // namespace gx
