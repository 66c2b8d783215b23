#pragma once

#include <string>
#include <unordered_map>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Value.h"

namespace gx {

class Animation;

// The registry of named frame animations, filled one by one or from animation
// property lists (formats 1 and 2) whose frames come from the sprite-frame cache.
class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    GX_SCRIPT_SAFE("does nothing") bool init() { return true; }

    // Replaces any animation of that name.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    Animation* getAnimation(const std::string& name) const;

    // plist is the file the dictionary came from: sprite sheets are named relative to it.
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);
    void addAnimationsWithFile(const std::string& plist);

private:
    void parseVersion1(const ValueMap& animations);
    void parseVersion2(const ValueMap& animations);

    std::unordered_map<std::string, RefPtr<Animation>> _animations;
};

} // namespace gx
