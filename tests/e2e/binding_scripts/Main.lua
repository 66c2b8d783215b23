-- Calls the hand-written functions of the file layer, the event listeners, the engine
-- additions, the float action and the texture cache, and logs their results and error
-- texts. Taps and keys come from the command line; frames are counted by a script timer.
local director = gx.Director:getInstance()
local dispatcher = director:getEventDispatcher()
local files = gx.FileUtils:getInstance()
local root = files:getWritablePath() .. "fixture/"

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

-- Script functions the engine keeps under handler ids.
local kept = debug.getregistry()["toluafix_refid_function_mapping"]
local function liveHandlers()
    local count = 0
    for _ in pairs(kept) do count = count + 1 end
    return count
end
local function isKept(f)
    for _, g in pairs(kept) do
        if g == f then return true end
    end
    return false
end

local scene = gx.Scene:create()
director:runWithScene(scene)

-- Files ---------------------------------------------------------------------------------
local bytes = files:getDataFromFile(root .. "nul.bin")
log("data", #bytes, string.byte(bytes, 1, -1))
log("text", files:getStringFromFile(root .. "nul.bin"))
log("missing", tostring(files:getDataFromFile(root .. "none.bin")), "[" .. files:getStringFromFile(root .. "none.bin") .. "]")

-- Keys of the listing (with their type) and the entries below the fixture root.
local function listing(t)
    local keys, entries = {}, {}
    for key, entry in pairs(t) do
        keys[#keys + 1] = type(key) .. " " .. key
        entries[#entries + 1] = entry.path:sub(#root + 1) .. (entry.isdir and "/" or "")
    end
    table.sort(keys)
    table.sort(entries)
    return table.concat(keys, ","), table.concat(entries, ",")
end

local visitor = function(t) log("tree", listing(t)) end
files:visitDirectory(visitor, root .. "tree")
log("visitor released", not isKept(visitor))
files:visitDirectory(function(t) log("recursive", listing(t)) end, root .. "tree", true)
files:visitDirectory(function(t) log("loop", listing(t)) end, root .. "loop", true)
files:visitDirectory(function(t) log("no folder", next(t) == nil) end, root .. "nowhere")
local called = false
files:visitDirectory(function() called = true end, root .. "tree", true, 1)
log("four arguments", called)
log("store", gx.UserDefault:getInstance() == gx.UserDefault:getInstance(), tolua.type(gx.UserDefault:getInstance()))
log(errorText(function() gx.FileUtils.getDataFromFile(nil, "x") end))
log(errorText(function() files:getStringFromFile({}) end))
log(errorText(function() files:getDataFromFile() end))
log(errorText(function() gx.UserDefault:getInstance(1) end))

-- Engine additions ----------------------------------------------------------------------
local application = gx.Application:getInstance()
log("platform", application:getTargetPlatform(), application:isIOS64bit(), application:is64BitIOSDevice())
log(errorText(function() gx.Application.isIOS64bit(nil) end))
log(errorText(function() application:is64BitIOSDevice(1) end))
log(errorText(function() director:getOpenGLView():getAllTouches(1) end))

local properties = gx.Properties:createNonRefCounted(root .. "game.properties")
-- The file's top level is a namespace without a name; "game" is its first.
local game = properties:getNextNamespace()
log("properties", tolua.type(properties), "[" .. properties:getNamespace() .. "]", game:getNamespace(),
    game:getString("title"), game:getInt("speed"))
properties, game = nil, nil
collectgarbage()
collectgarbage()
-- A file that cannot be read gives a properties object without namespaces.
log("missing properties", gx.Properties:createNonRefCounted(root .. "none.properties"):getNextNamespace())
log(errorText(function() gx.Properties:createNonRefCounted() end))
log(errorText(function() gx.Properties:createNonRefCounted({}) end))

-- Actions and textures ------------------------------------------------------------------
local orbit = gx.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0)
log("reverse", tolua.type(orbit:reverse()))
log("spherical", orbit:sphericalRadius(7, 8, 9))
log(errorText(function() orbit:sphericalRadius(1) end))
log(errorText(function() gx.ActionCamera.reverse(nil) end))

local steps = {}
local holder = gx.Node:create()
scene:addChild(holder)
holder:runAction(gx.ActionFloat:create(0.1, 0, 10, function(value) steps[#steps + 1] = string.format("%g", value) end))
log(errorText(function() gx.ActionFloat:create(1, {}, 2, print) end))
log(errorText(function() gx.ActionFloat:create(1, 2, 3) end))

local cache = director:getTextureCache()
-- The image arrives on some later frame: what it brought is logged at the end.
local image
local onImage = function(texture)
    image = table.concat({tolua.type(texture), texture:getPixelsWide(), texture:getPixelsHigh()}, " ")
end
local onNoImage = function(texture) log("no image", tostring(texture)) end
cache:addImageAsync(root .. "dot.png", onImage)
cache:addImageAsync(root .. "none.png", onNoImage)
log("images kept while loading", isKept(onImage), isKept(onNoImage))
log(errorText(function() cache:addImageAsync(root .. "dot.png") end))
log(errorText(function() gx.TextureCache.addImageAsync(nil, "a", print) end))

-- Listeners -----------------------------------------------------------------------------
-- Keyboard: the second key-pressed function replaces the first and releases it; a type
-- that is not the keyboard's is an error and changes nothing. The clone goes on after its source is gone.
local keys = gx.EventListenerKeyboard:create()
local firstPressed = function(code) log("first pressed", code) end
keys:registerScriptHandler(firstPressed, 38)
keys:registerScriptHandler(function(code, event) log("released", code, tolua.type(event)) end, 39)
local keyHandlers = liveHandlers()
keys:registerScriptHandler(function(code, event) log("pressed", code, tolua.type(event)) end, 38)
log("replaced", liveHandlers() == keyHandlers, isKept(firstPressed))
log(errorText(function() keys:registerScriptHandler(function() log("touch on keyboard") end, 40) end))
log("refused", liveHandlers() == keyHandlers)
local keyClone = keys:clone()
log("clone", tolua.type(keyClone), liveHandlers() - keyHandlers)
dispatcher:addEventListenerWithFixedPriority(keyClone, 1)
log(errorText(function() keys:registerScriptHandler(print) end))

-- One by one: what the began function answers decides whether the touch is claimed,
-- which shows in whether the listener sees the touch end.
local answers = {{"nil", nil}, {"false", false}, {"0", 0}, {"0.5", 0.5}, {"text", "x"},
                 {"true", true}, {"1", 1}, {"2.5", 2.5}, {"'1'", "1"}}
for i, answer in ipairs(answers) do
    local listener = gx.EventListenerTouchOneByOne:create()
    listener:registerScriptHandler(function() return answer[2] end, 40)
    listener:registerScriptHandler(function() log("claimed by", answer[1]) end, 42)
    dispatcher:addEventListenerWithFixedPriority(listener, i)
end

-- A swallowing listener never added itself; its clone claims the second tap and swallows
-- it from the listeners after it.
local taps = 0
local swallower = gx.EventListenerTouchOneByOne:create()
swallower:setSwallowTouches(true)
swallower:registerScriptHandler(function(touch, event)
    taps = taps + 1
    log("began", taps, tolua.type(touch), tolua.type(event))
    return taps == 2
end, 40)
local swallowClone = swallower:clone()
log("swallow clone", swallowClone:isSwallowTouches())
dispatcher:addEventListenerWithFixedPriority(swallowClone, 20)
local watcher = gx.EventListenerTouchOneByOne:create()
watcher:registerScriptHandler(function() log("watcher saw tap", taps) return false end, 40)
dispatcher:addEventListenerWithFixedPriority(watcher, 21)

local bare = gx.EventListenerTouchOneByOne:create():clone()
log("bare", tolua.type(bare), bare:checkAvailable(), bare:isSwallowTouches())
log(errorText(function() gx.EventListenerTouchOneByOne.clone(nil) end))
log(errorText(function() bare:clone(1) end))

-- All at once: arrays of touches, and the view's own list while the finger is down.
local all = gx.EventListenerTouchAllAtOnce:create()
all:registerScriptHandler(function(touches, event)
    local view = director:getOpenGLView():getAllTouches()
    log("touches began", #touches, tolua.type(touches[1]), tolua.type(event), #view, tolua.type(view[1]))
end, 44)
all:registerScriptHandler(function(touches) log("touches ended", #touches) end, 46)
dispatcher:addEventListenerWithFixedPriority(all, 30)
log("bare all", gx.EventListenerTouchAllAtOnce:create():clone():checkAvailable())

-- Mouse: type 52 is not the mouse's, an error that changes nothing.
local mouse = gx.EventListenerMouse:create()
local mouseHandlers = liveHandlers()
log(errorText(function() mouse:registerScriptHandler(print, 52) end))
log("mouse 52", liveHandlers() == mouseHandlers)
mouse:registerScriptHandler(print, 48)
log("mouse clone", tolua.type(mouse:clone()), liveHandlers() - mouseHandlers)
log(errorText(function() mouse:registerScriptHandler(print) end))
log(errorText(function() gx.EventListenerMouse.registerScriptHandler(nil, print, 48) end))

-- Custom: each event of the name, none of another.
local updates = 0
local custom = gx.EventListenerCustom:create("director_after_update", function(event)
    updates = updates + 1
    if updates == 1 then log("custom", tolua.type(event), event:getEventName()) end
end)
dispatcher:addEventListenerWithFixedPriority(custom, 1)
local silent = gx.EventListenerCustom:create("never_sent", function() log("never") end)
dispatcher:addEventListenerWithFixedPriority(silent, 1)
log(errorText(function() gx.EventListenerCustom:create("x") end))
-- A script sends an event of its own by name, with no data; the data argument is not there.
local sent = gx.EventListenerCustom:create("script_ping", function(event)
    log("sent", tolua.type(event), event:getEventName())
end)
dispatcher:addEventListenerWithFixedPriority(sent, 1)
dispatcher:dispatchCustomEvent("script_ping")
log(errorText(function() dispatcher:dispatchCustomEvent("script_ping", {}) end))
local acceleration = gx.EventListenerAcceleration:create(print)
log("acceleration", tolua.type(acceleration))
log(errorText(function() gx.EventListenerAcceleration:create() end))

-- Frames --------------------------------------------------------------------------------
local frame = 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    if frame == 3 then
        log("source gone", errorText(function() keys:clone() end))
    elseif frame == 10 then
        log("steps", table.concat(steps, " "))
        log("updates", updates - frame)
    elseif frame > 10 and image then
        log("image", image)
        log("images released", isKept(onImage), isKept(onNoImage))
        image = nil
    end
end, 0, false)
