// Baking, frame choice and the blend table of SkinAnimation3D.

#include "game/skin/SkinAnimation3D.h"

#include "3d/Bone3D.h"
#include "3d/Skeleton3D.h"
#include "base/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// createClipData sizes a record with this rate, and bakeFrames and getFrameMatrices turn time into
// a frame position with it, so all three have to use the same value.
constexpr float kBakedFramesPerSecond = 30.0f;
// A frame position this close to a baked frame takes that frame as it is.
constexpr float kSnapWithoutInterpolation = 0.16f;
constexpr float kSnapWithInterpolation = 0.15f;

gx::Mat4* blendTable() {
    // Identity matrices at first; blends never write elements 3, 7 and 11.
    static gx::Mat4 table[SKIN_MAX_SKELETON];
    return table;
}

// The range is tested on the double, before the cast, because converting a value that does not fit
// an int is undefined. With frameCount 15, -1 gives 0 and 20 gives 15.
int clampedFrame(double frame, int frameCount) {
    if (!(frame >= 0.0)) // also NaN
        return 0;
    return frame >= static_cast<double>(frameCount) ? frameCount : static_cast<int>(frame);
}

} // namespace

void blendMatrices(gx::Mat4& out, const gx::Mat4& a, const gx::Mat4& b, float weightA, float weightB) {
    // All sixteen in one straight loop (which vectorises), then the kept ones put back.
    const float kept3 = out.m[3];
    const float kept7 = out.m[7];
    const float kept11 = out.m[11];
    for (int i = 0; i < 16; ++i)
        out.m[i] = weightA * a.m[i] + weightB * b.m[i];
    out.m[3] = kept3;
    out.m[7] = kept7;
    out.m[11] = kept11;
    out.m[15] = 1.0f;
}

const gx::Mat4* blendFramesIntoTable(const gx::Mat4* a, const gx::Mat4* b, int count, float weightA,
                                     float weightB) {
    gx::Mat4* table = blendTable();
    count = std::min(count, SKIN_MAX_SKELETON);
    for (int i = 0; i < count; ++i)
        blendMatrices(table[i], a[i], b[i], weightA, weightB);
    return table;
}

std::unique_ptr<SkinClipData> SkinAnimation3D::createClipData(gx::Skeleton3D* skeleton) const {
    if (skeleton == nullptr || skeleton->getBoneCount() >= SKIN_MAX_SKELETON)
        return nullptr;
    auto record = std::make_unique<SkinClipData>();
    // Rounded up so the end of the clip is covered: 0.51 s is 15.3 frames, giving 16 as the last
    // index and seventeen frames in all.
    record->frameCount = static_cast<int>(std::ceil(getDuration() * kBakedFramesPerSecond));
    record->boneCount = static_cast<int>(skeleton->getBoneCount());
    return record;
}

const SkinClipData* SkinAnimation3D::getClipData(const std::string& folder) const {
    const auto it = _clips.find(folder);
    return it == _clips.end() ? nullptr : it->second.get();
}

// Call this before getFrameMatrices with the same folder and time, since that method only reads.
// The first call for a folder makes its record; later ones extend it as far as the time needs.
void SkinAnimation3D::bakeFrames(const std::string& folder, gx::Skeleton3D* skeleton, float t) {
    if (skeleton == nullptr)
        return;
    auto it = _clips.find(folder);
    if (it == _clips.end()) {
        std::unique_ptr<SkinClipData> record = createClipData(skeleton);
        if (!record) {
            // The clip action samples the curves for this model instead.
            if (_refusedFolders.insert(folder).second)
                gx::log("SkinAnimation3D: %s: %zd bones, a clip bakes fewer than %d", folder.c_str(),
                        skeleton->getBoneCount(), SKIN_MAX_SKELETON);
            return;
        }
        it = _clips.emplace(folder, std::move(record)).first;
    }
    SkinClipData& record = *it->second;
    // bakedFrame starts at -1, so a clip of zero length still gets its single frame before this
    // test holds.
    if (record.bakedFrame == record.frameCount)
        return;
    const float position = getDuration() * t * kBakedFramesPerSecond;
    // Rounds to the nearest frame and bakes one further, which covers both neighbours a blend may
    // need. At position 15.4 the nearest is 15 and the target 16; at 15.6 they are 16 and 17.
    const int frame = clampedFrame(std::floor(static_cast<double>(position) + 0.5), record.frameCount);
    bakeUpTo(record, skeleton, frame < record.frameCount ? frame + 1 : record.frameCount);
}

