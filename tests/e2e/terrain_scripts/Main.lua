-- A terrain made from a data table with only a few keys (the rest take their defaults and
-- the crack-fix mode is 1), seen from a perspective camera of flag 2. Logs its size and
-- height range, the height at one point asked in both forms, the normal from the
-- four-value form and the error texts of a bad mode and a bad call.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1))
end

local director = gx.Director:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
local size = director:getWinSize()

local camera = gx.Camera:createPerspective(60, size.width / size.height, 0.05, 50)
camera:setCameraFlag(2)
scene:addChild(camera)
camera:setPosition3D({x = 0, y = 1.6, z = 2.4})
camera:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0})

local detailMaps = {}
for i = 1, 5 do
    detailMaps[i] = {_detailMapSrc = "detail" .. i .. ".png", _detailMapSize = 2 * i}
end
local terrain = gx.Terrain:create({
    _heightMapSrc = "hills.png",
    _alphaMapSrc = "alpha.png",
    _detailMaps = detailMaps,
    _detailMapAmount = 4,
})
log("created", terrain ~= nil)
scene:addChild(terrain)
terrain:setCameraMask(2)

local terrainSize = terrain:getTerrainSize()
log("size", terrainSize.width, terrainSize.height)
log("range", string.format("%.3f %.3f", terrain:getMinHeight(), terrain:getMaxHeight()))
local a = terrain:getHeight(0.35, -0.45)
local b = terrain:getHeight({x = 0.35, y = -0.45})
log("agree", a == b, string.format("%.4f", a))
local h, n = terrain:getHeight(0.35, -0.45, {x = 0, y = 0, z = 0})
log("normal", h == a, string.format("%.3f %.3f %.3f", n.x, n.y, n.z))
local h2, n2 = terrain:getHeight({x = 0.35, y = -0.45}, {x = 0, y = 0, z = 0})
log("table normal", h2 == a, n2.y == n.y)
log("outside", terrain:getHeight(5, 5))
log("refused", gx.Terrain:create({_heightMapSrc = "missing.png"}) == nil)
log("bad mode", errorText(function() gx.Terrain:create({}, "x") end))
log("bad call", errorText(function() terrain:getHeight("a", "b", "c", "d") end))
