-- Replaces scenes through four transitions, one after another: a fade, a slide from the
-- left, a page turn and a clockwise radial wipe. Each scene prints the taps its layer gets;
-- taps made while a transition runs reach no scene.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local director = gx.Director:getInstance()
local dispatcher = director:getEventDispatcher()
local frame = 0

-- A scene of one colour with a white square, placed differently in each scene.
local function makeScene(name, r, g, b, squareX)
    local scene = gx.Scene:create()
    local ground = gx.LayerColor:create({r = r, g = g, b = b, a = 255})
    scene:addChild(ground)
    local square = gx.LayerColor:create({r = 255, g = 255, b = 255, a = 255}, 160, 160)
    square:setPosition({x = squareX, y = 240})
    scene:addChild(square)
    local listener = gx.EventListenerTouchOneByOne:create()
    listener:registerScriptHandler(function()
        log("tap on", name)
        return true
    end, 40)
    dispatcher:addEventListenerWithSceneGraphPriority(listener, ground)
    return scene
end

-- At each frame, the transition and the scene it brings in.
local steps = {
    {10, function(scene) return gx.TransitionFade:create(0.5, scene) end, {"B", 40, 90, 200, 600}},
    {60, function(scene) return gx.TransitionSlideInL:create(0.5, scene) end, {"C", 40, 160, 60, 400}},
    {110, function(scene) return gx.TransitionPageTurn:create(0.5, scene, false) end, {"D", 200, 160, 40, 200}},
    {160, function(scene) return gx.TransitionProgressRadialCW:create(0.5, scene) end, {"E", 120, 40, 160, 700}},
}

local first = makeScene("A", 200, 60, 40, 100)
if director:getRunningScene() then director:replaceScene(first) else director:runWithScene(first) end

director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    for _, s in ipairs(steps) do
        if s[1] == frame then
            local transition = s[2](makeScene(unpack(s[3])))
            log("frame", frame, tolua.type(transition))
            director:replaceScene(transition)
        end
    end
end, 0, false)
