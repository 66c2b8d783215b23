#pragma once

namespace sdk {

// Registers the login pages' and account forms' nibs with the layout registry (once;
// later calls do nothing). Outlets carry their names as accessibility identifiers. Whoever
// loads one of these nibs registers them first.
class LoginLayouts {
public:
    static void registerAll();
};

} // namespace sdk
