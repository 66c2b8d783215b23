-- Run under xpcall so that a script error shows in the log the test compares.
local ok, err = xpcall(function()
-- Two characters under a shadow layer, one of them missing until its download handler
-- delivers it, a rock with a scrolling flow layer, a stone in a hand, a pick and a preload.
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
local layer = kel.SkinShadowLayer:create()
scene:addChild(layer)

-- The missing-resource road: a listed file is "downloaded" from the staged copies a frame
-- later, into the update folder under its stored name, and announced.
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
    end)))
end)

-- A load sets the model's own transform: the node is placed once its source is there.
local function place(node, x, y, scale)
    node:setPosition3D({x = x, y = y, z = 0})
    node:setScale(scale)
end

local function character(name, x)
    local node = kel.SkinNode:create()
    node:setEventListener(function(event, argument)
        log("event", name, event, argument)
        place(node, x, 120, 70)
        node:setRotation3D({x = 0, y = 70, z = 0})
    end)
    node:setTouchEnabled(true)
    node:setCastShadow(true)
    layer:addChild(node)
    return node
end

local hero = character("hero", 330)
log("hero", hero:setSource("figure"))
hero:setAction("idle", 0)
hero:setActionWithNext("attack", "", 0.1, 0.2)
log("action", hero:getAction())
-- A small rock held in the right hand follows the hand as the clips play.
local stone = kel.SkinNode:create()
stone:setSource("rock")
stone:setScale(0.6)
hero:attachPart(stone, "hand_r")

local late = character("late", 630)
log("late", late:setSource("late"))
late:setAction("walk", 0)

local rock = kel.SkinNode:create()
layer:addChild(rock)
rock:setSource("rock")
place(rock, 480, 420, 60)
rock:setFlowEffect("flow.json")
log("flow", rock:getFlowEffect())

kel.SkinPreloader:getInstance():preload({"more/a", "more/b", "more/c"}, function(done, count)
    log("preload", done, count)
end)

scene:runAction(gx.Sequence:create(gx.DelayTime:create(0.7), gx.CallFunc:create(function()
    local dispatcher = kel.ModelTouchDispatcher:getInstance()
    log("pick", dispatcher:pickTarget({x = 330, y = 230}) == hero, dispatcher:pickTarget({x = 40, y = 600}) == nil)
    log("action", hero:getAction(), late:getAction())
end)))
end, debug.traceback) if not ok then LuaLog(err) end
