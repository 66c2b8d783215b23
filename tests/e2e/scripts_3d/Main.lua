-- Builds oriented boxes through "gx.OBB" and logs containment, overlap and corners; adds
-- the four kinds of light to the scene; gives the default camera the background brush
-- named in brush.txt (a colour brush or a sky box) behind a translucent layer.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local function vec(v)
    return v.x .. "," .. v.y .. "," .. v.z
end

-- Oriented boxes.
local box = gx.OBB:new()
box:set({x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, {x = 0, y = 0, z = 1},
    {x = 1, y = 1, z = 1})
local corners = box:getCorners({{}, {}, {}, {}, {}, {}, {}, {}})
log("stale corner", vec(corners[1]))
local points = {}
for _, x in ipairs({-1, 1}) do
    for _, y in ipairs({-2, 2}) do
        for _, z in ipairs({-3, 3}) do
            points[#points + 1] = {x = x, y = y, z = z}
        end
    end
end
local fitted = gx.OBB:new(points, #points)
log("fitted", vec(fitted._center), vec(fitted._xAxis), vec(fitted._extents))
log("contains", fitted:containPoint({x = 1, y = 0, z = 0}), fitted:containPoint({x = 1.0001, y = 0, z = 0}))
local moved = gx.OBB:new(points, #points)
moved:transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1})
log("touching", fitted:intersects(moved))
moved:transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.0001, 0, 0, 1})
log("apart", fitted:intersects(moved))
local long = fitted:getCorners({{x = 9, y = 9, z = 9}, {}, {}, {}, {}, {}, {}, {}, {x = 7, y = 8, z = 9}, {}})
log("corners", #long, vec(long[1]), vec(long[7]), vec(long[9]))
log("short table", #fitted:getCorners({{}}))
log("empty table", pcall(fitted.getCorners, fitted, {}))
log("reset", fitted:reset() == fitted, vec(fitted._extents))
log("not a box", select(2, pcall(moved.intersects, moved, {})))

-- The scene, its lights and the camera's brush.
local scene = gx.Scene:create()
local director = gx.Director:getInstance()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

local sun = gx.DirectionLight:create({x = 1, y = 0, z = 0}, {r = 255, g = 255, b = 255})
local lamp = gx.PointLight:create({x = 0, y = 10, z = 0}, {r = 255, g = 200, b = 100}, 50)
local spot = gx.SpotLight:create({x = 0, y = 0, z = -1}, {x = 0, y = 0, z = 5}, {r = 0, g = 255, b = 0},
    math.pi / 6, math.pi / 3, 100)
local sky = gx.AmbientLight:create({r = 40, g = 40, b = 40})
for _, light in ipairs({sun, lamp, spot, sky}) do
    scene:addChild(light)
end
log("lights", sun:getLightType(), lamp:getLightType(), spot:getLightType(), sky:getLightType(),
    string.format("%.3f,%.3f,%.3f", sun:getRotation3D().x, sun:getRotation3D().y, sun:getRotation3D().z),
    string.format("%.7f", spot:getCosInnerAngle()))

local brushName = gx.FileUtils:getInstance():getStringFromFile("brush.txt")
local brush
if brushName == "color" then
    brush = gx.CameraBackgroundBrush:createColorBrush({r = 0.2, g = 0.4, b = 0.6, a = 1}, 1)
else
    brush = gx.CameraBackgroundBrush:createSkyboxBrush("px.png", "nx.png", "py.png", "ny.png", "pz.png", "nz.png")
end
log("brush", brush:getBrushType(), brush:isValid())
scene:getDefaultCamera():setBackgroundBrush(brush)

local size = director:getWinSize()
local layer = gx.LayerColor:create({r = 255, g = 255, b = 255, a = 160}, size.width / 2, size.height / 2)
layer:setPosition(size.width / 4, size.height / 4)
scene:addChild(layer)
