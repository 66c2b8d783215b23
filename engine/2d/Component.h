#pragma once

#include <string>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"

namespace gx {

class Node;

// Behaviour attached to a node by name. The base does nothing in its hooks; kinds of
// component override them. Added to a node through its component container.
class Component : public Ref {
public:
    // Autoreleased; null when init fails.
    static Component* create();

    ~Component() override;

    GX_SCRIPT_SAFE("the component's own set-up, with nothing to undo") virtual bool init();

    // The container does not consult the flag.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual void setName(const std::string& name) { _name = name; }
    // Not retained; null when detached.
    GX_SCRIPT_REFUSED(
        "the node's own wiring; use node:addComponent(component) or node:removeComponent(component)")
    virtual void setOwner(Node* owner) { _owner = owner; }

    GX_SCRIPT_SAFE("the component's own per-frame step, once more") virtual void update(float delta);
    virtual bool serialize(void* reader);
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();

    const std::string& getName() const { return _name; }
    Node* getOwner() const { return _owner; }
    bool isEnabled() const { return _enabled; }

protected:
    Component() = default;

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
};

} // namespace gx
