#pragma once

#include <utility>

namespace gx {

// Runs a function when the scope ends, however it ends: engine state set across a call into
// Lua (a flag, a counter, the entry a loop stands on) is put back even when a script error
// raised inside the call unwinds through the scope. The function calls nothing out: it may run
// while an error unwinds.
template <class F> class ScopeExit {
public:
    explicit ScopeExit(F function) : _function(std::move(function)) {}
    ~ScopeExit() {
        if (_active)
            _function();
    }
    // Runs it now, once, where the scope's ordinary path would.
    void runNow() {
        if (_active) {
            _active = false;
            _function();
        }
    }
    // Leaves it unrun: the ordinary path does the same itself.
    void dismiss() { _active = false; }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F _function;
    bool _active = true;
};

} // namespace gx
