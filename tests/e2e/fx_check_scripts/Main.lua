-- Run under xpcall so that a script error shows in the log the test compares.
local ok, err = xpcall(function()
-- Effect file checks from a script: a present effect, one the game file list does not hold,
-- and an effect node made from a listed file that is not there yet, which fetches it.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local director = gx.Director:getInstance()
local files = gx.FileUtils:getInstance()
local resources = ResourceManager:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

-- A listed file is "downloaded" from its staged copy a few frames later and announced.
resources:updateGameFileList("game.list")
local update = files:getWritablePath() .. "update/"
resources:addDownloadResEventHandler(function(name)
    log("download", name)
    scene:runAction(gx.Sequence:create(gx.DelayTime:create(0.05), gx.CallFunc:create(function()
        local staged = io.open(files:fullPathForFilename("staged/" .. name:gsub("/", "_")), "rb")
        local bytes = staged:read("*a")
        staged:close()
        local target = io.open(update .. files:getNewFilename(name), "wb")
        target:write(bytes)
        target:close()
        files:purgeCachedEntries()
        resources:finishMissingRes(name)
        -- The node's own check has kept its answer by now.
        kel.FxEffect:checkExistAndDownload(name, function(present) log("arrived", name, present) end)
    end)))
end)

kel.FxEffect:checkExistAndDownload("EffectSystem/show.json", function(present) log("show", present) end)
kel.FxEffect:checkExistAndDownload("EffectSystem/unlisted.json", function(present) log("unlisted", present) end)
local late = kel.FxEffect:create("EffectSystem/late.json")
scene:addChild(late)
log("late frames", late:getMaxKeyFrame())
end, debug.traceback) if not ok then LuaLog(err) end
