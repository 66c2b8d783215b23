-- Draws nine-slice sprites, layouts with each kind of background, a scissor-clipped layout
-- inside a stencil-clipped one, and the three boxes of coloured layouts with margins; logs
-- the positions the layout managers gave. "bordered.png" (90 x 30, a dark frame round a
-- light middle) is written into the bundle by the test.
local director = gx.Director:getInstance()

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local scene = gx.Scene:create()
director:runWithScene(scene)

-- Top row: the image stretched to 300 x 100 sliced, as one quad, and sliced in grey.
local function nineSlice(x)
    local sprite = gxui.Scale9Sprite:create("bordered.png")
    sprite:setContentSize({width = 300, height = 100})
    sprite:setPosition(x, 570)
    scene:addChild(sprite)
    return sprite
end
local sliced = nineSlice(170)
log("insets", sliced:getInsetLeft(), sliced:getInsetTop(), sliced:getInsetRight(), sliced:getInsetBottom())
nineSlice(480):setRenderingType(0)
nineSlice(790):setState(1)

-- A layout of the size and colour at (x, y) under parent.
local function coloured(parent, x, y, w, h, r, g, b)
    local layout = gxui.Layout:create()
    layout:setContentSize({width = w, height = h})
    layout:setPosition(x, y)
    layout:setBackGroundColorType(1)
    layout:setBackGroundColor({r = r, g = g, b = b})
    parent:addChild(layout)
    return layout
end

-- Middle row: solid, gradient and nine-slice image backgrounds.
coloured(scene, 20, 360, 180, 120, 200, 60, 60)
local gradient = gxui.Layout:create()
gradient:setContentSize({width = 180, height = 120})
gradient:setPosition(220, 360)
gradient:setBackGroundColorType(2)
gradient:setBackGroundColor({r = 255, g = 255, b = 0}, {r = 0, g = 128, b = 255})
scene:addChild(gradient)
local imaged = gxui.Layout:create()
imaged:setContentSize({width = 180, height = 120})
imaged:setPosition(420, 360)
imaged:setBackGroundImageScale9Enabled(true)
imaged:setBackGroundImage("bordered.png", 0)
imaged:setBackGroundImageCapInsets({x = 3, y = 3, width = 84, height = 24})
scene:addChild(imaged)

-- A stencil-clipped layout holding a red square larger than itself and a scissor-clipped
-- layout that reaches past its right edge and holds a larger blue square.
local outer = coloured(scene, 640, 340, 300, 160, 60, 60, 60)
outer:setClippingEnabled(true)
coloured(outer, -40, -40, 120, 120, 220, 40, 40)
local inner = coloured(outer, 150, 40, 200, 80, 40, 160, 40)
inner:setClippingType(1)
inner:setClippingEnabled(true)
coloured(inner, 60, -30, 200, 200, 40, 80, 230)

-- Bottom row: the boxes. Layouts are anchored at (0, 0) unless set otherwise.
local function place(box, children)
    local placed = {}
    for _, child in ipairs(children) do
        box:addChild(child)
        placed[#placed + 1] = child
    end
    box:forceDoLayout()
    return placed
end

local hbox = gxui.HBox:create({width = 300, height = 100})
hbox:setPosition(20, 20)
hbox:setBackGroundColorType(1)
hbox:setBackGroundColor({r = 90, g = 90, b = 110})
scene:addChild(hbox)
local h1 = coloured(hbox, 0, 0, 40, 20, 250, 120, 0)
local h2 = coloured(hbox, 0, 0, 40, 20, 0, 200, 120)
local h3 = coloured(hbox, 0, 0, 40, 20, 200, 0, 200)
for _, child in ipairs({h1, h2, h3}) do
    child:getLayoutParameter():setMargin({left = 10, top = 0, right = 5, bottom = 0})
end
h3:getLayoutParameter():setGravity(5)
hbox:forceDoLayout()
for i, child in ipairs({h1, h2, h3}) do
    log("hbox", i, child:getPositionX(), child:getPositionY())
end

local vbox = gxui.VBox:create({width = 200, height = 300})
vbox:setPosition(340, 20)
vbox:setBackGroundColorType(1)
vbox:setBackGroundColor({r = 110, g = 90, b = 90})
scene:addChild(vbox)
local vs = {}
for i, gravity in ipairs({0, 0, 6, 3}) do
    local child = coloured(vbox, 0, 0, 50, 20, 60 * i, 250 - 50 * i, 120)
    child:setAnchorPoint({x = 0.5, y = 0.5})
    child:getLayoutParameter():setGravity(gravity)
    vs[i] = child
end
vbox:forceDoLayout()
for i, child in ipairs(vs) do
    log("vbox", i, child:getPositionX(), child:getPositionY())
end

-- b is added before the a it sits below; c is centred (its margin has no effect), d sits
-- in the bottom-right corner with its margin.
local rbox = gxui.RelativeBox:create({width = 300, height = 200})
rbox:setPosition(560, 20)
rbox:setBackGroundColorType(1)
rbox:setBackGroundColor({r = 90, g = 110, b = 90})
scene:addChild(rbox)
local b = coloured(rbox, 0, 0, 40, 20, 255, 255, 255)
local a = coloured(rbox, 0, 0, 60, 30, 250, 60, 60)
local c = coloured(rbox, 0, 0, 50, 50, 60, 60, 250)
local d = coloured(rbox, 0, 0, 30, 30, 250, 200, 0)
a:getLayoutParameter():setAlign(1)
a:getLayoutParameter():setRelativeName("a")
a:getLayoutParameter():setMargin({left = 10, top = 10, right = 0, bottom = 0})
b:getLayoutParameter():setAlign(19)
b:getLayoutParameter():setRelativeToWidgetName("a")
c:getLayoutParameter():setAlign(5)
c:getLayoutParameter():setMargin({left = 30, top = 30, right = 30, bottom = 30})
d:getLayoutParameter():setAlign(9)
d:getLayoutParameter():setMargin({left = 0, top = 0, right = 10, bottom = 10})
rbox:forceDoLayout()
for _, entry in ipairs({{"a", a}, {"b", b}, {"c", c}, {"d", d}}) do
    log("relative", entry[1], entry[2]:getPositionX(), entry[2]:getPositionY())
end

local clone = hbox:clone()
log("clone", tolua.type(clone), clone:getDescription(), clone:getLayoutType())
log("substring", gxui.Helper:getSubStringOfUTF8String("a\xc3\xa9\xe4\xb8\xad", 1, 10) == "\xc3\xa9\xe4\xb8\xad")
