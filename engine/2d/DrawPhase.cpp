#include "2d/DrawPhase.h"

#include "base/FrameHold.h"
#include "director/Director.h"
#include "renderer/Renderer.h"

namespace gx {

int DrawPhase::s_depth = 0;

void DrawPhase::keep(Ref* object) {
    if (!object)
        return;
    if (s_depth > 0) {
        FrameHold::keep(object);
        return;
    }
    // Between frames, commands a script's visit queued may still name it.
    Renderer* renderer = Director::exists() ? Director::getInstance()->getRenderer() : nullptr;
    if (renderer && renderer->hasQueuedCommands())
        renderer->keepUntilRendered(object);
}

} // namespace gx
