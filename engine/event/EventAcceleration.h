#pragma once

#include "event/Event.h"

namespace gx {

// One accelerometer reading and its time.
class Acceleration : public Ref {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc);

    Acceleration* getAcceleration() { return &_acc; }

private:
    Acceleration _acc;
};

} // namespace gx
