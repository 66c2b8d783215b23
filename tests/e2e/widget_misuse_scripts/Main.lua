-- Script sequences that remove, empty or take apart a widget from its own listeners, take a
-- widget's parts and a tile layer's tile sprites away, and hand the widget bindings nil; the
-- run must go on to the end, print what each step did and leave no sanitizer report.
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
local frame = 0

-- A 200 x 200 list at (x, 340) of the scene (window y 100 to 300) with ten 50-point items.
local function makeList(x, touchable)
    local list = gxui.ListView:create()
    list:setContentSize({width = 200, height = 200})
    list:setPosition(x, 340)
    for i = 1, 10 do
        local item = gxui.Layout:create()
        item:setContentSize({width = 200, height = 50})
        item:setTouchEnabled(touchable)
        list:pushBackCustomItem(item)
    end
    scene:addChild(list)
    list:jumpToTop()
    return list
end

-- A tap on the first item: the selection listener removes the list.
tapped = makeList(40, true)
tapped:addEventListener(function(sender, event)
    log(frame, "select", event, "removes the list")
    sender:removeFromParent()
    tapped = nil
end)

-- A drag on an item: the scroll listener empties the list while the item still has the touch.
local emptied = makeList(300, true)
emptied:addScrollViewEventListener(function(sender, event)
    if event == 4 and #sender:getItems() > 0 then
        log(frame, "scrolling", #sender:getItems(), "items, removes them all")
        sender:removeAllItems()
    end
end)

-- A drag on the list itself: the listener removes the list at its first SCROLLING event.
removed = makeList(560, false)
removed:addScrollViewEventListener(function(sender, event)
    if event == 4 then
        log(frame, "scrolling, removes the list")
        sender:removeFromParent()
        removed = nil
    end
end)

-- A text field whose listener removes it when text comes in.
local field = gxui.TextField:create("name", "Arial", 30)
field:setTouchAreaEnabled(true)
field:setTouchSize({width = 300, height = 80})
field:setPosition(480, 100)
scene:addChild(field)
field:addEventListener(function(sender, event)
    log(frame, "field event", event)
    if event == 2 then
        log(frame, "text", sender:getString(), "removes the field")
        sender:removeFromParent()
    end
end)

-- A scroll view without its inner container, a text field without its renderer, a list
-- without its parts: each is used as before.
local view = gxui.ScrollView:create()
view:setContentSize({width = 100, height = 100})
view:setInnerContainerSize({width = 100, height = 400})
view:setPosition(820, 20)
scene:addChild(view)
view:removeProtectedChild(view:getInnerContainer())
local bare = gxui.TextField:create("bare", "Arial", 20)
bare:setPosition(820, 200)
scene:addChild(bare)
bare:removeAllProtectedChildren()
local stripped = gxui.ListView:create()
stripped:pushBackCustomItem(gxui.Layout:create())
scene:addChild(stripped)
stripped:removeAllProtectedChildren()
collectgarbage()

-- A fast tile layer whose fetched tile sprites go by removeAllChildren and by a changed tag.
local map = gxexp.TMXTiledMap:create("ortho.tmx")
local layer = map and map:getLayer("ground")
if layer then
    map:setPosition(0, 0)
    scene:addChild(map, -1)
    local at = {x = 1, y = 1}
    local gid = layer:getTileGIDAt(at)
    layer:getTileAt(at)
    layer:removeAllChildren()
    local tile = layer:getTileAt({x = 2, y = 1})
    tile:setTag(999)
    layer:removeChild(tile)
    layer:setTileGID(gid, at)
    layer:setTileGID(gid, {x = 2, y = 1})
    log("tiles", layer:getTileGIDAt(at) == gid, layer:getTileAt(at):getParent() == layer)
else
    log("tiles", "no map")
end

-- Arguments no script should pass.
log(errorText(function() tapped:pushBackCustomItem(nil) end))
log(errorText(function() gxui.RichText:create():pushBackElement(nil) end))
log(errorText(function() gxui.PageView:create():addPage(nil) end))
log("item", tostring(emptied:getItem(99)), tostring(emptied:getItem(-1)))

director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    if frame == 30 then
        view:scrollToTop(0.1, true)
        view:jumpToBottom()
        bare:setString("still")
        stripped:pushBackCustomItem(gxui.Layout:create())
        stripped:jumpToBottom()
        log(frame, "parts", view:getInnerContainerSize().height, bare:getString(), #stripped:getItems())
    elseif frame == 110 then
        log(frame, "lists", tapped == nil, #emptied:getItems(), removed == nil)
    end
end, 0, false)
