-- Drives the RMI script glue against the game servers the test started; every outcome is
-- logged, and the run ends when the three sessions are done.
local peer = os.getenv("RMI_PEER")
local refused = os.getenv("RMI_REFUSED")
local abandoned = os.getenv("RMI_ABANDON")

local function log(format, ...)
    LuaLog(string.format(format, ...))
end

-- A number counts as false: plain framing, which the peer checks.
__IS_TX__ = 1

function __G__TRACKBACK__(message)
    log("script error: %s", tostring(message))
end

SessionManager = {}
function SessionManager:invokeError()
    log("invokeError")
end

local manager = CLuaSessionManager:getInstance()
local outgoing = CLuaNxeOutgoing:getInstance()
local remaining = 3
local abandonedCloses = 0

local function finished()
    remaining = remaining - 1
    if remaining == 0 then
        log("abandoned session closes: %d", abandonedCloses)
        log("done")
        local director = gx.Director:getInstance()
        director["end"](director)
    end
end

local function call(session, method, onReply, onException, writeArguments)
    local stream = CLuaNxeSerializestream:getInstance()
    outgoing:perpareInvoke(onReply, onException, session, method)
    writeArguments(stream)
    outgoing:invokeAsyncInAMIF()
end

local function unexpected(what)
    return function()
        log("unexpected %s", what)
    end
end

local reopened = false

local function onEvent(id, event, code, text, extra)
    log("event %d %d %d %s %d", id, event, code, text, extra)
    if id == 1 and event == 1 and not reopened then
        -- The same id and endpoint again: false, and the new handler takes the events.
        reopened = true
        local again = manager:createSession(function(...)
            log("new handler")
            onEvent(...)
        end, 1, peer)
        log("reopen: %s", tostring(again))
    elseif id == 1 and event == 2 then
        log("after close: sent %d", manager:getSendSize(1))
        finished()
    elseif id == 2 and event == 3 then
        finished()
    elseif id == 3 and event == 1 then
        manager:abandon(3)
    elseif id == 3 and event == 2 then
        abandonedCloses = abandonedCloses + 1
        if abandonedCloses == 1 then
            finished()
        end
    end
end

NXELuaMessageHandler:registerHandler(function(sessionId)
    local stream = CLuaNxeSerializestream:getInstance(false)
    log("message on %d: %d %s", sessionId, stream:readInt(), stream:readString())
end, 77)

log("create: %s", tostring(manager:createSession(onEvent, 1, peer)))
log("create refused endpoint: %s", tostring(manager:createSession(onEvent, 2, refused)))
log("create abandoned: %s", tostring(manager:createSession(onEvent, 3, abandoned)))
log("second id on one endpoint: %s", tostring(manager:createSession(onEvent, 4, peer)))

-- Made while connecting: held, and sent once the connection is up.
call(1, 7, function()
    local stream = CLuaNxeSerializestream:getInstance(false)
    log("reply 1: %d %s", stream:readInt(), stream:readString())
    log("read past the reply: %d", stream:readInt())
    call(1, 8, unexpected("reply 2"), function(code, message)
        log("exception 2: %d %s", code, message)
        call(1, 9, unexpected("reply 3"), function(code3, message3)
            log("exception 3: %d %s", code3, message3)
            call(1, 10, unexpected("reply 4"), function(code4, message4)
                log("exception 4: %d %s", code4, message4)
            end, function(s) s:writeInt(4) end)
        end, function(s) s:writeInt(3) end)
    end, function(s) s:writeInt(2) end)
end, unexpected("exception 1"), function(s)
    s:writeInt(5):writeString("hi")
end)

-- A session id that was never opened: nothing is sent.
call(99, 1, unexpected("reply 99"), unexpected("exception 99"), function(s) s:writeInt(1) end)
