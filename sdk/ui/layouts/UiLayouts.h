#pragma once

namespace sdk {

// Registers the shared view kit's nibs with the layout registry (once; later calls do
// nothing). Each nib's outlets carry their outlet names as accessibility identifiers.
class UiLayouts {
public:
    static void registerAll();
};

} // namespace sdk
