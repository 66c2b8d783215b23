/*
 * Holds a list of layers and shows one of them at a time as its child. The list has its own
 * reference to each layer, taken in addLayer and given back by the destructor or
 * switchToAndReleaseMe, so a hidden layer stays alive. _enabledLayer is the index of the current
 * place. Both ways of switching check the target with canShow, remove the current layer and then
 * add the new one. A released layer leaves a null in its place, so the other indices do not shift.
 */
#include "2d/LayerMultiplex.h"

#include <cstdio>
#include <new>

#include "base/Log.h"
#include "base/RefPtr.h"
#include "director/Director.h"

namespace gx {

LayerMultiplex* LayerMultiplex::create() {
    return createAutoreleased<LayerMultiplex>();
}

LayerMultiplex* LayerMultiplex::createWithArray(const Vector<Layer*>& layers) {
    auto* multiplex = new (std::nothrow) LayerMultiplex();
    if (multiplex && multiplex->initWithArray(layers)) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

LayerMultiplex::~LayerMultiplex() {
    // Taken out first: a layer's cleanup handler may reach this multiplex's list.
    std::vector<Layer*> layers;
    layers.swap(_layers);
    for (Layer* layer : layers) {
        if (layer) {
            // Hidden layers are not children of this node, so they are cleaned up from the list,
            // before its reference is dropped.
            layer->cleanup();
            layer->release();
        }
    }
}

bool LayerMultiplex::init() {
    if (Director::exists())
        setContentSize(Director::getInstance()->getWinSize());
    // Nothing is shown yet: addLayer only extends the list, and a layer appears once switchTo
    // picks it.
    _enabledLayer = 0;
    return true;
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& layers) {
    if (layers.empty()) {
        log("LayerMultiplex::initWithArray: no layers to show");
        return false;
    }
    if (Director::exists())
        setContentSize(Director::getInstance()->getWinSize());
    _layers.reserve(static_cast<std::size_t>(layers.size()));
    for (Layer* layer : layers)
        addLayer(layer);
    _enabledLayer = 0;
    // Checked again because addLayer may have refused every entry of a list that was not empty.
    if (_layers.empty())
        return false;
    addChild(_layers[0]);
    return true;
}

std::string LayerMultiplex::getDescription() const {
    char text[80];
    std::snprintf(text, sizeof(text), "<LayerMultiplex | Tag = %d, Layers = %d", _tag,
                  static_cast<int>(_layers.size()));
    return text;
}

bool LayerMultiplex::addLayer(Layer* layer) {
    if (!layer) {
        log("LayerMultiplex::addLayer: the layer is null");
        return false;
    }
    if (holdWouldCloseLoop(this, layer)) {
        log("LayerMultiplex::addLayer: the layer is this node or holds it; neither would be freed");
        return false;
    }
    if (!mayHoldPart(layer, "LayerMultiplex::addLayer"))
        return false;
    // Taken after all the checks, so a refused layer keeps its reference count.
    layer->retain();
    _layers.push_back(layer);
    return true;
}

// Reports the list's own references, hidden layers included, on top of those the base class
// reports. It has to match what addLayer retains.
void LayerMultiplex::listHolds(std::vector<const Ref*>& holds) const {
    Layer::listHolds(holds);
    for (Layer* layer : _layers)
        if (layer)
            holds.push_back(layer);
}

// With three layers, 0 to 2 pass unless that place has been emptied. The operation name is used
// only in the log.
bool LayerMultiplex::canShow(int n, const char* operation) const {
    if (n < 0 || static_cast<std::size_t>(n) >= _layers.size()) {
        log("LayerMultiplex::%s: no layer %d among %d", operation, n, static_cast<int>(_layers.size()));
        return false;
    }
    if (_layers[static_cast<std::size_t>(n)] == nullptr) {
        log("LayerMultiplex::%s: layer %d was released", operation, n);
        return false;
    }
    return true;
}

void LayerMultiplex::switchTo(int n) {
    switchTo(n, true);
}

void LayerMultiplex::switchTo(int n, bool cleanup) {
    // Checked before anything is removed, so a refused switch leaves the current layer showing.
    if (!canShow(n, "switchTo"))
        return;
    // The current place can be null after switchToAndReleaseMe was given its own index.
    if (_enabledLayer < _layers.size() && _layers[_enabledLayer])
        removeChild(_layers[_enabledLayer], cleanup);
    _enabledLayer = static_cast<unsigned int>(n);
    addChild(_layers[_enabledLayer]);
}

// With layers A, B, C and B showing, switching to 2 leaves A, null, C; a later switchTo(1) is then
// refused.
void LayerMultiplex::switchToAndReleaseMe(int n) {
    if (!canShow(n, "switchToAndReleaseMe"))
        return;
    if (_enabledLayer < _layers.size() && _layers[_enabledLayer]) {
        // Out of its place, with the list's reference, before its exit handlers run: one that
        // switches again finds it gone rather than releasing it a second time.
        const RefPtr<Layer> shown = RefPtr<Layer>::adopt(_layers[_enabledLayer]);
        _layers[_enabledLayer] = nullptr;
        removeChild(shown.get(), true);
    }
    _enabledLayer = static_cast<unsigned int>(n);
    // Switching to the place just emptied leaves nothing to show.
    if (_layers[_enabledLayer] == nullptr) {
        log("LayerMultiplex::switchToAndReleaseMe: layer %d was released", n);
        return;
    }
    addChild(_layers[_enabledLayer]);
}

} // namespace gx
