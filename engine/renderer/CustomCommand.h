#pragma once

#include <cstdint>
#include <functional>

#include "renderer/RenderCommand.h"

namespace gx {

// Runs a stored function at its place in the queue; the renderer draws what was batched
// before it first. Whoever draws in func counts its own statistics.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() { _type = Type::CUSTOM_COMMAND; }

    void init(float globalOrder) { _globalOrder = globalOrder; }
    void init(float globalOrder, const Mat4& modelViewTransform, std::uint32_t flags) {
        RenderCommand::init(globalOrder, modelViewTransform, flags);
    }

    // Nothing without a function.
    void execute() const {
        if (func)
            func();
    }

    std::function<void()> func;
};

} // namespace gx
