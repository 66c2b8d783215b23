#pragma once

namespace gx {

// What objects that run and can be stopped answer to.
class PlayableProtocol {
public:
    virtual ~PlayableProtocol() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
};

} // namespace gx
