-- The shared coin counter on the demo server, over RMI. The endpoint comes from the
-- environment ("DEMO_SERVER", "127.0.0.1:PORT"); without one, or when the connection fails
-- or closes, the game plays on offline and the status text says so. A lost server is
-- tried again every few seconds until it answers.
local Util = require "demo.Util"

local Server = {}

local SESSION = 1
local METHOD_COLLECT = 20 -- collect(int coins) -> int total; 0 coins only reads

local state = "offline"
local total = nil

function Server.statusText()
    if state == "online" and total then
        return "Coins collected by all players: " .. total
    elseif state ~= "offline" then
        return "Connecting to the game server..."
    end
    return "Game server not reachable - playing offline"
end

function Server.isOnline()
    return state == "online"
end

local function call(method, count)
    -- Taken (and so emptied) before the call's header is written into it.
    local stream = CLuaNxeSerializestream:getInstance()
    local outgoing = CLuaNxeOutgoing:getInstance()
    outgoing:perpareInvoke(function()
        total = CLuaNxeSerializestream:getInstance(false):readInt()
        Util.log("server total", total)
    end, function(code, message)
        Util.log("server call failed", code, message)
    end, SESSION, method)
    stream:writeInt(count)
    outgoing:invokeAsyncInAMIF()
end

-- Adds coins to the shared counter; kept while connecting, dropped while offline.
local pending = 0
function Server.collect(count)
    if state == "online" then
        call(METHOD_COLLECT, count)
    elseif state == "connecting" then
        pending = pending + count
    end
end

local RETRY_SECONDS = 3
local endpoint = nil
local retryEntry = nil
local connect

-- While the server is lost, a timer tries it again; a connection stops the timer.
local function stopRetrying()
    if retryEntry then
        gx.Director:getInstance():getScheduler():unscheduleScriptEntry(retryEntry)
        retryEntry = nil
    end
end

local function retryLater()
    if retryEntry == nil then
        retryEntry = gx.Director:getInstance():getScheduler():scheduleScriptFunc(function()
            if state == "offline" then
                connect()
            end
        end, RETRY_SECONDS, false)
    end
end

local function onEvent(id, event, code)
    if id ~= SESSION then
        return
    end
    if event == 1 then
        state = "online"
        stopRetrying()
        Util.log("server connected")
        call(METHOD_COLLECT, pending)
        pending = 0
    else
        state = "offline"
        Util.log(event == 2 and "server closed" or "server unreachable", code)
        retryLater()
    end
end

connect = function()
    state = "connecting"
    -- False also when the session of an earlier run is still open: its event comes again.
    if not CLuaSessionManager:getInstance():createSession(onEvent, SESSION, endpoint) then
        if state == "connecting" then
            state = "offline"
            Util.log("server unreachable", endpoint)
        end
        retryLater()
    end
end

function Server.start()
    endpoint = os.getenv("DEMO_SERVER")
    if endpoint == nil or endpoint == "" then
        Util.log("server not set")
        return
    end
    connect()
end

return Server
