-- Builds a scene of nodes and layers through the generated "gx" functions, runs it, and
-- logs what it reads back: values, script types of objects made in native code, and the
-- binding errors' texts. The last frame shows the layers.
local director = gx.Director:getInstance()

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    -- One log line each: line breaks inside texts are written as \n.
    LuaLog((table.concat(parts, " "):gsub("\n", "\\n")))
end

-- The error's text without the position a formatted error puts in front.
local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1))
end

local scene = gx.Scene:create()
local red = gx.LayerColor:create({r = 255, g = 0, b = 0, a = 255}, 480, 640)
red:setName("red")
scene:addChild(red)

-- A gradient from blue at the top to yellow at the bottom over the upper right quarter.
local gradient = gx.LayerGradient:create({r = 0, g = 0, b = 255, a = 255}, {r = 255, g = 255, b = 0, a = 255})
gradient:setContentSize({width = 480, height = 320})
gradient:setPosition(480, 320)
scene:addChild(gradient, 1, "gradient")

-- Nested transforms: a half-scale parent moved to (480, 0) holds a 400 x 400 green layer.
local holder = gx.Node:create()
holder:setPosition(480, 0)
holder:setScale(0.5)
scene:addChild(holder, 2, "holder")
local green = gx.LayerColor:create({r = 0, g = 255, b = 0, a = 255}, 400, 400)
holder:addChild(green, 0, "green")

log("children", scene:getChildrenCount(), holder:getChildrenCount())
log("red", red:getContentSize().width, red:getContentSize().height, red:getOpacity())
log("gradient", gradient:getStartColor().b, gradient:getEndColor().r, gradient:getLocalZOrder())
log("holder", holder:getPositionX(), holder:getScale(), green:getParent() == holder)
log("types", tolua.type(scene:getChildByName("gradient")), tolua.type(holder:getChildByName("green")))

local doomed = gx.Node:create() -- only the autorelease pool holds it
director:runWithScene(scene)

local frames = 0
scene:scheduleUpdateWithPriorityLua(function()
    frames = frames + 1
    if frames ~= 1 then
        return
    end
    local running = director:getRunningScene()
    log("running", tolua.type(running), running == scene)
    log("found", tolua.type(running:getChildByName("red")), running:getChildByName("holder"):getScale())
    log("dead", errorText(function() return doomed:getName() end))
    log("count", errorText(function() running:setName() end))
    log("type", errorText(function() running:setLocalZOrder("high") end))
    log("object", errorText(function() running:addChild(7) end))
    log("done")
end, 0)
