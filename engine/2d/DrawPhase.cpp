#include "2d/DrawPhase.h"

#include "base/Ref.h"

namespace gx {

int DrawPhase::s_depth = 0;

void DrawPhase::keep(Ref* object) {
    if (s_depth > 0 && object) {
        object->retain();
        object->autorelease();
    }
}

} // namespace gx
