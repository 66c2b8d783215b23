-- Times the demo game's frames: starts the demo as its Main.lua does and, from the global
-- scheduler, measures the time from one update to the next over FRAMES frames
-- after WARMUP. With DEMO_FRAMES_EMPTY set it times an empty scene instead: the baseline of
-- what any frame costs. stdout: "NAME median_ms mean_ms".
local gettime = require("socket.core").gettime
local WARMUP, FRAMES = 60, 300
local empty = os.getenv("DEMO_FRAMES_EMPTY") == "1"

if empty then
    gx.Director:getInstance():runWithScene(gx.Scene:create())
else
    local files = gx.FileUtils:getInstance()
    if files:getLanguage() == "" then
        files:setLanguage("en")
    end
    files:setLanguageBase("en")
    require("demo.Game").start()
end

local function median(t)
    table.sort(t)
    local n = #t
    return n % 2 == 1 and t[(n + 1) / 2] or (t[n / 2] + t[n / 2 + 1]) / 2
end

local frameMs, frame, previous = {}, 0, nil
gx.Director:getInstance():getScheduler():scheduleScriptFunc(function()
    local now = gettime()
    frame = frame + 1
    if previous and frame > WARMUP and #frameMs < FRAMES then
        frameMs[#frameMs + 1] = (now - previous) * 1000
        if #frameMs == FRAMES then
            local sum = 0
            for _, ms in ipairs(frameMs) do sum = sum + ms end
            io.stdout:write(string.format("%s %.3f %.3f\n", empty and "empty" or "demo", median(frameMs),
                sum / FRAMES))
            io.stdout:flush()
        end
    end
    previous = now
end, 0, false)
