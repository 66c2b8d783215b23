-- What a game script may do to models, bones, skeletal actions and skinned characters that
-- the engine keeps: take attach nodes and sub-models away by any route, empty a skeleton
-- under a running action, hang a bone under another model's bone and let that model go,
-- attach a character to itself, remove a character from inside its own event callback, and
-- pass arguments no call can take. Each result is logged; the run must go on to its end.
local director = gx.Director:getInstance()

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog((table.concat(parts, " "):gsub("\n", "\\n")))
end

-- The error's text without the position in front; "ok" when the call runs.
local function try(f)
    local ok, message = pcall(f)
    return ok and "ok" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1))
end

local scene = gx.Scene:create()
director:runWithScene(scene)

-- Steps run one per frame from the scheduler, so that each leaves a frame behind it.
local steps = {}
local function step(f) steps[#steps + 1] = f end

-- Attach nodes taken away by a script, then asked for again.
local arm = gx.Sprite3D:create("arm.c3t")
scene:addChild(arm)
step(function()
    arm:getAttachNode("palm"):removeFromParent()
    arm:getAttachNode("wrist"):setTag(3)
    arm:getAttachNode("wrist"):setTag(4)
    arm:removeChildByTag(4)
end)
step(function()
    log("attach", arm:getAttachNode("palm"):getParent() == arm, arm:getAttachNode("wrist"):getParent() == arm)
    arm:removeAllChildren()
end)
step(function() log("attach again", arm:getAttachNode("palm"):getParent() == arm) end)

-- A skeleton emptied under a running action; an action kept past stopAction.
local sweep = gx.Animation3D:create("arm.c3t", "sweep")
sweep:retain()
local action
step(function()
    action = gx.Animate3D:create(sweep)
    action:retain()
    arm:runAction(action)
end)
step(function() arm:getSkeleton():removeAllBones() end)
step(function() log("emptied", arm:getNumberOfRunningActions(), arm:getSkeleton():getBoneCount()) end)
step(function()
    arm:stopAction(action)
    arm:runAction(gx.Animate3D:create(sweep))
end)
step(function()
    action:release()
    sweep:release()
    log("kept action released", arm:getNumberOfRunningActions())
end)

-- A bone hung under another model's bone, that model gone; cycles of bones.
local tip = gx.Sprite3D:create("arm.c3t")
scene:addChild(tip)
step(function()
    -- The other model is in no scene: it goes with this frame.
    local other = gx.Sprite3D:create("arm.c3t")
    tip:getSkeleton():getBoneByName("tip"):setParent(other:getSkeleton():getBoneByName("palm"))
end)
step(function()
    local bone = tip:getSkeleton():getBoneByName("tip")
    bone:markWorldDirty(true)
    bone:getWorldMat()
    log("parent gone", bone:getParentBone())
    log("own parent", try(function() bone:setParent(bone) end))
    log("own child", try(function() bone:addChildBone(bone) end))
    log("child above", try(function() bone:addChildBone(tip:getSkeleton():getBoneByName("shoulder")) end))
end)

-- A character: its sword sub-model taken away, a plain model loaded into it, a part that
-- would hold it, and an event callback that removes it.
local figure = kel.SkinNode:create()
figure:setSource("figure")
figure:setCastShadow(true)
scene:addChild(figure)
step(function()
    figure:getChildByName("sword"):removeFromParent()
    figure:getAttachNode("hand_r"):removeFromParent()
end)
step(function()
    figure:setMaterial("figure_specular.png")
    log("hand again", figure:getAttachNode("hand_r"):getParent() == figure)
    log("own part", try(function() figure:attachPart(figure, "hand_r") end))
    log("parent part", try(function() figure:attachPart(scene, "hand_r") end))
end)
step(function() figure:setSource("rock") end)
step(function()
    figure:loadModel("cube.c3b")
end)
local heard = 0
step(function()
    figure:setSource("figure")
    figure:setEventListener(function(name, path)
        heard = heard + 1
        figure:removeFromParent()
    end)
    figure:setSource("figure")
    log("heard", heard, scene:getChildrenCount())
end)

-- Arguments no call can take.
step(function()
    local box = gx.AABB:new()
    local probes = {
        function() return gx.Skeleton3D:new():addBone(nil) end,
        function() return box:set(1, 2) end,
        function() return gx.OBB:new():intersects(nil) end,
        function() return gx.Ray:new():intersects(box) end,
        function() return gx.Sprite3D:create():setBlendFunc("one", "zero") end,
        function() return scene:getDefaultCamera():unproject("here") end,
        function() return kel.ModelTouchDispatcher:getInstance():setTouchEnabled(nil, true) end,
        function() return kel.TrailRibbon:create(1e9) end,
    }
    for _, probe in ipairs(probes) do
        log("refused", try(probe))
    end
end)

local frame = 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    if steps[frame] then
        steps[frame]()
    elseif frame == #steps + 2 then
        log("end")
    end
end, 0, false)
