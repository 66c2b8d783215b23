-- A vertical list of fifty text items that snap to the view's centre, beside a page view of
-- three pages. It logs the list's item selection events and its scroll events (without the
-- container moves), the item at the centre and the container's y at fixed frames, and the
-- page index at every page turn; drags and taps come from the command line.
local director = gx.Director:getInstance()
local dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1):gsub("\n", "\\n"))
end

local scene = gx.Scene:create()
director:runWithScene(scene)
local frame = 0

local ITEMS, ITEM_HEIGHT = 50, 80
local list = gxui.ListView:create()
list:setContentSize({width = 400, height = 560})
list:setPosition(40, 40)
list:setBackGroundColorType(1)
list:setBackGroundColor({r = 30, g = 30, b = 40})
for i = 1, ITEMS do
    local item = gxui.Layout:create()
    item:setContentSize({width = 400, height = ITEM_HEIGHT})
    item:setBackGroundColorType(1)
    local shade = i % 2 == 0 and 70 or 110
    item:setBackGroundColor({r = shade, g = shade + 30, b = 160})
    item:setTouchEnabled(true)
    local text = gxui.Text:create("Item " .. i, dejavu, 36)
    text:setPosition(200, ITEM_HEIGHT / 2)
    item:addChild(text)
    list:pushBackCustomItem(item)
end
list:setMagneticType(1)
scene:addChild(list)

local ITEM_EVENTS = {[0] = "ITEM_SELECT_STARTED", "ITEM_SELECT_ENDED"}
list:addEventListener(function(sender, event)
    log(frame, ITEM_EVENTS[event], sender:getCurSelectedIndex(), tolua.type(sender))
end)
local SCROLL_EVENTS = {
    [0] = "SCROLLED_TO_TOP", "SCROLLED_TO_BOTTOM", "SCROLLED_TO_LEFT", "SCROLLED_TO_RIGHT", "SCROLLING",
    "BOUNCED_TOP", "BOUNCED_BOTTOM", "BOUNCED_LEFT", "BOUNCED_RIGHT", "CONTAINER_MOVED", "DRAG_BEGAN",
    "DRAG_ENDED", "AUTO_SCROLL_FINISHED",
}
list:addScrollViewEventListener(function(sender, event)
    if event ~= 9 then
        log(frame, SCROLL_EVENTS[event], tolua.type(sender))
    end
end)
log(errorText(function() list:addScrollViewEventListener() end))
log(errorText(function() list:addEventListener(1, 2) end))

local pages = gxui.PageView:create()
pages:setContentSize({width = 300, height = 300})
pages:setPosition(520, 170)
local COLOURS = {{r = 190, g = 70, b = 60}, {r = 60, g = 160, b = 80}, {r = 70, g = 90, b = 190}}
for i = 1, 3 do
    local page = gxui.Layout:create()
    page:setBackGroundColorType(1)
    page:setBackGroundColor(COLOURS[i])
    local text = gxui.Text:create("Page " .. i, dejavu, 40)
    text:setPosition(150, 150)
    page:addChild(text)
    pages:addPage(page)
end
pages:addEventListener(function(sender, event)
    log(frame, "TURNING", event, sender:getCurPageIndex(), tolua.type(sender))
end)
log(errorText(function() pages:addEventListener() end))
scene:addChild(pages)

local LOGGED = {[1] = true, [45] = true, [115] = true, [239] = true}
scene:scheduleUpdateWithPriorityLua(function()
    frame = frame + 1
    if LOGGED[frame] then
        local centre = list:getCenterItemInCurrentView()
        log(frame, "y", string.format("%.3f", list:getInnerContainerPosition().y), "centre",
            list:getIndex(centre), "page", pages:getCurPageIndex())
    end
end, 0)
