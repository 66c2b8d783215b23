/*
 * Resolves title attributes by laying the item's own entry for a state over the process-wide one,
 * field by field.
 */
#include "host/ui/BarButtonItem.h"

namespace host {

BarButtonItem::Appearance& BarButtonItem::appearance() {
    static Appearance shared;
    return shared;
}

TitleTextAttributes BarButtonItem::Appearance::titleTextAttributes(unsigned state) const {
    // Only the exact state is looked up; there is no fallback to state 0.
    auto found = _attributes.find(state);
    return found == _attributes.end() ? TitleTextAttributes{} : found->second;
}

TitleTextAttributes BarButtonItem::titleTextAttributes(unsigned state) const {
    TitleTextAttributes shared = appearance().titleTextAttributes(state);
    auto found = _attributes.find(state);
    if (found == _attributes.end())
        return shared;
    TitleTextAttributes own = found->second;
    // An item that sets only a font still takes the shared colour.
    if (!own.font)
        own.font = shared.font;
    if (!own.color)
        own.color = shared.color;
    return own;
}

} // namespace host
