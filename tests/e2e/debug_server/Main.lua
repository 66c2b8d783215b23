-- Starts the debug web server with a request handler; the test's client drives it over
-- 127.0.0.1 and ends the run with "/quit".
local server = TamHttpServer:getInstance()
local util = TamEngineUtil:getInstance()
util:writeStringToWritableFile("served.txt", "served file")

local function busyFor(seconds)
    local till = os.clock() + seconds
    while os.clock() < till do end
end

server:registerRequestScript(function(request)
    LuaLog("request " .. request.request_method .. " " .. request.url .. " [" .. request.query_string .. "]")
    local url = request.url
    if url == "/hello" then
        request.self:setReply("HTTP/1.0 200 OK\r\nX-Kind: exact\r\n\r\nhello\0\1\255 bytes")
    elseif url == "/slow" then
        busyFor(0.3)
        server:setReply("HTTP/1.0 200 OK\r\n\r\nslow")
    elseif url == "/silent" then
        -- no reply at all
    elseif url == "/unregister" then
        server:unregisterRequestScript()
        server:setReply("HTTP/1.0 200 OK\r\n\r\nunregistered")
    else
        server:setReply("HTTP/1.0 200 OK\r\n\r\nother " .. url)
    end
end)
server:start()
LuaLog("started " .. server:getPort())

-- The client asks for "/quit.txt" once it is done; the run ends when that file appears.
local scheduler = gx.Director:getInstance():getScheduler()
local entry
entry = scheduler:scheduleScriptFunc(function()
    if util:readFileString("quit.txt") == "quit" then
        scheduler:unscheduleScriptEntry(entry)
        TamHttpServer:destroyInstance()
        LuaLog("done")
        local director = gx.Director:getInstance()
        director["end"](director)
    end
end, 0.1, false)
