/*
 * Records running passes on a per-thread stack: a Scope pushes an entry when built and pops it
 * when destroyed. The queries scan that stack, and wouldReenter decides by kind whether the owner
 * and detail matter.
 */
#include "base/FramePass.h"

#include <vector>

namespace gx {

namespace {

struct RunningPass {
    FramePass::Kind kind;
    int detail;
    const void* owner;
};

// Innermost last. Custom events nest a dispatch inside a dispatch as deep as scripts go.
std::vector<RunningPass>& runningPasses() {
    static thread_local std::vector<RunningPass> passes;
    return passes;
}

} // namespace

FramePass::Scope::Scope(Kind kind, const void* owner, int detail) {
    runningPasses().push_back(RunningPass{kind, detail, owner});
}

FramePass::Scope::~Scope() {
    // Pops the innermost entry without checking it, so scopes must end in the reverse order of
    // their start, on the thread that opened them.
    runningPasses().pop_back();
}

bool FramePass::isRunning(Kind kind, const void* owner, int detail) {
    for (const RunningPass& pass : runningPasses())
        if (pass.kind == kind && (owner == nullptr || (pass.owner == owner && pass.detail == detail)))
            return true;
    return false;
}

bool FramePass::wouldReenter(Kind kind, const void* owner, int detail) {
    switch (kind) {
    case Run:
        return isRunning(Run) || isRunning(Frame);
    case Frame:
    case Draw:
    case Touch:
        return isRunning(kind);
    case Schedule:
    case Actions:
    case Dispatch:
        // A null owner must be ruled out first, since isRunning takes null as any owner and would
        // report another object's pass.
        return owner != nullptr && isRunning(kind, owner, detail);
    }
    return false;
}

const char* FramePass::describe(Kind kind) {
    switch (kind) {
    case Run:
        return "the program's run";
    case Frame:
        return "the Director's frame";
    case Draw:
        return "the drawing of the frame";
    case Schedule:
        return "this scheduler's update";
    case Actions:
        return "this action manager's update";
    case Dispatch:
        return "this dispatcher's dispatch of this kind of event";
    case Touch:
        return "the dispatch of touches";
    }
    return "a pass of the frame";
}

} // namespace gx
