-- A sky box, billboards of both modes and a streak behind a node on a helix, under a
-- perspective camera of flag 2 that orbits the origin. Logs what the constructors answer.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local director = gx.Director:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
local size = director:getWinSize()

local camera = gx.Camera:createPerspective(60, size.width / size.height, 1, 2000)
camera:setCameraFlag(2)
scene:addChild(camera)

local sky = gx.Skybox:create("px.png", "nx.png", "py.png", "ny.png", "pz.png", "nz.png")
log("sky", sky ~= nil)
scene:addChild(sky)

local facing = gx.BillBoard:create("mark.png", 0)
facing:setPosition3D({x = -120, y = 40, z = 0})
scene:addChild(facing)
local flat = gx.BillBoard:create("mark.png", 1)
flat:setPosition3D({x = 120, y = 40, z = 0})
scene:addChild(flat)
log("modes", facing:getMode(), flat:getMode())

local streak = gx.MotionStreak3D:create(1.0, 0, 30, {r = 255, g = 220, b = 120}, "mark.png")
streak:setSweepAxis({x = 0, y = 1, z = 0})
scene:addChild(streak)
log("refused", gx.MotionStreak3D:create(0, 0, 30, {r = 255, g = 255, b = 255}, "mark.png") == nil)

local material = gx.Sprite3DMaterial:createBuiltInMaterial(1, true)
log("material", material ~= nil, material and material:getMaterialType())
log("no material", gx.Sprite3DMaterial:createBuiltInMaterial(2, false) == nil)

-- After addChild, which gives a child its parent's mask.
for _, node in ipairs({sky, facing, flat, streak}) do
    node:setCameraMask(2)
end

local frames = 0
scene:scheduleUpdateWithPriorityLua(function()
    local angle = frames * 2 * math.pi / 120
    camera:setPosition3D({x = 500 * math.sin(angle), y = 120, z = 500 * math.cos(angle)})
    camera:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0})
    local t = frames * 0.15
    streak:setPosition3D({x = 150 * math.cos(t), y = -150 + frames * 4, z = 150 * math.sin(t)})
    frames = frames + 1
end, 0)
