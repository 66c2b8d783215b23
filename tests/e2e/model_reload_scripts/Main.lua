-- Run under xpcall so that a script error shows in the log the test compares.
local ok, err = xpcall(function()
-- An arm whose model is loaded again, from its binary file, while "gx.Animate3D" plays its
-- sweep; and the tip node of a second arm, which the script keeps after that arm is gone.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

-- Where the node's origin lies in the world.
local function placeOf(node)
    local m = node:getNodeToWorldTransform()
    return string.format("%.2f %.2f %.2f", m[13], m[14], m[15])
end

local director = gx.Director:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

local arm = gx.Sprite3D:create("arm.c3t")
arm:setPosition3D({x = 300, y = 200, z = 0})
arm:setScale(40)
scene:addChild(arm)
local action = gx.Animate3D:create(gx.Animation3D:create("arm.c3t", "sweep"))
action:setQuality(2)
arm:runAction(action)

local other = gx.Sprite3D:create("arm.c3t")
scene:addChild(other)
local kept = other:getAttachNode("tip")
kept:retain()

local frames = 0
local before
scene:scheduleUpdateWithPriorityLua(function()
    frames = frames + 1
    if frames == 10 then
        log("reloaded", arm:loadModel("arm.c3b"), arm:getSkeleton():getBoneCount())
        -- The second arm goes, and its skeleton with it.
        other:removeFromParent()
        log("arm gone", not pcall(function() return other:getName() end))
        log("kept parent", kept:getParent())
    elseif frames == 12 then
        scene:addChild(kept)
        kept:release()
        log("kept at", placeOf(kept))
    elseif frames == 20 then
        before = placeOf(arm:getAttachNode("tip"))
    elseif frames == 30 then
        log("new model moves", before ~= placeOf(arm:getAttachNode("tip")), action:isDone())
        log("kept at", placeOf(kept))
    end
end, 0)
end, debug.traceback) if not ok then LuaLog(err) end
