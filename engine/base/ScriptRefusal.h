#pragma once

#include <string>
#include <utility>

namespace gx {

// A refusal made deep inside an engine call that answers by a log line alone (an add past a
// cap), which a script's call must still hear of as an error: the script boundary opens a scope
// around each bound call and raises the first refusal noted in it once the call returns. Noted
// outside any bound call (the engine's own calls), it is dropped.
class ScriptRefusal {
public:
    // A loop refusal is one a binding may put in words of its own (the argument that would
    // hold its receiver); any other (a cap) is raised as noted.
    enum class Kind { Loop, Other };

    static void note(std::string text, Kind kind = Kind::Other) {
        if (t_scope != nullptr && t_scope->_text.empty()) {
            t_scope->_text = std::move(text);
            t_scope->_kind = kind;
        }
    }
    // Whether the bound call under way has noted a refusal: a binding that reports a false
    // answer in words of its own leaves that refusal to be raised instead.
    static bool isNoted() { return t_scope != nullptr && !t_scope->_text.empty(); }
    static bool isNoted(Kind kind) { return isNoted() && t_scope->_kind == kind; }
    // That refusal's text; empty when none.
    static std::string noted() { return t_scope != nullptr ? t_scope->_text : std::string(); }

    // Whether a script's bound call is under way on this thread: the script's state is on the
    // stack, and whatever would close it (a purge) waits until the call has returned.
    static bool isInBoundCall() { return t_scope != nullptr; }

    // One bound call: refusals noted while it runs, not those of calls it makes in turn (each
    // has a scope of its own), nor of the call that made it.
    class Scope {
    public:
        Scope() : _outer(t_scope) { t_scope = this; }
        ~Scope() { t_scope = _outer; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // Empty when nothing was refused.
        const std::string& text() const { return _text; }

    private:
        friend class ScriptRefusal;
        Scope* _outer;
        std::string _text;
        Kind _kind = Kind::Other;
    };

private:
    static inline thread_local Scope* t_scope = nullptr;
};

} // namespace gx
