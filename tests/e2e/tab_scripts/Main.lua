-- A tab control of three tabs, docked where TAB_DOCK says (0 top, the default, 1 left,
-- 2 bottom, 3 right), and three control buttons: one left normal, one highlighted, one
-- disabled. It logs the tab-changed callback and the first button's script handlers of
-- types 7 to 14 with the frame they came in; taps and drags come from the command line.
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
local frame = 0

-- 300 x 240 around (200, 320): the widget's init anchors the control at its centre, so
-- its lower left is at (50, 200).
local tabs = gxui.TabControl:create()
tabs:setContentSize({width = 300, height = 240})
tabs:setHeaderWidth(80)
tabs:setHeaderHeight(30)
tabs:setPosition(200, 320)
tabs:setHeaderDockPlace(tonumber(os.getenv("TAB_DOCK") or "0"))
tabs:setTabChangedEventListener(function(index, event) log(frame, "tab", index, event) end)
local COLOURS = {{r = 200, g = 70, b = 60}, {r = 60, g = 160, b = 80}, {r = 60, g = 90, b = 200}}
for i = 1, 3 do
    local header = gxui.TabHeader:create("Tab " .. i, "header.png", "header_mark.png")
    header:setTitleFontName(dejavu)
    header:setTitleFontSize(16)
    header:setTitleColor({r = 20, g = 20, b = 20, a = 255})
    local container = gxui.Layout:create()
    container:setBackGroundColorType(1)
    container:setBackGroundColor(COLOURS[i])
    tabs:insertTab(i - 1, header, container)
end
scene:addChild(tabs)
log("headers", tabs:getTabCount(), tabs:getTabHeader(1):getTitleText(), tabs:getTabHeader(1):getIndexInTabControl(),
    tolua.type(tabs:getTabHeader(1)), tolua.type(tabs:getTabContainer(1)))

-- 220 x 60 buttons centred at x 650.
local function button(title, y)
    local made = gx.ControlButton:create(title, "DejaVu Sans", 24)
    made:setBackgroundSpriteForState(gxui.Scale9Sprite:create("button_normal.png"), 1)
    made:setBackgroundSpriteForState(gxui.Scale9Sprite:create("button_highlighted.png"), 2)
    made:setBackgroundSpriteForState(gxui.Scale9Sprite:create("button_disabled.png"), 4)
    made:setTitleColorForState({r = 255, g = 255, b = 255}, 1)
    made:setTitleColorForState({r = 255, g = 240, b = 120}, 2)
    made:setTitleColorForState({r = 150, g = 150, b = 150}, 4)
    made:setPreferredSize({width = 220, height = 60})
    made:setPosition(650, y)
    scene:addChild(made)
    return made
end
local pressable = button("Press", 480)
local highlighted = button("Lit", 360)
highlighted:setZoomOnTouchDown(false)
highlighted:setHighlighted(true)
local disabled = button("Off", 240)
disabled:setEnabled(false)
log("button", tolua.type(pressable), pressable:getCurrentTitle(), highlighted:getCurrentTitle(),
    disabled:getCurrentTitle(), disabled:currentState(), pressable:getZoomOnTouchDown(),
    string.format("%.2f", pressable:getScaleRatio()))

local NAMES = {"PRESSED", "DRAGGED_INSIDE", "DRAGGED_OUTSIDE", "DRAGGED_IN", "DRAGGED_OUT", "RELEASED_INSIDE",
               "RELEASED_OUTSIDE", "CANCELLED"}
local handlers = ScriptHandlerMgr:getInstance()
for bit = 0, 7 do
    handlers:registerScriptHandler(pressable, function(sender, mask)
        log(frame, "control", NAMES[bit + 1], mask, tolua.type(sender), string.format("%.2f", pressable:getScale()))
    end, 7 + bit)
end
-- The disabled button ignores touches; a handler on it would say otherwise.
handlers:registerScriptHandler(disabled, function() log(frame, "disabled button pressed") end, 7)

scene:scheduleUpdateWithPriorityLua(function()
    frame = frame + 1
end, 0)
