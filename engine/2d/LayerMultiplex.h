#pragma once

#include "2d/Layer.h"
#include "base/BindingAnnotations.h"

namespace gx {

// Holds several layers and shows one of them at a time as its child.
class LayerMultiplex : public Layer {
public:
    // Autoreleased, without layers.
    static LayerMultiplex* create();
    // Shows the first layer; null for an empty list.
    static LayerMultiplex* createWithArray(const Vector<Layer*>& layers);

    LayerMultiplex() = default;
    ~LayerMultiplex() override;

    bool init() override;
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithArray(const Vector<Layer*>& layers);
    std::string getDescription() const override;

    // Kept, not shown. Null, or a layer that is this node or holds it (one above it, say),
    // which would never be freed, is refused with a log line, and false.
    bool addLayer(Layer* layer);
    // Removes the shown layer (with cleanup) and shows layer n. An index past the end or an
    // emptied place logs and changes nothing.
    void switchTo(int n);
    void switchTo(int n, bool cleanup);
    // As switchTo, and the shown layer also leaves the list (its place stays empty).
    void switchToAndReleaseMe(int n);
    int getEnabledLayer() const { return static_cast<int>(_enabledLayer); }

protected:
    // Also the layers kept.
    void listHolds(std::vector<const Ref*>& holds) const override;

    bool canShow(int n, const char* operation) const;

    unsigned int _enabledLayer = 0;
    // An emptied place holds null.
    std::vector<Layer*> _layers; // retained
};

} // namespace gx
