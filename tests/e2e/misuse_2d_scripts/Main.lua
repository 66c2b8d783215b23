-- The script sequences that once freed or broke what the 2D engine holds: callbacks that
-- remove their caller, objects taken away by every route, arguments no script may pass.
-- Each step logs what it saw; the run must go on and end with no sanitizer report.
local director = gx.Director:getInstance()

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog((table.concat(parts, " "):gsub("\n", "\\n")))
end

local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1))
end

-- Arguments refused before the first frame.
log(errorText(function() director:pushScene(nil) end))
log(errorText(function() director:runWithScene(nil) end))
log(errorText(function() director:replaceScene(nil) end))

local scene = gx.Scene:create()
director:runWithScene(scene)
local texture = gx.Sprite:create():getTexture()

-- Held objects, taken away; the frames below use the holders again.
local camera = scene:getDefaultCamera()
scene:removeAllChildrenWithCleanup(true)
log("camera kept", scene:getDefaultCamera() == camera)
camera:removeFromParent()
camera = nil

-- Handlers that take nodes away from the walks and calls that run them: a light leaving in
-- its enter, particles emptying their parent as the scene enters, a part and a child removing
-- themselves (and their siblings) in their exit, a draw handler removing a neighbour whose
-- command is queued and making render queues, an item's enter removing its list, a button's
-- listener removing its group, a stencil's exit freeing its clipping node, letters taken and
-- then cut off, and a scene popping again from its exit.
local lit = gx.Node:create()
local light = gx.PointLight:create({x = 0, y = 0, z = 0}, {r = 255, g = 255, b = 255}, 100)
light:registerScriptHandler(function(event)
    if event == "enter" then
        log("a light leaves in its enter")
        light:removeFromParent()
        light = nil
    end
end)
lit:addChild(light)
scene:addChild(lit)

local emptied = gx.Node:create()
local system = gx.ParticleSystemQuad:createWithTotalParticles(10)
system:registerScriptHandler(function(event)
    if event == "enter" then
        log("particles empty their parent in their enter")
        emptied:removeAllChildren()
        system = nil
    end
end)
emptied:addChild(system)
emptied:addChild(gx.Node:create())
scene:addChild(emptied)

local widget = gx.ProtectedNode:create()
local part = gx.Node:create()
part:registerScriptHandler(function(event)
    if event == "exit" then
        log("a part removes itself in its exit")
        widget:removeProtectedChild(part)
    end
end)
widget:addProtectedChild(part)
scene:addChild(widget)

local family = gx.Node:create()
local member = gx.Node:create()
member:registerScriptHandler(function(event)
    if event == "exit" then
        log("a child empties its parent in its exit")
        family:removeAllChildrenWithCleanup(true)
    end
end)
family:addChild(member)
family:addChild(gx.Node:create())
scene:addChild(family)

local drawn = gx.Node:create()
local gl = gx.GLNode:create()
local neighbour = gx.Sprite:createWithTexture(texture)
drawn:addChild(gl)
drawn:addChild(neighbour)
scene:addChild(drawn)
gl:registerScriptDrawHandler(function()
    if neighbour then
        log("a draw handler removes a neighbour and makes render queues")
        neighbour:removeFromParent()
        neighbour = nil
        for i = 1, 20 do
            gx.ClippingNode:create()
            gx.NodeGrid:create()
        end
    end
end)

local list = gxui.ListView:create()
scene:addChild(list)
local group = gxui.RadioButtonGroup:create()
for i = 1, 2 do
    local button = gxui.RadioButton:create()
    group:addChild(button)
    group:addRadioButton(button)
end
group:getRadioButtonByIndex(0):addEventListener(function(sender, event)
    if event ~= 0 and group then
        log("a button's listener removes its group")
        group:removeFromParent()
        group = nil
    end
end)
scene:addChild(group)
local clipped = gx.ClippingNode:create()
clipped:addChild(gx.Node:create())
local stencil = gx.Node:create()
stencil:registerScriptHandler(function(event)
    if event == "exit" and clipped then
        log("a stencil's exit frees its clipping node")
        clipped:removeFromParent()
        clipped = nil
    end
end)
clipped:setStencil(stencil)
scene:addChild(clipped)
local letters = gx.Label:createWithTTF("Hello", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20)
scene:addChild(letters)

local batch = gx.SpriteBatchNode:createWithTexture(texture)
for i = 1, 3 do
    batch:addChild(gx.Sprite:createWithTexture(texture))
