#include "event/Event.h"

namespace gx {

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

} // namespace gx
