/*
 * Turns a model file's keyframes into curves per bone and shares the result through a cache.
 * create looks in Animation3DCache first; on a miss initWithFile loads the bundle, init builds the
 * curves, and the animation is then added to the cache. Translation, rotation and scale are
 * separate channels, and one without usable keys gets no curve. The animation holds a reference on
 * its curves until it is destroyed.
 */
#include "3d/Animation3D.h"

#include <memory>
#include <type_traits>
#include <vector>

#include "3d/Animation3DCache.h"
#include "3d/Animation3DData.h"
#include "3d/Bundle3D.h"
#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/MissingFile.h"

namespace gx {

namespace {

// Equal neighbours pass: 0, 0.5, 0.5, 1 is accepted and 0, 1, 0.5 is not. Negating <= instead of
// testing > makes a NaN time fail too. An empty list passes.
template <class Key> bool ascending(const std::vector<Key>& keys) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (!(keys[i - 1].time <= keys[i].time))
            return false;
    // A single NaN time passes the pairwise test only when it stands alone.
    return keys.empty() || keys[0].time == keys[0].time;
}

// Lets a unique_ptr give the bundle back through destroyBundle on each way out of initWithFile.
struct BundleCloser {
    void operator()(Bundle3D* bundle) const { Bundle3D::destroyBundle(bundle); }
};

} // namespace

Animation3D* Animation3D::create(const std::string& fileName, const std::string& animationName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullPath.empty())
        MissingFile::note(fileName, "animation", "Animation3D");
    // Callers asking for the same file and animation get the same object, so a change to it
    // reaches them all.
    if (Animation3D* cached =
            Animation3DCache::getInstance()->getAnimation(cacheKey(fullPath, animationName)))
        return cached;
    auto* animation = new Animation3D();
    if (!animation->initWithFile(fileName, animationName)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

Animation3D::Animation3D() = default;

Animation3D::~Animation3D() {
    for (auto& entry : _boneCurves) {
        // The curves are reference counted and get release, while the BoneCurves struct comes from
        // a plain new in init and gets delete.
        BoneCurves* curves = entry.second;
        if (curves->translation)
            curves->translation->release();
        if (curves->rotation)
            curves->rotation->release();
        if (curves->scale)
            curves->scale->release();
        delete curves;
    }
}

std::string Animation3D::cacheKey(const std::string& fullPath, const std::string& animationName) {
    return fullPath + "#" + animationName;
}

bool Animation3D::initWithFile(const std::string& fileName, const std::string& animationName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullPath.empty()) {
        log("Animation3D: %s: file not found", fileName.c_str());
        return false;
    }
    std::unique_ptr<Bundle3D, BundleCloser> bundle(Bundle3D::createBundle());
    if (!bundle->load(fullPath)) {
        log("Animation3D: %s: cannot read the model file", fullPath.c_str());
        return false;
    }
    Animation3DData data;
    if (!bundle->loadAnimationData(animationName, &data)) {
        log("Animation3D: %s: no animation \"%s\"", fullPath.c_str(), animationName.c_str());
        return false;
    }
    // Set before init, whose log messages name this path.
    _sourcePath = fullPath;
    init(data);
    // The key uses the resolved path, so different names for one file share an entry. Failed loads
    // return earlier and are not cached.
    Animation3DCache::getInstance()->addAnimation(cacheKey(fullPath, animationName), this);
    return true;
}

bool Animation3D::init(const Animation3DData& data) {
    _duration = data.totalTime;
    auto curvesOf = [this](const std::string& bone) {
        // Looking up a new bone inserts a null pointer, and the reference lets the new struct be
        // stored in the map itself.
        BoneCurves*& curves = _boneCurves[bone];
        if (!curves)
            curves = new BoneCurves();
        return curves;
    };
    auto refused = [this](const std::string& bone, const char* channel) {
        log("Animation3D: %s: bone %s: %s key times do not ascend; channel left out",
            _sourcePath.empty() ? "(animation data)" : _sourcePath.c_str(), bone.c_str(), channel);
    };
    std::vector<float> times;
    std::vector<float> values;
    // One channel's keys of every bone into that channel's curves; `curveOf` picks the
    // curve slot of a bone, `pushKey` appends one key's components to `values`.
    auto readChannel = [&](const auto& keysByBone, const char* channel, auto curveOf, auto pushKey) {
        for (const auto& entry : keysByBone) {
            // Fetched before the checks, so a bone whose keys are empty or refused still gets an
            // entry. Users of getBoneCurveByName must therefore expect null curves inside a result
            // that is not null.
            BoneCurves* curves = curvesOf(entry.first);
            if (entry.second.empty())
                continue;
            if (!ascending(entry.second)) {
                refused(entry.first, channel);
                continue;
            }
            // The two buffers serve every bone and channel, so they are emptied first. Two
            // translation keys fill 2 times and 6 values, two rotation keys 2 times and 8 values.
            times.clear();
            values.clear();
            for (const auto& key : entry.second) {
                times.push_back(key.time);
                pushKey(key.key);
            }
            // A reference to the bone's slot, so the assignment below lands in BoneCurves. A curve
            // already there, from an earlier init, is released before it is replaced.
            auto*& curve = curveOf(*curves);
            using Curve = std::remove_pointer_t<std::remove_reference_t<decltype(curve)>>;
            if (curve)
                curve->release();
            curve = Curve::createUnpooled(times.data(), values.data(), static_cast<int>(times.size()));
        }
    };
    auto pushVector = [&values](const Vec3& v) { values.insert(values.end(), {v.x, v.y, v.z}); };
    readChannel(
        data.translationKeys, "translation", [](BoneCurves & c) -> auto*& { return c.translation; },
        pushVector);
    readChannel(
        data.rotationKeys, "rotation", [](BoneCurves & c) -> auto*& { return c.rotation; },
        [&values](const Quaternion& q) {
            values.insert(values.end(), {q.x, q.y, q.z, q.w});
        });
    readChannel(
        data.scaleKeys, "scale", [](BoneCurves & c) -> auto*& { return c.scale; }, pushVector);
    return true;
}

// Returns null for a bone the animation does not name. The result still belongs to the animation
// and must not be deleted.
Animation3D::BoneCurves* Animation3D::getBoneCurveByName(const std::string& name) const {
    auto found = _boneCurves.find(name);
    return found == _boneCurves.end() ? nullptr : found->second;
}

} // namespace gx