// Continues after the last baked frame and appends up to target, so frames are stored in order
// without gaps. It poses the given skeleton to do so and leaves it in the last pose baked.
void SkinAnimation3D::bakeUpTo(SkinClipData& record, gx::Skeleton3D* skeleton, int target) {
    // Bones may have come and gone since the record was made: bake only what it holds.
    if (skeleton->getBoneCount() != record.boneCount)
        return;
    // Bones are looked up by name once for the whole run of frames; curves for bones this skeleton
    // lacks are left out.
    std::vector<std::pair<gx::Bone3D*, const BoneCurves*>> mapped;
    for (const auto& entry : getBoneCurves()) {
        if (gx::Bone3D* bone = skeleton->getBoneByName(entry.first))
            mapped.emplace_back(bone, entry.second);
    }
    // Starts from the rest pose, so bones without curves do not carry an earlier pose into the
    // baked frames.
    for (int root = static_cast<int>(skeleton->getRootCount()) - 1; root >= 0; --root)
        skeleton->getRootBone(root)->restoreRestPose();

    float translation[3];
    float rotation[4];
    float scale[3];
    while (record.bakedFrame < target) {
        ++record.bakedFrame;
        // Curves take normalised time: frame 5 of 15 is sampled at one third. A frameCount of 0
        // would divide by zero, so its only frame is sampled at 0.
        const float time = record.frameCount == 0
                               ? 0.0f
                               : (1.0f / static_cast<float>(record.frameCount)) * record.bakedFrame;
        for (const auto& entry : mapped) {
            const BoneCurves* curves = entry.second;
            if (curves->translation)
                curves->translation->evaluate(time, translation, gx::CurveEvaluation::LINEAR);
            if (curves->rotation)
                curves->rotation->evaluate(time, rotation, gx::CurveEvaluation::QUATERNION_SLERP);
            if (curves->scale)
                curves->scale->evaluate(time, scale, gx::CurveEvaluation::LINEAR);
            // The three buffers are shared by all bones. Null for a channel without a curve keeps
            // the previous bone's values from being passed on.
            entry.first->setAnimationValue(curves->translation ? translation : nullptr,
                                           curves->rotation ? rotation : nullptr,
                                           curves->scale ? scale : nullptr, this, 1.0f);
        }
        // World matrices are read only after this update, once every mapped bone has its values
        // for the frame.
        skeleton->updateBoneMatrix();
        for (int bone = 0; bone < record.boneCount; ++bone)
            record.matrices.push_back(skeleton->getBoneByIndex(bone)->getWorldMat());
    }
}

// Takes a single baked frame when the position is close to one, otherwise blends its two
// neighbours. Turning interpolation off only widens the snap slightly: position 10.4 is blended
// either way.
const gx::Mat4* SkinAnimation3D::getFrameMatrices(const std::string& folder, bool interpolate, float t) {
    const auto it = _clips.find(folder);
    if (it == _clips.end())
        return nullptr;
    const SkinClipData& record = *it->second;
    auto frameAt = [&record](int frame) -> const gx::Mat4* {
        if (frame > record.bakedFrame)
            return nullptr;
        // With 40 bones, frame 3 starts at matrix 120. Baking more frames may move the vector's
        // storage, so the pointer should not be kept across a bake.
        return record.matrices.data() + static_cast<size_t>(frame) * static_cast<size_t>(record.boneCount);
    };
    const float position = getDuration() * t * kBakedFramesPerSecond;
    const double nearest = std::floor(static_cast<double>(position) + 0.5);
    if (!interpolate && std::fabs(position - nearest) <= kSnapWithoutInterpolation)
        return frameAt(clampedFrame(nearest, record.frameCount));
    const float below = std::floor(position);
    const float above = std::ceil(position);
    if (position - below < kSnapWithInterpolation)
        return frameAt(clampedFrame(below, record.frameCount));
    if (above - position < kSnapWithInterpolation)
        return frameAt(clampedFrame(above, record.frameCount));
    const gx::Mat4* first = frameAt(clampedFrame(below, record.frameCount));
    const gx::Mat4* second = frameAt(clampedFrame(above, record.frameCount));
    if (first == nullptr || second == nullptr)
        return nullptr;
    // Each weight is the distance to the other frame, so the nearer frame counts more: at 10.4,
    // frame 10 gets 0.6 and frame 11 gets 0.4.
    return blendFramesIntoTable(first, second, record.boneCount, above - position, position - below);
}