end
scene:addChild(batch)
batch:initWithTexture(texture, 2)
batch:appendChild(gx.Sprite:createWithTexture(texture))

local item = gx.MenuItemLabel:create(gx.Label:createWithSystemFont("go", "Arial", 20))
local menu = gx.Menu:create(item)
scene:addChild(menu)
item:removeAllChildren()

local state = gx.GLProgramState:getOrCreateWithGLProgramName("ShaderPositionTextureColor")
local bound = gx.Sprite:create()
bound:setGLProgramState(state)

local clip = gx.ClippingNode:create(gx.Sprite:create())
clip:addChild(gx.Sprite:create())
scene:addChild(clip)
log(errorText(function() clip:setStencil(clip) end))

log(errorText(function() gx.MoveBy:create(1, {x = 1, y = 0}):setTarget(gx.Node:create()) end))
log(errorText(function() gx.Node:create():setParent(gx.Node:create()) end))

-- Callbacks that remove or stop their caller.
local updated = gx.Node:create()
scene:addChild(updated)
updated:scheduleUpdateWithPriorityLua(function()
    log("update removes its node")
    updated:removeFromParent()
    updated = nil
end, 0)

local mover = gx.Node:create()
scene:addChild(mover)
local sequence
sequence = gx.Sequence:create(gx.CallFunc:create(function()
    log("call func stops its sequence")
    sequence:stop()
end), gx.Sequence:create(gx.MoveBy:create(0.05, {x = 5, y = 0}), gx.MoveBy:create(0.05, {x = 5, y = 0})))
mover:runAction(sequence)
local forever = gx.RepeatForever:create(gx.MoveBy:create(0.1, {x = 1, y = 0}))
mover:runAction(forever)
forever:stop()

-- Calls the engine cannot take.
local speed = gx.Speed:create(gx.MoveBy:create(1, {x = 1, y = 0}), 1)
log(errorText(function() speed:setInnerAction(nil) end))
local pair = gx.Sequence:create(gx.DelayTime:create(1), gx.DelayTime:create(1))
log("getAction", pair:getAction(2), pair:getAction(-1))
local plain = gx.Node:create()
scene:addChild(plain)
local frame = gx.SpriteFrame:createWithTexture(texture, {x = 0, y = 0, width = 1, height = 1})
plain:runAction(gx.Animate:create(gx.Animation:createWithSpriteFrames({frame}, 0.1)))
local canvas = gx.RenderTexture:create(16, 16)
canvas:endToLua()
canvas:endToLua()
log(errorText(function() gx.ParticleSystemQuad:createWithTotalParticles(1e10) end))
local particles = gx.ParticleSystemQuad:createWithTotalParticles(10)
log(errorText(function() particles:setTotalParticles(1e10) end))
log("total", particles:getTotalParticles())
local white = {r = 1, g = 1, b = 1, a = 1}
log(errorText(function() gx.DrawNode:create():drawPolygon({}, 0, white, 1, white) end))
log(errorText(function() gx.CardinalSplineTo:create(0.1, {}, 0) end))
log(errorText(function() gx.BezierTo:create(0.1, {}) end))

-- Adds that would loop, a handler that removes its node on every event, an action stopped
-- and run at once elsewhere, and a count of projection stacks past any use.
local transition = gx.TransitionCrossFade:create(0.0001, gx.Scene:create())
scene:addChild(transition)
transition:initWithDuration(1, gx.Scene:create())
local looped = gx.Node:create()
local inner = gx.ProtectedNode:create()
looped:addChild(inner)
log(errorText(function() inner:addProtectedChild(looped) end))
scene:addChild(looped)
local restless = gx.Node:create()
restless:registerScriptHandler(function()
    restless:removeFromParent()
end)
scene:addChild(restless)
local drifter = gx.Node:create()
scene:addChild(drifter)
local drift = gx.MoveBy:create(1, {x = 10, y = 0})
drifter:runAction(drift)
drift:stop()
gx.Node:create():runAction(drift)
log(errorText(function() director:initProjectionMatrixStack(1e12) end))

