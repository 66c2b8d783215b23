-- Runs grid and tile effects in one sequence on a node grid: waves, then a lens that carries
-- on from the waves' last shape (ReuseGrid), the plain picture again (StopGrid), a tile fade
-- reversed through gx.GridAction:reverse, shuffled tiles and the plain picture at the end.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local function layer(r, g, b, x, y, w, h)
    local l = gx.LayerColor:create({r = r, g = g, b = b, a = 255}, w, h)
    l:setPosition({x = x, y = y})
    return l
end

local scene = gx.Scene:create()
local grid = gx.NodeGrid:create()
grid:addChild(layer(20, 20, 40, 0, 0, 960, 640))
for i = 0, 7 do
    local red = i % 2 == 0
    grid:addChild(layer(red and 220 or 60, red and 60 or 160, red and 60 or 220, i * 120, 0, 60, 640))
end
for j = 0, 4 do
    grid:addChild(layer(240, 220, 80, 0, 60 + j * 120, 960, 16))
end
grid:addChild(layer(255, 255, 255, 400, 240, 160, 160))
scene:addChild(grid)
local director = gx.Director:getInstance()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

local cells = {width = 16, height = 12}
local tiles = {width = 8, height = 6}

local waves = gx.Waves3D:create(0.5, cells, 2, 30)
waves:setAmplitudeRate(0.8)
log("waves amplitude", waves:getAmplitude(), "rate", string.format("%.1f", waves:getAmplitudeRate()))

local lens = gx.Lens3D:create(0.5, cells, {x = 480, y = 320}, 220)
local p = lens:getPosition()
log("lens at", p.x, p.y, "effect", string.format("%.1f", lens:getLensEffect()))

local fade = gx.FadeOutTRTiles:create(0.5, tiles)
local back = fade:reverse()
log("reversed", tolua.type(back), string.format("%.2f", back:getDuration()))
local ok, message = pcall(function() return fade:reverse(1) end)
log("reverse with an argument:", ok, (message:gsub("\n", "|")))

grid:runAction(gx.Sequence:create({
    waves,
    gx.ReuseGrid:create(1),
    lens,
    gx.StopGrid:create(),
    gx.DelayTime:create(0.25),
    back,
    gx.ShuffleTiles:create(0.5, tiles, 7),
    gx.StopGrid:create(),
    gx.CallFunc:create(function() log("effects done") end),
}))
