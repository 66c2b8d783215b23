-- Shows the orthogonal fixture map through the fast tile map, a TGA tile map above it, both
-- under a parallax node that an action scrolls: the map follows fully, the TGA map by half.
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

local map = gxexp.TMXTiledMap:create("ortho.tmx")
log("fast map", map:getDescription(), map:getMapSize().width, map:getProperty("title"))
local ground = map:getLayer("ground")
log("ground", ground:getDescription(), ground:getProperty("name"))
ground:setTileGID(8, {x = 0, y = 0})
-- The fetched tile is drawn by its sprite, lifted by half a tile.
local sprite = ground:getTileAt({x = 2, y = 0})
local at = ground:getPositionAt({x = 2, y = 0})
sprite:setPosition({x = at.x, y = at.y + 16})
log("ground 2,0", at.x, at.y)
-- A fetched cell keeps its gid and flags.
log("ground gids", ground:getTileGIDAt({x = 0, y = 0}), ground:getTileGIDAt({x = 2, y = 0}, 0))

local atlas = gx.TileMapAtlas:create("tiles.png", "map.tga", 32, 32)
local tile = atlas:getTileAt({x = 2, y = 0})
log("tga", atlas:getContentSize().width, atlas:getContentSize().height, tile.r)
atlas:setTile({r = 6, g = 0, b = 0}, {x = 2, y = 0})
log("tga after setTile", atlas:getTileAt({x = 2, y = 0}).r)

local parallax = gx.ParallaxNode:create()
parallax:addChild(map, 0, {x = 1, y = 1}, {x = 40, y = 40})
parallax:addChild(atlas, 1, {x = 0.5, y = 0.5}, {x = 500, y = 300})
parallax:addChild(gx.Node:create())
log("parallax children", parallax:getChildrenCount())
scene:addChild(parallax)
parallax:runAction(gx.MoveBy:create(0.5, {x = -60, y = 0}))
