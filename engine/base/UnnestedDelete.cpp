#include "base/UnnestedDelete.h"

#include <vector>

#include "base/Ref.h"

namespace gx {

namespace {

// Destructors nest this deep before the next deletion waits: a tree at the depth cap and a
// destructor's own calls stay well within the stack.
constexpr unsigned kNestedDeletions = 64;

// Per thread: loader threads delete objects too.
thread_local unsigned t_deleting = 0;
thread_local std::vector<Ref*> t_waiting;

} // namespace

void deleteUnnested(Ref* object) {
    if (t_deleting >= kNestedDeletions) {
        t_waiting.push_back(object);
        return;
    }
    ++t_deleting;
    delete object;
    // Each waiting deletion nests afresh from here, and may leave more waiting.
    if (t_deleting == 1) {
        while (!t_waiting.empty()) {
            Ref* next = t_waiting.back();
            t_waiting.pop_back();
            delete next;
        }
    }
    --t_deleting;
}

} // namespace gx
