#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "3d/Animation3D.h"
#include "math/Mat4.h"
#include "scheduler/ScheduledWork.h"

namespace gx {
class Skeleton3D;
} // namespace gx

// A clip serves skeletons of fewer bones than this; the blend table has this many entries.
constexpr int SKIN_MAX_SKELETON = 130;

// The baked frames of one clip for one model's skeleton: frame f holds the bones' world
// matrices (before the inverse bind pose) at f x boneCount .. f x boneCount + boneCount - 1.
struct SkinClipData {
    std::vector<gx::Mat4> matrices; // frames 0 .. bakedFrame, grown as they are baked
    int bakedFrame = -1;
    int frameCount = 0; // the last frame's index: ceil(duration x 30)
    int boneCount = 0;
};

// One skeletal clip of a skinned character, stored in its own model file (plain or packed)
// next to the model. Rather than sampling curves every frame, it bakes them once per model
// folder into bone world matrices at 30 frames a second, lazily as playback reaches them.
// Clips are shared through a process-wide cache keyed by (model folder, clip name) or
// (clip file, ""). Main thread, except loadAsync's loading.
//
// SkinAnimation3D.cpp holds the loading and the cache; SkinAnimation3DFrames.cpp the baking,
// frame choice and blending.
class SkinAnimation3D : public gx::Animation3D {
public:
    // Outer key a file or folder path, inner key a clip name; each clip retained once.
    using AnimationCache = std::unordered_map<std::string, std::unordered_map<std::string, SkinAnimation3D*>>;

    // The cached clip, or one loaded from joinSkinPath(folder, name), cached and autoreleased;
    // null when it cannot be loaded (nothing cached).
    static SkinAnimation3D* create(const std::string& folder, const std::string& name);
    // The clip cached under (file, ""), or one loaded from the file, cached with keep as its
    // keepInCache. A cached clip keeps its own keepInCache.
    static SkinAnimation3D* createFromFile(const std::string& file, bool keep);
    // Worker thread: loads the clip there and queues its entry into the cache on the main
    // thread's queue (taken there when the work was queued), which alone decides whether it
    // enters (a clip cached meanwhile wins). A clip entered this way is never purged.
    static void loadAsync(const std::string& folder, const std::string& name,
                          const gx::ScheduledWork::Queue& queue);

    static AnimationCache& getAnimationCache();
    // Retains the clip into the cache; a name the file already holds keeps the cached clip
    // and the new one is not entered (logged).
    static void addAnimation(const std::string& file, const std::string& name, SkinAnimation3D* clip);
    static SkinAnimation3D* getCachedAnimation(const std::string& file, const std::string& name);
    // Releases the clips that only the cache holds and that are not kept; outer entries stay.
    static void removeUnusedAnimations(const std::string& file);
    static void removeAllUnusedAnimations();

    SkinAnimation3D() = default;
    ~SkinAnimation3D() override = default;

    bool loadClip(const std::string& folder, const std::string& name);
    // Resolves the path, reads the file's first animation and builds the curves; refuses a
    // duration that is negative, not finite or above ten minutes.
    bool loadFromFile(const std::string& path);

    // Makes sure the frames up to the one after normalised time t are baked for that folder.
    // A skeleton of SKIN_MAX_SKELETON bones or more gets no record.
    void bakeFrames(const std::string& folder, gx::Skeleton3D* skeleton, float t);
    // The boneCount matrices for that folder at time t: one baked frame, or a blend of two
    // in the blend table. Null without a record or when a frame needed is not baked yet.
    const gx::Mat4* getFrameMatrices(const std::string& folder, bool interpolate, float t);
    // A record for the skeleton (not stored); null for SKIN_MAX_SKELETON bones or more.
    std::unique_ptr<SkinClipData> createClipData(gx::Skeleton3D* skeleton) const;
    const SkinClipData* getClipData(const std::string& folder) const;

    bool isKeepInCache() const { return _keepInCache; }
    void setKeepInCache(bool keep) { _keepInCache = keep; }

private:
    void bakeUpTo(SkinClipData& record, gx::Skeleton3D* skeleton, int target);

    std::unordered_map<std::string, std::unique_ptr<SkinClipData>> _clips;
    // Folders whose skeleton was too big: logged once each.
    std::set<std::string> _refusedFolders;
    bool _keepInCache = false;
};

// Entry i of the blend table becomes blendMatrices(a[i], b[i], weightA, weightB) for i below
// count (at most SKIN_MAX_SKELETON); the table stays valid until the next blend. Main thread.
const gx::Mat4* blendFramesIntoTable(const gx::Mat4* a, const gx::Mat4* b, int count, float weightA,
                                     float weightB);
// out = weightA x a + weightB x b over the first three rows; element 15 becomes 1 and
// elements 3, 7 and 11 are left as they are.
void blendMatrices(gx::Mat4& out, const gx::Mat4& a, const gx::Mat4& b, float weightA, float weightB);
