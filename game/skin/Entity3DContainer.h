#pragma once

#include "2d/Node.h"

namespace gx {

// Orders its children for depth by their screen height: lower on the screen is nearer
// the viewer and drawn later.
class Entity3DContainer : public Node {
public:
    static Entity3DContainer* create();

    void sortAllChildren() override;
};

} // namespace gx
