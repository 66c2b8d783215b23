/*
 * Holds an event's kind and tracks, without owning it, the node whose listener is being called.
 */
#include "event/Event.h"

#include "2d/Node.h"

namespace gx {

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

Node* Event::getCurrentTarget() const {
    return _currentTarget.get();
}

void Event::setCurrentTarget(Node* target) {
    if (!_currentTarget.isSetTo(target))
        _currentTarget.reset(target);
}

} // namespace gx
