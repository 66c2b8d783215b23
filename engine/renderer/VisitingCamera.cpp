/*
 * Defines the one shared hook table, all null until setHooks.
 */
#include "renderer/VisitingCamera.h"

namespace gx {

VisitingCamera::Hooks VisitingCamera::s_hooks;

} // namespace gx
