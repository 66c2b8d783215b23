#pragma once

#include <cstdint>

#include "3d/AttachNode.h"

namespace gx {

// The attach node of a skinned character's bone: it takes its transform from the bone again
// whenever the character's animation advanced since the last visit.
class SkinAttachNode : public AttachNode {
public:
    // Autoreleased; holds the bone as the base does.
    static SkinAttachNode* create(Bone3D* bone);
    ~SkinAttachNode() override = default;

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
};

} // namespace gx
