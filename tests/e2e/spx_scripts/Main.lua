-- Creates SPX sprites through kel.SPX_DataCache from the fixture files beside the package,
-- registers the six handlers, selects actions and logs each handler call and the error
-- texts of the handler operations. Taps and drags come from the command line.
local director = gx.Director:getInstance()

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog((table.concat(parts, " "):gsub("\n", "\\n")))
end

-- The error's text without the position a formatted error puts in front.
local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1))
end

local scene = gx.Scene:create()
director:runWithScene(scene)

-- One frame per update, so that what the handlers see does not hang on the clock.
local walker = kel.SPX_DataCache:createSprite("hero.spx", false)
walker:setScale(3)
walker:setPosition({x = 160, y = 360})
scene:addChild(walker)
walker:setExtraFrameDelay(-1000)
walker:selectAction("walk")
log("walker", tolua.type(walker), walker:getSource(), walker:getActionName(-1), walker:getFrameCount())

local rounds = 0
walker:addFrameEventHandler(function(sprite, action, frame)
    log("frame", tolua.type(sprite), action, frame)
end, "walk", 2)
walker:addFrameEventHandler(function(sprite, action, frame)
    log("walk ended", action, frame)
end, "walk", -1)
walker:addFrameEventHandler(function(sprite, action, frame)
    rounds = rounds + 1
    log("any ended", action, frame, rounds)
    if rounds == 2 then
        sprite:stopAtFrame(1)
    end
end)
walker:addLoadedDataEventHandler(function(sprite) log("loaded data", sprite:getSource()) end)
walker:addLoadedImageEventHandler(function(sprite) log("loaded image", tolua.type(sprite)) end)
local changes = 0
walker:addEachFrameEventHandler(function(sprite, seconds)
    changes = changes + 1
    if changes == 1 then log("first change", seconds) end
end)

-- Stopped at their first frame, each under one transform code.
local codes = {}
for code = 0, 7 do
    local sprite = kel.SPX_DataCache:createSprite("hero.spx")
    sprite:selectAction("t" .. code)
    sprite:stop()
    sprite:setScale(2)
    sprite:setPosition({x = 380 + (code % 4) * 150, y = code < 4 and 470 or 300})
    scene:addChild(sprite)
    codes[#codes + 1] = sprite
end

-- The touch target: frame 0 of "t0", hit only on its left column (screen x 96..144,
-- y 100..196); a click replaces its click function.
local target = kel.SPX_DataCache:createSprite("hero.spx", false)
target:setScale(3)
target:setPosition({x = 144, y = 100})
target:stop()
scene:addChild(target)
target:setTouchEnabled(true)
target:addClickEventHandler(function() log("first click function") end)
target:addClickEventHandler(function(sprite) log("click", tolua.type(sprite)) end)
target:addTouchEventHandler(function(sprite, location, phase)
    log("touch", phase, math.floor(location.x + 0.5), math.floor(location.y + 0.5))
end)

local detached = walker:createFrameNode("walk", 2)
detached:setScale(2)
detached:setPosition({x = 880, y = 100})
scene:addChild(detached)
log("frame node", tolua.type(detached), detached:getChildrenCount())
log("key point", walker:getActionKeyPoint("head", "walk").x, walker:getActionKeyPoint("head").y)

-- The texts of the handler operations' errors.
local f = function() end
local calls = {
    function() walker.addFrameEventHandler(walker, f, "walk") end,
    function() walker.addClickEventHandler(walker) end,
    function() walker.addLoadedDataEventHandler(walker, f, f) end,
    function() walker.addLoadedImageEventHandler(walker) end,
    function() walker.addEachFrameEventHandler(walker, f, 1, 2) end,
    function() walker.addTouchEventHandler(walker, f, f) end,
    function() walker.addFrameEventHandler(nil, f) end,
    function() walker.addClickEventHandler(nil, f) end,
    function() walker.addLoadedDataEventHandler(nil, f) end,
    function() walker.addLoadedImageEventHandler(nil, f) end,
    function() walker.addEachFrameEventHandler(nil, f) end,
    function() walker.addTouchEventHandler(nil, f) end,
}
for _, call in ipairs(calls) do
    log("error", errorText(call))
end
-- A name or index that does not convert registers nothing.
walker:addFrameEventHandler(function() log("never") end, "walk", {})
