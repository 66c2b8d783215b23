#pragma once

#include <initializer_list>
#include <vector>

#include "actions/ActionInterval.h"

namespace gx {

// Sequence and Spawn pair their actions two at a time; these build the pairs from a list.

// The actions of a brace list up to its first null.
inline std::vector<FiniteTimeAction*> takeUntilNull(std::initializer_list<FiniteTimeAction*> actions) {
    std::vector<FiniteTimeAction*> items;
    for (FiniteTimeAction* action : actions) {
        if (!action)
            break;
        items.push_back(action);
    }
    return items;
}

// Nests the first count actions to the left: ((a, b), c) and so on. Null once a pair is
// refused (a list longer than the nesting cap): the rest would be refused alike.
template <class Pair>
FiniteTimeAction* foldFromLeft(const std::vector<FiniteTimeAction*>& actions, size_t count) {
    FiniteTimeAction* prev = actions[0];
    for (size_t i = 1; i < count && prev != nullptr; ++i)
        prev = Pair::create(prev, actions[i]);
    return prev;
}

} // namespace gx
