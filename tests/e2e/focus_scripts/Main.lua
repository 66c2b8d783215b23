-- Two rows of three buttons and a text field in a column, with D-pad navigation on and a
-- focus listener that logs the widget that lost and the one that gained the focus. Keys
-- and taps come from the command line; halfway the listener is cloned and the source
-- removed and collected, and the clone logs the rest.
local director = gx.Director:getInstance()
local dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local scene = gx.Scene:create()
director:runWithScene(scene)

local column = gxui.VBox:create({width = 600, height = 400})
column:setPosition(180, 120)
local function button(parent, name)
    local widget = gxui.Button:create()
    widget:setName(name)
    widget:ignoreContentAdaptWithSize(false)
    widget:setContentSize({width = 120, height = 60})
    parent:addChild(widget)
    return widget
end
local first
for r = 1, 2 do
    local row = gxui.HBox:create({width = 600, height = 100})
    row:setName("row" .. r)
    for c = 1, 3 do
        local widget = button(row, "b" .. r .. c)
        first = first or widget
    end
    column:addChild(row)
end
local field = gxui.TextField:create("name", dejavu, 26)
field:setName("field")
field:ignoreContentAdaptWithSize(false)
field:setContentSize({width = 300, height = 50})
column:addChild(field)
scene:addChild(column)

local function nameOf(widget)
    return widget and widget:getName() or "nil"
end

local dispatcher = director:getEventDispatcher()
local listener = gx.EventListenerFocus:create()
listener:registerScriptHandler(function(lost, gained)
    log("focus", nameOf(lost), nameOf(gained), tolua.type(gained))
end)
dispatcher:addEventListenerWithFixedPriority(listener, 1)

local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1):gsub("\n", "\\n"))
end
log(errorText(function() listener:registerScriptHandler() end))
log(errorText(function() gx.EventListenerFocus.registerScriptHandler(gx.EventListenerKeyboard:create(), print) end))
log(errorText(function() listener:clone(1) end))
gxui.Widget:enableDpadNavigation(true)
first:requestFocus()

local frame = 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    if frame == 2 then
        local centre = column:getChildByName("row1"):getChildByName("b13"):getWorldPosition()
        log("b13 at", centre.x, centre.y)
    elseif frame == 8 then
        local copy = listener:clone()
        dispatcher:addEventListenerWithFixedPriority(copy, 1)
        dispatcher:removeEventListener(listener)
        listener = nil
        collectgarbage("collect")
        log("cloned", tolua.type(copy))
    end
end, 0, false)
