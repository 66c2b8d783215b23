/*
 * Gives components their do-nothing default hooks and a factory whose result is autoreleased, so a
 * caller that keeps it must retain it or add it to a node.
 */
#include "2d/Component.h"

#include <new>

namespace gx {

Component* Component::create() {
    auto* component = new (std::nothrow) Component();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

Component::~Component() = default;

bool Component::init() {
    return true;
}

void Component::update(float /*delta*/) {}

bool Component::serialize(void* /*reader*/) {
    return true;
}

void Component::onEnter() {}

void Component::onExit() {}

void Component::onAdd() {}

void Component::onRemove() {}

} // namespace gx
