#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "renderer/CustomCommand.h"

namespace gx {

// A node whose drawing is a script function: at render time its command calls the node's
// draw handler (type 20) with the node's transform (16 numbers, column by column) and the
// visit flags. GL state the function changes is not trusted afterwards: the engine's state
// cache and the state it relies on are reset when the function returns.
class GLNode : public Node {
public:
    // A plain node with its command; autoreleased.
    static GLNode* create();

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    GLNode() = default;

    void onDraw(const Mat4& transform, std::uint32_t flags);

    CustomCommand _customCommand;
};

} // namespace gx
