#pragma once

#include <string>
#include <unordered_map>

#include "3d/AnimationCurve.h"
#include "base/Ref.h"

namespace gx {

struct Animation3DData;

// A skeletal animation: per bone, a translation, rotation and scale curve (each may be
// absent) over key times that are fractions of the duration.
class Animation3D : public Ref {
public:
    // One bone's curves; each present curve is held by one reference of this set.
    struct BoneCurves {
        AnimationCurve<3>* translation = nullptr;
        AnimationCurve<4>* rotation = nullptr;
        AnimationCurve<3>* scale = nullptr;
    };

    // The cached animation of that file and name (empty: the file's first one), loading
    // and caching it on first use; null, logged, when it cannot be loaded.
    static Animation3D* create(const std::string& fileName, const std::string& animationName = "");

    // Empty: no curves, duration 0.
    Animation3D();
    ~Animation3D() override;

    bool initWithFile(const std::string& fileName, const std::string& animationName);
    // Builds the curves and takes the duration. Touches no autorelease pool, so it may run
    // on a worker thread. A channel whose key times do not ascend is left absent (logged).
    bool init(const Animation3DData& data);

    float getDuration() const { return _duration; }
    BoneCurves* getBoneCurveByName(const std::string& name) const;
    const std::unordered_map<std::string, BoneCurves*>& getBoneCurves() const { return _boneCurves; }

private:
    static std::string cacheKey(const std::string& fullPath, const std::string& animationName);

    std::unordered_map<std::string, BoneCurves*> _boneCurves;
    float _duration = 0.0f;
    // Named in the log line of a refused curve.
    std::string _sourcePath;
};

} // namespace gx
