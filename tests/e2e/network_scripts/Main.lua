-- Drives gx.XMLHttpRequest and gx.WebSocket against the servers the test started. Each
-- check logs one line; the steps run one after another and the run ends after the last.
local http = os.getenv("VOSTEL_TEST_HTTP")
local ws = os.getenv("VOSTEL_TEST_WS")
local wss = os.getenv("VOSTEL_TEST_WSS")
local ca = os.getenv("VOSTEL_TEST_CA")

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        local value = select(i, ...)
        parts[#parts + 1] = type(value) == "table" and "{" .. table.concat(value, ",") .. "}" or tostring(value)
    end
    LuaLog(table.concat(parts, " "))
end

-- An error's text without the position in front.
local function errorText(ok, message)
    return ok and "no error" or (tostring(message):gsub("^[^:]*:%d+: ", ""))
end

local steps = {}
local function step(run) steps[#steps + 1] = run end
local function nextStep()
    local run = table.remove(steps, 1)
    if run then
        run()
    else
        log("done")
        local director = gx.Director:getInstance()
        director["end"](director)
    end
end

-- One request; the handler gets the object, then the next step runs.
local function request(method, url, body, prepare, answered)
    local xhr = gx.XMLHttpRequest:new()
    xhr:open(method, url)
    if prepare then prepare(xhr) end
    xhr:registerScriptHandler(function(name)
        answered(xhr, name)
        nextStep()
    end)
    if body then xhr:send(body) else xhr:send() end
end

step(function()
    local xhr = gx.XMLHttpRequest:new()
    log("xhr new", xhr.readyState, xhr.status, xhr.responseType)
    request("GET", http .. "/echo", nil, function(x)
        log("xhr opened", x.readyState)
        x:setRequestHeader("X-A", "one")
        x:setRequestHeader("X-A", "two")
    end, function(x, name)
        log("xhr echo", name == "", x.readyState, x.status, x.statusText, x.responseText)
    end)
end)

step(function()
    request("GET", http .. "/text?body=hi", nil, nil, function(x)
        log("xhr headers", "[" .. x:getResponseHeader("X-Test") .. "]", x:getResponseHeader("x-test"),
            x:getAllResponseHeaders():find("X-Test:  one\n", 1, true) ~= nil)
    end)
end)

step(function()
    request("GET", http .. "/text?body=A%00z", nil, function(x)
        x.responseType = 1
        log("xhr bytes before", x.response)
    end, function(x)
        log("xhr bytes", x.response, #x.responseText)
    end)
end)

step(function()
    request("GET", http .. "/text?body=%7B%22a%22%3A1%7D&as=data.json", nil, function(x)
        log("xhr json type", x.responseType, x.response)
    end, function(x)
        log("xhr json", x.response)
    end)
end)

step(function()
    request("GET", http .. "/status/404", nil, nil, function(x)
        log("xhr 404", x.readyState, x.status, x.statusText, x.responseText)
    end)
end)

step(function()
    request("GET", "http://127.0.0.1:1/", nil, nil, function(x)
        log("xhr unreachable", x.readyState, x.status, x.response)
    end)
end)

step(function()
    local aborted = gx.XMLHttpRequest:new()
    aborted:open("GET", http .. "/text?body=late")
    aborted:registerScriptHandler(function() log("xhr aborted answer arrived") end)
    aborted:send()
    aborted:abort()
    log("xhr aborted", aborted.readyState)
    -- Slow enough that the aborted answer is in long before this one.
    request("GET", http .. "/text?delay=500&body=after", nil, nil, function(x)
        log("xhr after abort", x.responseText)
    end)
end)

step(function()
    request("POST", http .. "/echo", "payload", nil, function(x)
        log("xhr post", x.responseText:match('"body": "([^"]*)"'))
    end)
end)

step(function()
    request("get", http .. "/echo", "ignored", nil, function(x)
        log("xhr get body", "[" .. x.responseText:match('"body": "([^"]*)"') .. "]")
    end)
end)

step(function()
    local xhr = gx.XMLHttpRequest:new()
    log("xhr open error", errorText(pcall(xhr.open, xhr, "GET")))
    nextStep()
end)

-- A socket with handlers for all four events; `on` gives the ones the step cares about.
local function socket(create, on)
    local sock = create()
    for kind, name in ipairs({"open", "message", "close", "error"}) do
        sock:registerScriptHandler(function(value)
            if on[name] then on[name](sock, value) else log("ws", name) end
            if name == "close" then nextStep() end
        end, kind - 1)
    end
    return sock
end

step(function()
    local count = 0
    local sock = socket(function() return gx.WebSocket:create(ws .. "/e2e?x=1", {"nope", "chat"}) end, {
        open = function(s)
            log("ws open", s:getReadyState(), s.protocol)
            s:sendString("hello")
            s:sendString("a\0b")
            s:sendString(string.rep("x", 65537))
            s:sendString("send-binary 3")
        end,
        message = function(s, message)
            count = count + 1
            if type(message) == "table" then
                log("ws binary", message)
            elseif #message > 100 then
                log("ws long", #message, message == string.rep("x", 65537))
            else
                log("ws text", message)
            end
            if count == 4 then
                s:close()
                -- The service thread may finish the close before this line reads the state.
                log("ws closing", s:getReadyState() >= 2)
            end
        end,
        close = function(s) log("ws closed", s:getReadyState()) end,
    })
    log("ws created", sock:getReadyState(), sock.url, "[" .. sock.protocol .. "]")
end)

step(function()
    socket(function() return gx.WebSocket:create("ws://127.0.0.1:1/") end, {
        error = function() log("ws refused error") end,
        close = function() log("ws refused close") end,
    })
end)

step(function()
    socket(function() return gx.WebSocket:create("") end, {
        error = function() log("ws empty error") end,
        close = function() log("ws empty close") end,
    })
end)

step(function()
    socket(function() return gx.WebSocket:create(wss .. "/", {}, ca) end, {
        open = function(s)
            log("wss open")
            s:close()
        end,
        close = function() log("wss closed") end,
    })
end)

step(function()
    socket(function() return gx.WebSocket:create(wss .. "/") end, {
        error = function() log("wss unknown ca error") end,
        close = function() log("wss unknown ca close") end,
    })
end)

step(function()
    log("ws create error", errorText(pcall(gx.WebSocket.create, gx.WebSocket, ws, 5)))
    nextStep()
end)

nextStep()
