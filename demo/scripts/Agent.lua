-- Runs first: the error handler and the RMI glue's hooks, before any game module loads.
function __G__TRACKBACK__(message)
    LuaLog("script error: " .. tostring(message))
end

-- The RMI glue calls this when a call is sent without being prepared.
SessionManager = {}
function SessionManager:invokeError()
    LuaLog("server call not prepared")
end
