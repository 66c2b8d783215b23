-- Builds sequences of actions through the script constructors and runs them on two
-- coloured squares: a path of moves, an eased rise, a tint and a Bezier hop, then a
-- spawn of a spline, a fade and a scale. A call-func logs where each square ends.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local function round(v) return math.floor(v + 0.5) end

local function square(r, g, b, x, y)
    local layer = gx.LayerColor:create({r = r, g = g, b = b, a = 255}, 80, 80)
    layer:setPosition({x = x, y = y})
    return layer
end

local scene = gx.Scene:create()
local red = square(255, 0, 0, 40, 40)
local green = square(0, 200, 0, 600, 80)
scene:addChild(red)
scene:addChild(green)
local director = gx.Director:getInstance()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

local report = gx.CallFunc:create(function(node, extra)
    local x, y = node:getPosition()
    log(extra and extra.name or "square", "at", round(x), round(y))
end, {name = "red"})

red:runAction(gx.Sequence:create({
    gx.MoveBy:create(0.5, {x = 400, y = 0}),
    gx.EaseSineInOut:create(gx.MoveBy:create(0.5, {x = 0, y = 300})),
    gx.TintTo:create(0.25, 0, 0, 255),
    gx.BezierBy:create(0.5, {{x = 0, y = 100}, {x = -200, y = 100}, {x = -200, y = 0}}),
    report,
}))

green:runAction(gx.Sequence:create(
    gx.DelayTime:create(0.25),
    gx.Spawn:create(
        gx.CatmullRomBy:create(1, {{x = 0, y = 0}, {x = 100, y = 200}, {x = 200, y = 0}}),
        gx.FadeTo:create(1, 128),
        gx.ScaleTo:create(1, 0.5)),
    gx.CallFunc:create(function(node)
        local x, y = node:getPosition()
        log("green at", round(x), round(y), node:getOpacity())
    end)))
