-- Hands the hand-written constructors and methods values of the wrong class, and the
-- object library's and the reference count's escape hatches what they must refuse, calls the
-- engine's own wiring and steps of the frame loop from inside the pass they start, and logs
-- the errors they raise; the run must go on and end with no sanitizer report.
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
local node = gx.Node:create()
scene:addChild(node)

-- Objects that are not actions in an action list.
log(errorText(function() return gx.Sequence:create(gx.DelayTime:create(0.1), node) end))
log(errorText(function() return gx.Spawn:create({gx.DelayTime:create(0.1), gx.AABB:new()}) end))

-- An object of another class as self.
log(errorText(function() return gx.Scheduler.scheduleScriptFunc(gx.Node:create(), print, 1, false) end))
log(errorText(function() return gx.Menu.alignItemsInRows(node, 1) end))
log(errorText(function() return gx.Console.addCommand(node, {name = "x"}, print) end))
local profile = gxexp.AudioEngine:getDefaultProfile()
log(errorText(function() return getmetatable(profile)[".get"].name(node) end))

-- The language's escape hatches: a hand-written method on an object of another class, a cast
-- to a class the object is not, ownership handed to or taken from an engine object, releases
-- no script retained, singletons kept past their end.
log(errorText(function() return gx.Node.getPosition(gx.AABB:new()) end))
log(errorText(function() return gx.Node.setContentSize(gx.Texture2D:new(), 10, 10) end))
log(errorText(function() return gx.RenderTexture.endToLua(gx.Sprite:create()) end))
log(errorText(function() return tolua.cast(node, "gx.Sprite") end))
log(errorText(function() return tolua.takeownership(gx.Node:create()) end))
log(errorText(function() return tolua.releaseownership(gx.XMLHttpRequest:new()) end))
local child = gx.Node:create()
node:addChild(child)
log(errorText(function() child:release() end))
log(errorText(function() gx.Node:create():autorelease() end))
log(errorText(function()
    local kept = gx.Node:create()
    kept:retain()
    kept:release()
    kept:release()
end))
log(errorText(function() gx.XMLHttpRequest:new():release() end))
local settings, files = gx.UserDefault:getInstance(), gx.FileUtils:getInstance()
gx.UserDefault:destroyInstance()
gx.FileUtils:destroyInstance()
log(errorText(function() return settings:getIntegerForKey("answer") end))
log(errorText(function() return files:isFileExist("Main.lua") end))

-- A listener that sends its own event stops at the deepest nesting; the calls below return.
local dispatcher = director:getEventDispatcher()
local depth, deepest = 0, 0
local again = gx.EventListenerCustom:create("again", function()
    depth = depth + 1
    deepest = math.max(deepest, depth)
    dispatcher:dispatchCustomEvent("again")
    depth = depth - 1
end)
dispatcher:addEventListenerWithFixedPriority(again, 1)
dispatcher:dispatchCustomEvent("again")
dispatcher:removeEventListener(again)
log("nesting", deepest, depth, child:getParent() == node)

-- The engine's own wiring: an error that says what to call instead; the call is not made.
log(errorText(function() director:setEventDispatcher(gx.EventDispatcher:new()) end))
log(errorText(function() node:onEnter() end))
log(errorText(function() gx.MoveBy:create(1, {x = 1, y = 0}):step(0.5) end))
log(errorText(function() gx.Scheduler:setMain(gx.Scheduler:new()) end))
log(errorText(function() KelDeviceStatusListener:getInstance():init() end))
-- An initialiser of a node already in the scene graph; one made with new takes it.
log(errorText(function() node:init() end))
log("fresh init", gx.Sprite:new():init())
-- `new` makes a camera as create does.
log("camera depth", gx.Camera:new():getDepth(), gx.Camera:create():getDepth())

-- What still works: a sequence of actions, a call-func without a function, any number of items.
local steps = {}
local call = gx.CallFunc:create(function(target) steps[#steps + 1] = tolua.type(target) end)
node:runAction(gx.Sequence:create(gx.DelayTime:create(0.05), gx.CallFunc:create("not a function"), call))
local items = {}
for i = 1, 40 do
    items[i] = gx.MenuItemFont:create(tostring(i))
end
log("menu", gx.Menu:create(unpack(items)):getChildrenCount())

local frames = 0
director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 2 then
        -- Steps of the frame loop from inside the pass they start; a touch fed from a timer runs.
        log(errorText(function() director:mainLoop() end))
        log(errorText(function() director:getScheduler():update(0) end))
        log(errorText(function() director:handleTouchesCancel(0, 10, 10) end))
    end
    if frames == 10 then
        log("steps", table.concat(steps, ","))
    end
end, 0, false)
