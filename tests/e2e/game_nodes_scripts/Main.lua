-- One scene of the small game nodes: a camera of flag 2 flies along "flight.c3b" over boxes
-- standing on a water surface; in 2D, a trail follows a turning arm, entities in a container
-- turn to screen headings, and a HUD anchor carries a tag over a moving marker. Logs the
-- converted headings, the turn rates and where things ended.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local function fixed(x)
    return string.format("%.2f", x)
end

local director = gx.Director:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
local size = director:getWinSize()

-- The flight, drawn before the scene's own camera, so that the 2D nodes lie over it.
local camera = kel.AnimatedCamera:create()
camera:initPerspective(60, size.width / size.height, 0.5, 200)
camera:setCameraFlag(2)
camera:setDepth(-1)
scene:addChild(camera)
camera:playAnimation("flight.c3b")

local water = kel.WaterSurface:create()
water:setSurfaceSize({width = 9, height = 9})
water:setFlowTexture("ripple.png")
water:setReflectionTexture("reflection.png")
water:setGatherRate(1.5)
water:setSpeed(0.5)
water:setPosition3D({x = 0, y = -1.01, z = -1})
scene:addChild(water)
water:setCameraMask(2)
for _, spot in ipairs({{0, 0, 0}, {4, 0, -3}, {-3, 0, -6}, {6, 0, 4}}) do
    local box = gx.Sprite3D:create("cube.c3b")
    box:setPosition3D({x = spot[1], y = spot[2], z = spot[3]})
    scene:addChild(box)
    box:setCameraMask(2)
end

-- A trail behind an arm turning once a second.
local pivot = gx.Node:create()
pivot:setPosition({x = 170, y = 470})
scene:addChild(pivot)
local arm = gx.Node:create()
arm:setPosition({x = 120, y = 0})
pivot:addChild(arm)
pivot:runAction(gx.RepeatForever:create(gx.RotateBy:create(1, -360)))
local trail = kel.TrailRibbon:create(12)
trail:setSpaceNode(scene)
trail:setTarget(arm, -30, 30)
trail:setFollowFactor(0.4)
trail:setTexture("trail.png")
scene:addChild(trail)

-- Entities in a container: three set at once, one turning over half a second.
local container = kel.Entity3DContainer:create()
scene:addChild(container)
local function entity(x, y)
    local node = kel.Entity3DNode:create()
    node:setPosition({x = x, y = y})
    local cube = gx.Sprite3D:create("cube.c3b")
    cube:setScale(22)
    node:addChild(cube)
    container:addChild(node)
    return node
end
for i, heading in ipairs({45, 135, -135, 90}) do
    local node = entity(560 + i * 80, 90 + i * 30)
    node:setRotation(heading, 0)
    log("heading", heading, fixed(node:getRotation()))
end
local turning = entity(560, 230)
turning:setRotation(170)
log("turn rate", fixed(turning:setRotation(200, 0.5)))

-- A HUD tag over a marker that moves right for a second.
local marker = gx.Node:create()
marker:setPosition({x = 100, y = 150})
scene:addChild(marker)
marker:addChild(gx.LayerColor:create({r = 240, g = 240, b = 60, a = 255}, 20, 20))
marker:runAction(gx.MoveBy:create(1, {x = 300, y = 0}))
local anchor = kel.HudAnchorNode:create()
anchor:setTargetNode(marker)
anchor:setSpaceNode(scene)
scene:addChild(anchor)
local tag = gx.LayerColor:create({r = 255, g = 80, b = 80, a = 255}, 60, 12)
tag:setPosition({x = -20, y = 30})
anchor:addChild(tag)

scene:runAction(gx.Sequence:create(gx.DelayTime:create(1.2), gx.CallFunc:create(function()
    log("turned", fixed(turning:getRotation()))
    log("anchor", fixed(anchor:getPositionX()), fixed(anchor:getPositionY()))
    local eye = camera:getPosition3D()
    log("camera", fixed(eye.x), fixed(eye.y), fixed(eye.z))
    log("entity order", container:getChildren()[1]:getLocalZOrder(), container:getChildren()[5]:getLocalZOrder())
end)))
