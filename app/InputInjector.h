#pragma once

#include <cstddef>
#include <vector>

#include "app/CommandLine.h"

namespace host {
class Application;
}

// Delivers the command line's taps and keys at their frames: a tap goes down through the
// host's touch injection before its frame and lifts before the next; a key is pressed and
// released through the engine's event dispatcher, as a phone's back or menu key arrives.
class InputInjector {
public:
    explicit InputInjector(std::vector<InjectedInput> inputs);

    // Delivers everything due before the application's next tick.
    void beforeTick(host::Application& application);

private:
    void lift(host::Application& application);

    std::vector<InjectedInput> _inputs; // sorted by frame
    std::size_t _next = 0;
    // One finger at a time: the tap that is down, with the tick it went down on.
    bool _fingerDown = false;
    InjectedInput _down;
};
