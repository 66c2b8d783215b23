-- A vertical scroll view of thirty coloured rows with a button on one of them, shown at the
-- top of its content. It logs the scroll events (without the container moves), the
-- button's clicks and the inner container's y at fixed frames; drags and taps come from
-- the command line.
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

local ROWS, ROW_HEIGHT = 30, 60
local view = gxui.ScrollView:create()
view:setContentSize({width = 400, height = 400})
view:setPosition(280, 120)
view:setInnerContainerSize({width = 400, height = ROWS * ROW_HEIGHT})
for i = 1, ROWS do
    local row = gxui.Layout:create()
    row:setBackGroundColorType(1)
    row:setBackGroundColor({r = (i * 53) % 200 + 40, g = (i * 97) % 200 + 40, b = (i * 29) % 200 + 40})
    row:setContentSize({width = 400, height = ROW_HEIGHT})
    row:setPosition(0, (ROWS - i) * ROW_HEIGHT)
    view:addChild(row)
end
-- On row 7, under the window point (480, 500) while the view shows its top.
local button = gxui.Button:create()
button:setTitleFontName(dejavu)
button:setTitleFontSize(30)
button:setTitleText("Press")
button:ignoreContentAdaptWithSize(false)
button:setContentSize({width = 200, height = 50})
button:setPosition(200, (ROWS - 7) * ROW_HEIGHT + 30)
button:addClickEventListener(function() log("click") end)
view:addChild(button)
scene:addChild(view)

local NAMES = {
    [0] = "SCROLLED_TO_TOP", "SCROLLED_TO_BOTTOM", "SCROLLED_TO_LEFT", "SCROLLED_TO_RIGHT", "SCROLLING",
    "BOUNCED_TOP", "BOUNCED_BOTTOM", "BOUNCED_LEFT", "BOUNCED_RIGHT", "CONTAINER_MOVED", "DRAG_BEGAN",
    "DRAG_ENDED", "AUTO_SCROLL_FINISHED",
}
local frame = 0
view:addEventListener(function(sender, event)
    if event ~= 9 then
        log(frame, NAMES[event], tolua.type(sender))
    end
end)

local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1):gsub("\n", "\\n"))
end
log(errorText(function() view:addEventListener() end))

local LOGGED = {[1] = true, [20] = true, [30] = true, [45] = true, [60] = true, [120] = true, [239] = true}
scene:scheduleUpdateWithPriorityLua(function()
    frame = frame + 1
    if LOGGED[frame] then
        log(frame, "y", string.format("%.3f", view:getInnerContainerPosition().y))
    end
end, 0)
-- The view's own per-frame step replaces a script update handler registered on it.
view:scheduleUpdateWithPriorityLua(function() log("view update handler") end, 0)