-- Counts and sizes past their caps, a spline emptied and reversed, flips of a node that is no
-- sprite, and a repeat of four billion runs at a speed of 1e30.
local draw = gx.DrawNode:create()
scene:addChild(draw)
log(errorText(function() draw:drawCircle({x = 0, y = 0}, 10, 0, 4294967295, false, white) end))
log(errorText(function() gx.MotionStreak:create(1e10, 1, 8, {r = 255, g = 255, b = 255}, "none.png") end))
log(errorText(function() gx.ShakyTiles3D:create(1, {width = 70000, height = 70000}, 2, false) end))
local spline = gx.CardinalSplineTo:create(0.1, {{x = 0, y = 0}, {x = 5, y = 5}}, 0.5)
log("points kept", not spline:setPoints(gx.PointArray:create(0)))
local flipped = gx.Node:create()
scene:addChild(flipped)
flipped:runAction(gx.Sequence:create(spline, spline:reverse(), gx.FlipX:create(true), gx.FlipY:create(true)))
local repeater = gx.Node:create()
scene:addChild(repeater)
repeater:runAction(gx.Speed:create(gx.Repeat:create(gx.Sequence:create(gx.DelayTime:create(1),
    gx.CallFunc:create(function() end)), 4294967295), 1e30))

-- Holds that would close a loop, of one, two and three objects: each is refused, and the
-- holders are drawn, cloned and freed as usual.
local grid1, grid2 = gx.NodeGrid:create(), gx.NodeGrid:create()
scene:addChild(grid1)
scene:addChild(grid2)
grid1:setTarget(grid2)
log(errorText(function() grid2:setTarget(grid1) end))
local stencilGrid = gx.NodeGrid:create()
local gridClip = gx.ClippingNode:create(stencilGrid)
gridClip:addChild(gx.Sprite:create())
scene:addChild(gridClip)
log(errorText(function() stencilGrid:setTarget(gridClip) end))
local ring = {gx.Node:create(), gx.Node:create(), gx.Node:create()}
ring[1]:setUserObject(ring[2])
ring[2]:setUserObject(ring[3])
log(errorText(function() ring[3]:setUserObject(ring[1]) end))
local multiplex = gx.LayerMultiplex:create(gx.Layer:create())
log(errorText(function() multiplex:addLayer(multiplex) end))
local pages = gxui.PageView:create()
log(errorText(function() pages:addPage(pages) end))
local ownList = gxui.ListView:create()
log(errorText(function() ownList:insertCustomItem(ownList, 0) end))
log("pages", #pages:getPages(), #pages:clone():getPages(), "items", #ownList:getItems(), #ownList:clone():getItems())
local parallax = gx.ParallaxNode:create()
scene:addChild(parallax)
parallax:addChild(gx.TransitionFade:create(0.1, gx.Scene:create()), 1, {x = 1, y = 1}, {x = 0, y = 0})
local again = gx.Repeat:create(gx.DelayTime:create(0.1), 2)
log(errorText(function() again:initWithAction(again, 2) end))
log("parallax", parallax:getChildrenCount())
local fade = gx.FadeIn:create(0.1)
log(errorText(function() fade:setReverseAction(fade:reverse()) end))

local frames = 0
director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 3 then
        collectgarbage()
        director:setProjection(director:getProjection())
    elseif frames == 4 then
        widget:removeProtectedChild(part)
        family:removeAllChildren()
        local item = gxui.Layout:create()
        item:registerScriptHandler(function(event)
            if event == "enter" then
                log("an item's enter removes its list")
                list:removeFromParent()
                list = nil
            end
        end)
        list:pushBackCustomItem(item)
        group:setSelectedButton(1)
        clipped:setStencil(gx.Node:create())
    elseif frames == 6 then
        director:pushScene(gx.Scene:create())
    elseif frames == 8 then
        local popped = gx.Scene:create()
        popped:registerScriptHandler(function(event)
            if event == "exit" and popped then
                log("a scene pops again from its exit")
                popped = nil
                director:popScene()
            end
        end)
        director:pushScene(popped)
    elseif frames == 10 then
        item:setString("again")
        parallax:setPosition(10, 10)
        log("label", item:getLabel(), "binding", state:getNodeBinding())
        log("descendants", #batch:getDescendants(), "mover", mover:getNumberOfRunningActions())
        -- A camera again, so that the scene is drawn when it is back.
        scene:addChild(gx.Camera:create())
        director:popScene()
    elseif frames == 12 then
        for i = 0, 4 do
            letters:getLetter(i)
        end
        letters:setString("He")
        log("letters", letters:getLetter(1) ~= nil, letters:getLetter(3) == nil)
    elseif frames == 14 then
        log("the first scene runs", director:getRunningScene() == scene)
    end
end, 0, false)
