/*
 * Loads skeletal clips and shares them through a two-level cache. The synchronous path looks in
 * the cache, loads on a miss, enters the clip and hands it back autoreleased. The worker path
 * loads first and leaves the lookup and the entry to a queued function, so the cache map needs no
 * lock. Reference counts tie this together: the cache owns one per clip, and a purge drops a clip
 * when that is the last one left.
 */
#include "game/skin/SkinAnimation3D.h"

#include "3d/Animation3DData.h"
#include "base/Log.h"
#include "game/skin/ModelBundleReader.h"
#include "game/skin/SkinPath.h"
#include "io/FileUtils.h"
#include "base/RefPtr.h"
#include "scheduler/ScheduledWork.h"
#include "io/MissingFile.h"

#include <cmath>

namespace {

// Longer clips would bake more frames than any character plays.
constexpr float kMaxClipSeconds = 600.0f;

} // namespace

SkinAnimation3D::AnimationCache& SkinAnimation3D::getAnimationCache() {
    static AnimationCache* cache = new AnimationCache(); // never destroyed
    return *cache;
}

// Both levels use find, so a miss adds no entry. The pointer comes back without a retain of its
// own.
SkinAnimation3D* SkinAnimation3D::getCachedAnimation(const std::string& file, const std::string& name) {
    const AnimationCache& cache = getAnimationCache();
    const auto outer = cache.find(file);
    if (outer == cache.end())
        return nullptr;
    const auto inner = outer->second.find(name);
    return inner == outer->second.end() ? nullptr : inner->second;
}

void SkinAnimation3D::addAnimation(const std::string& file, const std::string& name, SkinAnimation3D* clip) {
    if (clip == nullptr)
        return;
    // The subscript makes the outer entry when the file is new; purges leave it in place even once
    // it is empty.
    auto& clips = getAnimationCache()[file];
    if (clips.find(name) != clips.end()) {
        gx::log("SkinAnimation3D: %s \"%s\" is cached already; the new clip is not entered", file.c_str(),
                name.c_str());
        return;
    }
    clip->retain();
    clips.emplace(name, clip);
}

SkinAnimation3D* SkinAnimation3D::create(const std::string& folder, const std::string& name) {
    if (SkinAnimation3D* cached = getCachedAnimation(folder, name))
        return cached;
    auto* clip = new SkinAnimation3D();
    if (!clip->loadClip(folder, name)) {
        clip->release();
        return nullptr;
    }
    addAnimation(folder, name, clip);
    // Gives up the creator's reference later, which leaves the cache's as the last one if nobody
    // retained the clip; only then can a purge take it.
    clip->autorelease();
    return clip;
}

SkinAnimation3D* SkinAnimation3D::createFromFile(const std::string& file, bool keep) {
    if (SkinAnimation3D* cached = getCachedAnimation(file, ""))
        return cached;
    auto* clip = new SkinAnimation3D();
    if (!clip->loadFromFile(file)) {
        clip->release();
        return nullptr;
    }
    clip->_keepInCache = keep;
    addAnimation(file, "", clip);
    clip->autorelease();
    return clip;
}

void SkinAnimation3D::loadAsync(const std::string& folder, const std::string& name,
                                const gx::ScheduledWork::Queue& queue) {
    // The cache is the main thread's: it is not looked at here.
    auto clip = gx::RefPtr<SkinAnimation3D>::adopt(new SkinAnimation3D());
    if (!clip->loadClip(folder, name))
        return;
    // The function holds the clip: dropped unrun (a soft restart, the program's end, a script
    // that clears the queue), it lets the clip go on the main thread.
    queue.push([folder, name, clip = std::move(clip)] {
        if (getCachedAnimation(folder, name) != nullptr)
            return; // another load entered it first
        // The lookup above also guards the retain below: addAnimation would refuse a duplicate,
        // and the extra reference would then keep an uncached clip alive for good.
        addAnimation(folder, name, clip.get());
        // A reference besides the cache's, so purges never drop it.
        clip->retain();
    });
}

void SkinAnimation3D::removeUnusedAnimations(const std::string& file) {
    AnimationCache& cache = getAnimationCache();
    const auto outer = cache.find(file);
    if (outer == cache.end())
        return;
    auto& clips = outer->second;
    for (auto it = clips.begin(); it != clips.end();) {
        SkinAnimation3D* clip = it->second;
        // A count of 1 is the cache's own reference. The entry is erased before the release, so
        // the map never holds a pointer to a destroyed clip.
        if (clip->getReferenceCount() == 1 && !clip->_keepInCache) {
            it = clips.erase(it);
            clip->release();
        } else {
            ++it;
        }
    }
}

// Ranging over the map is valid because removeUnusedAnimations erases inner entries only.
void SkinAnimation3D::removeAllUnusedAnimations() {
    for (auto& entry : getAnimationCache())
        removeUnusedAnimations(entry.first);
}

bool SkinAnimation3D::loadClip(const std::string& folder, const std::string& name) {
    return loadFromFile(joinSkinPath(folder, name));
}

bool SkinAnimation3D::loadFromFile(const std::string& path) {
    const std::string fullPath = gx::FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        gx::MissingFile::note(path, "animation", "SkinAnimation3D");
        return false;
    }
    gx::Animation3DData data;
    {
        ModelBundleReader reader;
        if (!reader.load(fullPath) || !reader.loadAnimationData("", &data))
            return false;
    }
    // NaN would pass both comparisons, hence the isfinite test. At 30 baked frames a second the
    // limit keeps a clip to a last frame index of 18000.
    if (!std::isfinite(data.totalTime) || data.totalTime < 0.0f || data.totalTime > kMaxClipSeconds) {
        gx::log("SkinAnimation3D: %s: refused duration %g s", fullPath.c_str(),
                static_cast<double>(data.totalTime));
        return false;
    }
    return init(data);
}
