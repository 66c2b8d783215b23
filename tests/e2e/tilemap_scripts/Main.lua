-- Loads the orthogonal fixture map, reads its properties, objects and tile properties,
-- changes tiles with setTileGID and setTiles and reads them back, logging each answer.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local scene = gx.Scene:create()
local director = gx.Director:getInstance()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

local map = gx.TMXTiledMap:create("ortho.tmx")
map:setPosition({x = 40, y = 40})
scene:addChild(map)
log("layers", map:getLayerNum(), map:getMapSize().width, map:getTileSize().height)
log("title", map:getProperty("title"), "level", map:getProperty("level"))

local group = map:getObjectGroup("objects")
local spawn = group:getObject("spawn")
log("spawn", spawn.name, spawn.type, spawn.x, spawn.y, spawn.speed)
local fence = group:getObject("fence")
log("fence", #fence.points, fence.points[3].x, fence.points[3].y)
local road = group:getObject("road")
log("road", #road.polylinePoints, road.polylinePoints[3].y, road.rotation)

local water = map:getPropertiesForGID(3)
log("gid 3", water.kind, water.cost)
log("gid 2", map:getPropertiesForGID(2))

local ground = map:getLayer("ground")
local deco = map:getLayer("deco")
ground:setTileGID(8, {x = 0, y = 0})
ground:setTileGID(5, {x = 1, y = 0}, 0x80000000)
ground:setTileGID(6, {x = 2, y = 0}, 0x20000000 + 0x40000000)
deco:setTileGID(5, {x = 9, y = 9})
deco:removeTileAt({x = 1, y = 1})
log("1,0", ground:getTileGIDAt({x = 1, y = 0}, 0))
log("2,0", ground:getTileGIDAt({x = 2, y = 0}, 0))
log("0,0 without flags", ground:getTileGIDAt({x = 0, y = 0}))
log("deco 6,5", deco:getTileGIDAt({x = 6, y = 5}, 0))

-- The runtime puts the calling script's position in front of the text.
local function without_position(text) return (tostring(text):gsub("^%[string \"Main\"%]:%d+: ", "")) end
local ok, err = pcall(function() deco:setTiles({1, 2, 3}) end)
log("short table", ok, without_position(err))
ok, err = pcall(function() deco:setTiles({}) end)
log("empty table", ok, without_position(err))
local cells = {}
for i = 1, 100 do cells[i] = 0 end
cells[1] = 0x40000004
cells[100] = 7
log("setTiles returns the layer", deco:setTiles(cells) == deco)
log("after setTiles", deco:getTileGIDAt({x = 0, y = 0}, 0))
log("after setTiles 9,9", deco:getTileGIDAt({x = 9, y = 9}, 0))
