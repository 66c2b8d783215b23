/*
 * Keeps a node's components under their names and passes the node's update, enter and exit on to
 * them. add takes a reference on a component; remove and removeAll give it back after onRemove has
 * run and the owner has been cleared. The three walks go over a retained copy of the map and ask
 * holds before each call, so a hook may change the map without a component being freed in
 * mid-walk.
 */
#include "2d/ComponentContainer.h"

#include "2d/Component.h"
#include "2d/Node.h"

namespace gx {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) {
    _componentMap.max_load_factor(1.0f);
}

ComponentContainer::~ComponentContainer() = default;

Component* ComponentContainer::get(const std::string& name) const {
    auto it = _componentMap.find(name);
    return it == _componentMap.end() ? nullptr : it->second;
}

bool ComponentContainer::add(Component* component) {
    if (!component || _componentMap.count(component->getName()) != 0)
        return false;
    // The key is a copy of the name at this moment, while holds and removal by pointer look up the
    // current name, so a name must stay unchanged while its component is stored.
    _componentMap.emplace(component->getName(), component);
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    auto it = _componentMap.find(name);
    if (it == _componentMap.end())
        return false;
    Component* component = it->second;
    _componentMap.erase(it);
    // The component still sees its owner in onRemove; the release that may end it comes last.
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component) {
    return component && remove(component->getName());
}

void ComponentContainer::removeAll() {
    if (_componentMap.empty())
        return;
    // Taken out of the map first, so a hook that adds or removes components cannot
    // disturb the walk.
    std::vector<Component*> components;
    components.reserve(_componentMap.size());
    for (auto& entry : _componentMap)
        components.push_back(entry.second);
    // The vector takes over the map's references, so nothing is retained here and the release
    // below balances the one retain made in add.
    _componentMap.clear();
    for (Component* component : components) {
        component->onRemove();
        component->setOwner(nullptr);
        component->release();
    }
    if (_owner)
        _owner->unscheduleUpdate();
}

std::vector<Component*> ComponentContainer::retainedSnapshot() const {
    std::vector<Component*> components;
    components.reserve(_componentMap.size());
    for (const auto& entry : _componentMap) {
        entry.second->retain();
        components.push_back(entry.second);
    }
    return components;
}

void ComponentContainer::releaseAll(const std::vector<Component*>& components) {
    for (Component* component : components)
        component->release();
}

bool ComponentContainer::holds(const Component* component) const {
    auto it = _componentMap.find(component->getName());
    // The name alone does not settle it: a hook may have removed one component and added another
    // of the same name. The pointers then differ, the old one is skipped, and the new one waits
    // for the next walk.
    return it != _componentMap.end() && it->second == component;
}

void ComponentContainer::visit(float delta) {
    if (_componentMap.empty())
        return;
    // A component may take its own node out of the scene during update.
    Node* owner = _owner;
    if (owner)
        owner->retain();
    const std::vector<Component*> components = retainedSnapshot();
    for (Component* component : components) {
        // One removed by an earlier hook of this walk is not called.
        if (holds(component))
            component->update(delta);
    }
    releaseAll(components);
    if (owner)
        owner->release();
}

void ComponentContainer::onEnter() {
    const std::vector<Component*> components = retainedSnapshot();
    for (Component* component : components) {
        if (holds(component))
            component->onEnter();
    }
    releaseAll(components);
}

void ComponentContainer::onExit() {
    const std::vector<Component*> components = retainedSnapshot();
    for (Component* component : components) {
        if (holds(component))
            component->onExit();
    }
    releaseAll(components);
}

} // namespace gx
