-- Builds widgets in a scene, installs touch and click listeners and logs what they
-- receive; reads and writes a layout parameter's margin and logs the error texts of the
-- widget functions. Taps come from the command line; frames are counted by a script timer.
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

-- A 200 x 100 widget at the centre of the 960 x 640 window.
local button = gxui.Widget:create()
button:setName("button")
button:setContentSize({width = 200, height = 100})
button:setPosition(480, 320)
button:setTouchEnabled(true)
button:addTouchEventListener(function(sender, event)
    log("touch", tolua.type(sender), sender:getName(), event)
end)
-- Replaced at once: only the second click function is called.
button:addClickEventListener(function() log("first click function") end)
button:addClickEventListener(function(sender)
    log("click", tolua.type(sender), sender:getName())
end)
scene:addChild(button)

-- Margins: absent fields read as 0; the table is a new one each time.
local parameter = gxui.LinearLayoutParameter:create()
parameter:setMargin({left = 12.5})
local margin = parameter:getMargin()
log("margin", margin.left, margin.top, margin.right, margin.bottom)
parameter:setMargin({left = 1, top = "2", right = 3, bottom = 4})
margin = parameter:getMargin()
log("margin", margin.left, margin.top, margin.right, margin.bottom)
button:setLayoutParameter(parameter)
log("parameter", tolua.type(button:getLayoutParameter()), button:getLayoutParameter():getLayoutType())

-- Wrong counts, and a widget function on an object of another class.
log(errorText(function() button:addTouchEventListener() end))
log(errorText(function() button:addClickEventListener(print, print) end))
log(errorText(function() parameter:setMargin() end))
log(errorText(function() parameter:getMargin(1) end))
log(errorText(function() gxui.Widget.addClickEventListener(parameter, print) end))

-- Not kept: gone once this frame's objects are released.
local lost = gxui.Widget:create()

local frame = 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    if frame == 2 then
        log(errorText(function() lost:addTouchEventListener(print) end))
        log(errorText(function() lost:addClickEventListener(print) end))
        log(errorText(function() lost:setLayoutParameter(parameter) end))
    end
end, 0, false)
