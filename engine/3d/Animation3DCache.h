#pragma once

#include <string>
#include <unordered_map>

namespace gx {

class Animation3D;

// Every animation loaded through Animation3D::create, keyed by full path, "#" and name;
// entries stay for the life of the process. Main thread only.
class Animation3DCache {
public:
    static Animation3DCache* getInstance();

    // Null when the key is absent.
    Animation3D* getAnimation(const std::string& key) const;
    // Stores and retains the animation; a present key keeps its animation.
    void addAnimation(const std::string& key, Animation3D* animation);

private:
    Animation3DCache() = default;

    std::unordered_map<std::string, Animation3D*> _animations;
};

} // namespace gx
