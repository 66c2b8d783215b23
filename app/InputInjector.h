#pragma once

#include <cstddef>
#include <vector>

#include "app/CommandLine.h"

namespace host {
class Application;
}

// Delivers the command line's inputs at their frames: a tap goes down through the host's
// touch injection before its frame and lifts before the next; a drag goes down, moves over
// the following frames and lifts; a key is pressed and released through the engine's event
// dispatcher, as a phone's back or menu key arrives; typed text goes to the text field that
// has the keyboard; a soft restart goes through the run controller and a memory warning
// through the host, as the phone's own would; a view dump writes the native views' tree; a
// pick answers the photo picker shown; a shot writes the frame drawn last.
class InputInjector {
public:
    // Frames a drag takes from its first point to its last unless it gives its steps.
    static constexpr int kDragFrames = 8;

    explicit InputInjector(std::vector<InjectedInput> inputs);

    // Delivers everything due before the application's next tick.
    void beforeTick(host::Application& application);
    // Writes the shots due when the run ends, which no next tick delivers.
    void atEnd(host::Application& application);
    // Memory warnings delivered so far.
    std::size_t memoryWarnings() const { return _memoryWarnings; }

private:
    void lift(host::Application& application);
    void moveDrag(host::Application& application);

    std::vector<InjectedInput> _inputs; // sorted by frame
    std::size_t _next = 0;
    std::size_t _memoryWarnings = 0;
    // One finger at a time: the tap or drag that is down, with the tick it went down on.
    bool _fingerDown = false;
    InjectedInput _down;
    // Moves left before a drag's finger lifts, then the frames it stays still.
    int _dragSteps = 0;
    int _holdFrames = 0;
};
