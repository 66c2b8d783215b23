-- A perspective camera of flag 2 orbits coloured quads at several depths (camera mask 2)
-- under a label that the default camera draws, a twelfth of a turn every 30 frames (the
-- camera of flag 2 culls back faces, so it stays in front of the quads). Logs
-- projections through the camera, box, ray and matrix answers, a screen capture's answer
-- and two error texts.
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
local size = director:getWinSize()
log("window", size.width, size.height)

local camera = gx.Camera:createPerspective(60, size.width / size.height, 1, 2000)
camera:setCameraFlag(2)
scene:addChild(camera)

-- Projections while the camera stands at (0, 0, 500) looking at the origin.
camera:setPosition3D({x = 0, y = 0, z = 500})
camera:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0})
local centre = camera:project({x = 0, y = 0, z = 0})
log("project", string.format("%.2f,%.2f", centre.x, centre.y))
local glCentre = camera:projectGL({x = 0, y = 100, z = 0})
local downCentre = camera:project({x = 0, y = 100, z = 0})
log("projectGL flips y", string.format("%.2f", glCentre.y + downCentre.y))
log("unproject near", vec(camera:unproject({x = size.width / 2, y = size.height / 2, z = 0})))
local destination = {x = 9, y = 9, z = 9}
log("unproject far", vec(camera:unproject(size, {x = size.width / 2, y = size.height / 2, z = 1}, destination)))
log("depth", string.format("%.2f", camera:getDepthInView({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})))

-- Boxes.
local box = gx.AABB:new({x = -1, y = -2, z = -3}, {x = 1, y = 2, z = 3})
log("box", vec(box._min), vec(box._max), vec(box:getCenter()), box:isEmpty())
log("contains", box:containPoint({x = 1, y = 0, z = 0}), box:containPoint({x = 1.5, y = 0, z = 0}))
local corners = box:getCorners({})
log("corners", #corners, vec(corners[1]), vec(corners[7]))
box:transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1})
log("moved", vec(box._min), vec(box._max))
log("visible", camera:isVisibleInFrustum(gx.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1})),
    camera:isVisibleInFrustum(gx.AABB:new({x = -1, y = -1, z = 600}, {x = 1, y = 1, z = 700})))
local empty = gx.AABB:new()
log("empty", empty:isEmpty(), empty:reset() == empty)
empty:updateMinMax({{x = 1, y = 2, z = 3}, {x = -1, y = 0, z = 5}}, 2)
log("grown", vec(empty._min), vec(empty._max), empty:isEmpty())
empty._min = {x = -5, y = -5, z = -5}
log("field", vec(empty._min))

-- Rays against an oriented box.
local ray = gx.Ray:new({x = -10, y = 0, z = 0}, {x = 2, y = 0, z = 0})
local target = gx.OBB:new(gx.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1}))
local hit, distance = ray:intersects(target)
log("ray", vec(ray._direction), hit, string.format("%.2f", distance))
ray:set({x = -10, y = 5, z = 0}, {x = 1, y = 0, z = 0})
log("miss", ray:intersects(target))
ray:transform({3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1})
log("ray moved", vec(ray._origin), vec(ray._direction))
log("not a box", errorText(function() return ray:intersects({}) end))

-- Matrices.
local function row(m)
    local parts = {}
    for i = 1, #m do parts[i] = string.format("%g", m[i]) end
    return table.concat(parts, ",")
end
local product = mat4_multiply(mat4_createTranslation(1, 0, 0), mat4_createTranslation({x = 0, y = 2, z = 0}))
log("multiply", row(product))
local parts = mat4_decompose(mat4_createRotationZ(mat4_setIdentity(product), math.pi / 2), nil, {}, nil)
log("decompose", parts.scale, parts.translation, string.format("%.4f,%.4f", parts.rotation.z, parts.rotation.w))
log("short matrix", select("#", mat4_getInversed({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0})))
log("cross", vec(vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0})))
log("transform", vec(mat4_transformVector(product, 1, 1, 1, 1)))

-- The scene: quads at several depths for the orbiting camera, a label for the default one.
local quads = {
    {color = {r = 255, g = 0, b = 0, a = 255}, at = {x = -220, y = -60, z = 0}},
    {color = {r = 0, g = 200, b = 0, a = 255}, at = {x = 40, y = -60, z = -200}},
    {color = {r = 0, g = 0, b = 255, a = 255}, at = {x = -60, y = 40, z = 100}},
    {color = {r = 255, g = 220, b = 0, a = 255}, at = {x = 120, y = 60, z = -400}},
}
for _, q in ipairs(quads) do
    -- The depth sits on a holder: the layer's own draw adds its z once more.
    local holder = gx.Node:create()
    holder:setPosition3D(q.at)
    holder:addChild(gx.LayerColor:create(q.color, 120, 120))
    scene:addChild(holder)
    -- After addChild, which gives a child its parent's mask.
    holder:setCameraMask(2, true)
end
local label = gx.Label:createWithTTF("orbit", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 40)
label:setPosition(size.width / 2, size.height - 40)
scene:addChild(label)

-- A camera that only the autorelease pool holds: dead on the next frame.
local doomed = gx.Camera:create()

local frames = 0
scene:scheduleUpdateWithPriorityLua(function()
    local angle = frames * 2 * math.pi / 360
    camera:setPosition3D({x = 600 * math.sin(angle), y = 150, z = 600 * math.cos(angle)})
    camera:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0})
    if frames == 1 then
        log("dead", errorText(function() doomed:unproject({x = 0, y = 0, z = 0}) end))
        log("count", errorText(function() camera:unproject(size, {x = 0, y = 0, z = 0}) end))
    end
    if frames == 2 then
        gx.utils:captureScreen(function(saved, path)
            log("captured", saved, path:sub(-#"capture.png"))
        end, "capture.png")
    end
    frames = frames + 1
end, 0)
