-- Drives TamHttpClient against the server the test started. Each reply logs one line; the
-- steps run one after another and the run ends after the last.
local http = os.getenv("VOSTEL_TEST_HTTP")
local writable = gx.FileUtils:getInstance():getWritablePath()

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local steps = {}
local function step(run) steps[#steps + 1] = run end
local function nextStep()
    local run = table.remove(steps, 1)
    if run then
        run()
    else
        TamHttpClient:stopAllDownloads()
        log("done")
        local director = gx.Director:getInstance()
        director["end"](director)
    end
end

-- A reply handler that logs the table under the name and goes on.
local function reply(name)
    return function(t)
        log(name, t.status, t.dlstatus, t.dltotal, "[" .. t.dlmsg .. "]", t.dlspeed, t.data)
        nextStep()
    end
end

step(function() TamHttpClient:get(http .. "/zlib", reply("get zlib")) end)
step(function() TamHttpClient:get(http .. "/gzip", reply("get gzip immediate"), true, 30, 60, true) end)
step(function() TamHttpClient:get(http .. "/plain", reply("get plain inflated")) end)
step(function() TamHttpClient:get(http .. "/plain", reply("get plain"), false) end)
step(function() TamHttpClient:get(http .. "/two", reply("get two bytes")) end)
step(function() TamHttpClient:get(http .. "/missing", reply("get 404")) end)
step(function() TamHttpClient:get(http .. "/partial", reply("get 206"), false) end)
step(function() TamHttpClient:get(http .. "/range", reply("get 416"), false) end)
step(function() TamHttpClient:post(http .. "/echo", "posted body", reply("post"), false) end)
step(function() TamHttpClient:post(http .. "/echo", "now", reply("post immediate"), false, 30, 60, true) end)
step(function() TamHttpClient:getToFolder(reply("to update folder"), nil, http .. "/split", "saved.bin") end)
step(function()
    TamHttpClient:getToFolder(reply("to folder"), nil, http .. "/split", "spx/hero.spx", writable .. "sub/")
end)
step(function() TamHttpClient:getToFolder(reply("no separator"), nil, http .. "/plain", "plain.bin") end)
step(function()
    log("refused", TamHttpClient:getToFolder(reply("x"), nil, http .. "/split", "../x"),
        TamHttpClient:getToFolder(reply("x"), nil, http .. "/split", "x", "/tmp/"),
        TamHttpClient:download(http .. "/split", writable, "../x", reply("x"), nil),
        TamHttpClient:download("", writable, "x", reply("x"), nil))
    nextStep()
end)
step(function()
    local path = writable .. "upload.txt"
    local file = io.open(path, "wb")
    file:write("file body")
    file:close()
    TamHttpClient:postFile(reply("post file"), nil, http .. "/echo", path, false)
end)

local progressed = 0
local function progress(t)
    progressed = progressed + 1
    assert(t.dlnow <= t.dltotal and t.dlstatus == 0)
end
step(function() TamHttpClient:download(http .. "/zip", writable .. "unz/", "a.zip", reply("zip"), nil) end)
step(function() TamHttpClient:download(http .. "/evilzip", writable .. "evil/", "e.zip", reply("evil zip"), nil) end)
step(function() TamHttpClient:download(http .. "/plain", writable .. "nz/", "n.zip", reply("not a zip"), nil) end)
step(function()
    TamHttpClient:download(http .. "/slow", writable, "slow.bin", function(t)
        log("slow", t.status, t.dlstatus, "[" .. t.dlmsg .. "]", progressed > 0)
        nextStep()
    end, progress, false, 60, 0, 3)
end)
step(function()
    TamHttpClient:download(http .. "/missing", writable, "gone.bin", function(t)
        log("download 404", t.status >= 10000, t.dlstatus ~= 0, t.dltotal)
        nextStep()
    end, nil, false)
end)

nextStep()
