#pragma once

#include "host/ui/Layer.h"

namespace host {

// Draws its sublayers instanceCount times, each copy transformed by one more
// instanceTransform than the one before and running its animations instanceDelay later.
class ReplicatorLayer : public Layer {
public:
    int instanceCount() const { return _instanceCount; }
    void setInstanceCount(int count);
    AffineTransform instanceTransform() const { return _instanceTransform; }
    void setInstanceTransform(AffineTransform transform);
    double instanceDelay() const { return _instanceDelay; }
    void setInstanceDelay(double delay);

    const char* className() const override { return "ReplicatorLayer"; }
    void draw(cairo_t* cr, double t) const override;

private:
    int _instanceCount = 1;
    AffineTransform _instanceTransform;
    double _instanceDelay = 0.0;
};

} // namespace host
