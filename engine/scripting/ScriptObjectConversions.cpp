/*
 * Reports an object refused because its destruction is under way, both in the log and as the noted
 * refusal for the bound call.
 */
#include "scripting/ScriptObjectConversions.h"

#include <string>

#include "base/Log.h"
#include "base/ScriptRefusal.h"

namespace gx::detail {

void refuseObjectBeingDestroyed(const char* type) {
    const std::string text = std::string("an object given (a ") + (type != nullptr ? type : "gx.Ref") +
                             ", in a list or table too) is being destroyed; it is not taken";
    log("%s", text.c_str());
    ScriptRefusal::note(text);
}

} // namespace gx::detail
