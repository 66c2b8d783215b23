-- Model sprites from a script: a cube made at once and lit, its box before and after a
-- move, a second cube made through createAsync of the now cached model, an OBJ made
-- through createAsync on the worker, a turning cube, and the box of a removed sprite.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local function vec(v)
    return string.format("%.2f,%.2f,%.2f", v.x, v.y, v.z)
end

local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1))
end

local director = gx.Director:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

local cube = gx.Sprite3D:create("cube.c3b")
log("cube", cube:getMeshCount(), cube:getName())
cube:setPosition3D({x = 300, y = 320, z = 0})
cube:setScale(80)
scene:addChild(cube)
local box = cube:getAABB()
log("box", vec(box._min), vec(box._max))
cube:setPosition3D({x = 260, y = 320, z = 0})
log("moved", vec(cube:getAABB()._min), vec(box._max), rawequal(box, cube:getAABB()))
cube:setBlendFunc(1, 771)
local blend = cube:getBlendFunc()
log("blend", blend.src, blend.dst)
log("count", errorText(function() cube:getAABB(1) end))

scene:addChild(gx.DirectionLight:create({x = -1, y = -2, z = -3}, {r = 220, g = 220, b = 220}))
scene:addChild(gx.AmbientLight:create({r = 70, g = 70, b = 70}))

-- Cached: called back before createAsync returns.
local returned = false
gx.Sprite3D:createAsync("cube.c3b", "warm.png", function(sprite)
    log("cached", returned, sprite:getMeshCount())
    sprite:setPosition3D({x = 660, y = 320, z = 0})
    sprite:setRotation3D({x = 25, y = 40, z = 0})
    sprite:setScale(80)
    scene:addChild(sprite)
end)
returned = true

-- Not cached: read on the worker, called back on a later frame.
local pending = 2
gx.Sprite3D:createAsync("pair.obj", function(sprite)
    pending = pending - 1
    log("async", sprite:getMeshCount(), sprite:getChildrenCount() + sprite:getMeshCount())
end)
gx.Sprite3D:createAsync("absent.c3b", function(sprite)
    pending = pending - 1
    log("absent", sprite:getMeshCount())
end)

-- A sprite that goes: its box then reads as a dead object.
local doomed = gx.Sprite3D:create("cube.c3t")
scene:addChild(doomed)
local doomedBox = doomed:getAABB()

local frames = 0
scene:scheduleUpdateWithPriorityLua(function()
    frames = frames + 1
    cube:setRotation3D({x = 25, y = 40 + frames * 5, z = 0})
    if frames == 1 then
        doomed:removeFromParent()
        doomed = nil
        collectgarbage()
    elseif frames == 2 then
        log("dead", errorText(function() return doomedBox._min end))
    end
    -- Give the worker time while it has not answered: a fifth of a second a frame at most.
    local started = os.clock()
    while pending > 0 and os.clock() - started < 0.2 do
    end
end, 0)
