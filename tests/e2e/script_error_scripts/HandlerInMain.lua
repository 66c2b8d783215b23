-- Sets "__G__TRACKBACK__" and then fails in its own chunk, which the handler does not cover (it
-- was looked up before the chunk ran): the engine writes that error. A later failure of a
-- scheduled function goes to the handler alone.
function __G__TRACKBACK__(message)
    LuaLog("handled: " .. tostring(message))
end

local scheduler = gx.Director:getInstance():getScheduler()
local entry
entry = scheduler:scheduleScriptFunc(function()
    scheduler:unscheduleScriptEntry(entry)
    error("the scheduled function failed")
end, 0, false)

error("the main chunk failed after setting the handler")
